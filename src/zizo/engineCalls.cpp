/*
 * Turns the values of a score call into engine arguments, and the engine's answer back into a
 * score value. Each value is offered to take() first; what that declines is either a list, to be
 * spread or packed, or ends in zizo_die(). Arguments pile up in call order in `_args`, whose
 * current size doubles as the argument number in most messages.
 */
#include "zizo/engineCalls.h"

#include "zizo/errors.h"

#include <algorithm>

namespace vornic {

/// A string is interned, since the engine may keep it as a number.
bool EngineCall::takeString(const ZizoValue& value)
{
    if (!value.isString())
        return false;
    _args.emplace_back(_symbols.strsave(value.text()).c_str());
    return true;
}

void EngineCall::add(const ZizoValue& value, bool last)
{
    if (take(value))
        return;
    if (value.isList())
        addList(value, last);
    else if (value.isVoid())
        zizo_die("%s(): arg %zu: invalid argument type", _function, _args.size());
    else if (value.dataType() == ZizoHandleType)
        refuse("a null handle");
    else
        zizo_die("%s(): arg %zu: %ss not supported as function arguments", _function, _args.size(),
                 value.typeName());
}

void EngineCall::refuse(const char* what) const
{
    // The refused value is not yet in `_args`, so the number counts from zero: the second of two
    // plain arguments is "arg 1".
    zizo_die("can't pass %s (arg %zu) to Vornic function %s()", what, _args.size(), _function);
}

void EngineCall::requireElements(const ZizoValue& list) const
{
    if (list.elements().empty())
        refuse(list.isTrue() ? "an empty list" : "a null list");
}

void EngineCall::addList(const ZizoValue& list, bool spread)
{
    requireElements(list);
    // With 1 and then the list 2, 3 in last place, the engine gets three arguments; with the list
    // first, it gets one array and a number.
    if (spread) {
        for (const ZizoValue& element : list.elements())
            addElement(element);
    } else if (auto numbers = float_list_to_array(list.elements())) {
        _args.emplace_back(std::move(*numbers));
    } else {
        refuse("a mixed-type list");
    }
}

void EngineCall::addElement(const ZizoValue& element)
{
    if (take(element))
        return;
    if (element.dataType() == ZizoHandleType)
        refuse("a null handle");
    if (element.isVoid())
        zizo_die("call_external_function: %s(): invalid argument type", _function);
    if (!element.isList())
        zizo_die("for now, %ss cannot be passed to Vornic function %s()", element.typeName(),
                 _function);
    // Comes before the general refusal, so that an empty or null inner list is reported as such.
    requireElements(element);
    zizo_die("for now, no nested lists can be passed to Vornic function %s()", _function);
}

/// What the engine returns, as a value of the score's.
void EngineCall::give(const Arg& returned, ZizoValue& result) const
{
    // An answer of no kind tested here leaves `result` as the caller set it.
    if (returned.isNumber())
        result = returned.number();
    else if (returned.string())
        result = _symbols.strsave(returned.string()).literal();
    else if (returned.isHandle())
        result = ZizoValue(returned.handle());  // counted once, by the value
    else if (returned.isArray())
        result = array_to_float_list(returned.array());
}

int call_external_function(SymbolTable& symbols, std::vector<Arg>& kept, const char* name,
                           ZizoValues args, ZizoValue& result)
{
    EngineCall call(symbols, name, kept);
    // The last argument is told by its address, since an equal value may also stand earlier.
    for (const ZizoValue& value : args)
        call.add(value, &value == &args.back());
    return call.call(&result);
}

void printargs(const char* name, const Arg* args, int count)
{
    // A negative count would become a huge size_t, so it is raised to zero.
    Vornic::printargs(name, Args(args, static_cast<size_t>(std::max(count, 0))));
}

}  // namespace vornic
