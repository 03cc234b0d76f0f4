#include "zizo/engineCalls.h"

#include "engine/Vornic.h"
#include "zizo/errors.h"

#include <algorithm>
#include <new>

namespace vornic {
namespace {

/// The arguments of one call, in the engine's form. A score calls the engine once for every note,
/// so the arrays are kept for the next calls of the thread rather than freed; a call made within
/// another's takes an array of its own.
class ArgumentList {
public:
    ArgumentList(SymbolTable& symbols, const char* function, ZizoValues values)
        : _symbols(symbols), _function(function), _spare(sSpare), _args(takeArray())
    {
        _args.reserve(values.size());
        for (const ZizoValue& value : values) {
            if (value.isList())
                addList(value, &value == &values.back());
            else if (value.isVoid())
                zizo_die("%s(): arg %zu: invalid argument type", _function, _args.size());
            else if (!addSimple(value))
                zizo_die("%s(): arg %zu: %ss not supported as function arguments", _function,
                         _args.size(), value.typeName());
        }
    }

    ~ArgumentList()
    {
        _args.clear();
        try {
            _spare.push_back(std::move(_args));
        } catch (const std::bad_alloc&) {
            // Short of memory the array is simply freed; the next call makes another.
        }
    }
    ArgumentList(const ArgumentList&) = delete;
    ArgumentList& operator=(const ArgumentList&) = delete;

    Args args() const { return _args; }

private:
    std::vector<Arg> takeArray()
    {
        if (_spare.empty())
            return {};
        std::vector<Arg> array = std::move(_spare.back());
        _spare.pop_back();
        return array;
    }

    [[noreturn]] void refuse(const char* what) const
    {
        zizo_die("can't pass %s (arg %zu) to Vornic function %s()", what, _args.size(), _function);
    }

    /// False for anything but a number, a string or a handle.
    bool addSimple(const ZizoValue& value)
    {
        if (value.isFloat())
            _args.emplace_back(value.number());
        else if (value.isString())  // interned, since the engine may keep it as a number
            _args.emplace_back(_symbols.strsave(value.text()).c_str());
        else if (value.dataType() != ZizoHandleType)
            return false;
        else if (const Handle handle = value.as<_handle>())
            _args.emplace_back(handle);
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
    std::vector<std::vector<Arg>>& _spare;  // this thread's, found once, as each look-up is a call
    std::vector<Arg> _args;

    static thread_local inline std::vector<std::vector<Arg>> sSpare;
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
        result = Handle(returned.handle());
    else if (returned.isArray())
        result = array_to_float_list(returned.array());
    return status;
}

void printargs(const char* name, const Arg* args, int count)
{
    Vornic::printargs(name, Args(args, static_cast<size_t>(std::max(count, 0))));
}

}  // namespace vornic
