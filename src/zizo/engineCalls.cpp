#include "zizo/engineCalls.h"

#include "engine/Vornic.h"
#include "zizo/errors.h"

#include <algorithm>
#include <optional>

namespace vornic {
namespace {

/// The arguments of one call, in the engine's form, in an array that the symbol table keeps for
/// the next calls (see SymbolTable::EngineArguments).
class ArgumentList {
public:
    ArgumentList(SymbolTable& symbols, const char* function, ZizoValues values)
        : _symbols(symbols), _function(function), _array(symbols.engineArguments),
          _args(_array.args)
    {
        _args.reserve(values.size());
        for (const ZizoValue& value : values) {
            if (value.isFloat())  // most arguments, taken here without a call
                _args.emplace_back(value.number());
            else if (value.isList())
                addList(value, &value == &values.back());
            else if (value.isVoid())
                zizo_die("%s(): arg %zu: invalid argument type", _function, _args.size());
            else if (!addSimple(value))
                zizo_die("%s(): arg %zu: %ss not supported as function arguments", _function,
                         _args.size(), value.typeName());
        }
    }

    ArgumentList(const ArgumentList&) = delete;
    ArgumentList& operator=(const ArgumentList&) = delete;

    Args args() const { return _args; }

private:
    /// Takes a kept array for as long as the call lasts, or else one of its own, and empties it at
    /// the end, when the call has succeeded or been refused.
    class Array {
    public:
        explicit Array(SymbolTable::EngineArguments& kept)
            : _kept(kept),
              args(kept.inUse < SymbolTable::EngineArguments::kKept ? kept.arrays[kept.inUse++]
                                                                    : _own.emplace())
        {
        }
        ~Array()
        {
            args.clear();
            if (!_own)
                --_kept.inUse;
        }
        Array(const Array&) = delete;
        Array& operator=(const Array&) = delete;

    private:
        SymbolTable::EngineArguments& _kept;
        std::optional<std::vector<Arg>> _own;  // made only where every kept array is in use

    public:
        std::vector<Arg>& args;
    };

    [[noreturn]] void refuse(const char* what) const
    {
        zizo_die("can't pass %s (arg %zu) to Vornic function %s()", what, _args.size(), _function);
    }

    /// False for anything but a number, a string or a handle.
    [[gnu::always_inline]] bool addSimple(const ZizoValue& value)
    {
        if (value.isFloat())
            _args.emplace_back(value.number());
        else if (value.isString())  // interned, since the engine may keep it as a number
            _args.emplace_back(_symbols.strsave(value.text()).c_str());
        else if (value.dataType() != ZizoHandleType)
            return false;
        else if (_handle* const handle = value.as<_handle>())
            _args.emplace_back(Handle(handle));  // counted once, by the array
        else
            refuse("a null handle");
        return true;
    }

    void requireElements(const ZizoValue& list) const
    {
        if (list.elements().empty())
            refuse(list.isTrue() ? "an empty list" : "a null list");
    }

    void addList(const ZizoValue& list, bool spread)
    {
        requireElements(list);
        if (spread) {
            for (const ZizoValue& element : list.elements())
                addElement(element);
        } else if (auto numbers = float_list_to_array(list.elements())) {
            _args.emplace_back(std::move(*numbers));
        } else {
            refuse("a mixed-type list");
        }
    }

    void addElement(const ZizoValue& element)
    {
        if (addSimple(element))
            return;
        if (element.isVoid())
            zizo_die("call_external_function: %s(): invalid argument type", _function);
        if (!element.isList())
            zizo_die("for now, %ss cannot be passed to Vornic function %s()", element.typeName(),
                     _function);
        requireElements(element);
        zizo_die("for now, no nested lists can be passed to Vornic function %s()", _function);
    }

    SymbolTable& _symbols;
    const char* const _function;
    Array _array;
    std::vector<Arg>& _args;  // the array's
};

}  // namespace

int call_external_function(SymbolTable& symbols, const char* name, ZizoValues args,
                           ZizoValue& result)
{
    const ArgumentList arguments(symbols, name, args);
    Arg returned;
    const int status = Vornic::dispatch(name, arguments.args(), returned);
    if (returned.isNumber())
        result = returned.number();
    else if (returned.string())
        result = symbols.strsave(returned.string()).literal();
    else if (returned.isHandle())
        result = ZizoValue(returned.handle());  // counted once, by the value
    else if (returned.isArray())
        result = array_to_float_list(returned.array());
    return status;
}

void printargs(const char* name, const Arg* args, int count)
{
    Vornic::printargs(name, Args(args, static_cast<size_t>(std::max(count, 0))));
}

}  // namespace vornic
