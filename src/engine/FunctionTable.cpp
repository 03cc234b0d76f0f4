/*
 * Holds the score functions by name and calls them with checked arguments. Registration stores one
 * of four function types in a variant; checkfunc() looks the name up and lets the type held there
 * choose the matching call() overload. Each overload turns its function's result into an Arg and a
 * status.
 */
#include "engine/FunctionTable.h"

#include "base/LiveString.h"
#include "base/Option.h"
#include "base/messages.h"
#include "engine/Vornic.h"

#include <forward_list>

namespace vornic {
namespace {

int call(LegacyFunction function, const char* name, Args args, Arg& result)
{
    if (args.size() > kMaxArguments) {
        die(nullptr, "%s: no more than %d arguments are allowed.", name, kMaxArguments);
        return VORNIC_PARAM_ERROR;
    }
    // Zeroed, so a function that looks past its argument count, within kMaxArguments, reads 0.
    float p[kMaxArguments] = {};
    double pp[kMaxArguments] = {};
    // A list, because its elements do not move when another is added. It lives until the function
    // has returned, and so do the pointers packed into pp.
    std::forward_list<LiveString> copies;  // of strings that could not travel as they are
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i].isNumber()) {
            pp[i] = args[i].number();
            p[i] = static_cast<float>(pp[i]);
        } else if (args[i].isString()) {
            const char* const text = args[i].string();
            // A string travels as a number in pp alone; its place in p stays 0. If the number does
            // not convert back to a string, a LiveString copy is sent instead. Null text is never
            // copied.
            pp[i] = stringToNumber(text);
            if (text && !numberToString(pp[i]))
                pp[i] = stringToNumber(copies.emplace_front(text).c_str());
        } else {
            die(nullptr, "%s: arguments must be numbers or strings.", name);
            return VORNIC_PARAM_ERROR;
        }
    }
    result = function(p, static_cast<int>(args.size()), pp);
    return VORNIC_SUCCESS;
}

int call(NumberFunction function, const char*, Args args, Arg& result)
{
    result = function(args);
    return VORNIC_SUCCESS;
}

int call(StringFunction function, const char*, Args args, Arg& result)
{
    result = function(args);
    return result.string() ? VORNIC_SUCCESS : VORNIC_SYSTEM_ERROR;
}

int call(HandleFunction function, const char*, Args args, Arg& result)
{
    const Handle handle = function(args);
    // An array is handed over as a plain array argument, other handles as they are. A null handle
    // still sets the result, but reports an error.
    if (handle && handle->type == HandleKind::kArray)
        result = std::move(handle->array);
    else
        result = handle;
    return handle ? VORNIC_SUCCESS : VORNIC_SYSTEM_ERROR;
}

}  // namespace

Registry<AnyFunction>& scoreFunctions()
{
    static Registry<AnyFunction> table;
    return table;
}

void addFunctions(std::initializer_list<ScoreFunction> functions)
{
    for (const auto& [name, function] : functions)
        if (!scoreFunctions().add(name, function) && !Option::_autoLoad)
            vornic_warn("addfunc", "Function '%s' already introduced", name);
}

void addfunc(const char* name, LegacyFunction legacyFunction, NumberFunction number,
             StringFunction string, HandleFunction handle, int returnType, int legacy)
{
    // Only DoubleType looks at `legacy`; the other types ignore it.
    switch (returnType) {
    case DoubleType:
        return addFunctions({{name, legacy ? AnyFunction(legacyFunction) : AnyFunction(number)}});
    case StringType:
        return addFunctions({{name, string}});
    case HandleType:
        return addFunctions({{name, handle}});
    default:
        die("addfunc", "invalid function return type");
        throw VORNIC_PARAM_ERROR;
    }
}

void addLegacyfunc(const char* name, LegacyFunction function)
{
    addFunctions({{name, function}});
}

int checkfunc(const char* name, Args args, Arg& result)
{
    // An unknown name is reported by status alone, without a message, and its arguments are not
    // printed.
    const auto* const entry = scoreFunctions().find(name);
    if (!entry)
        return VORNIC_NOT_FOUND;
    Vornic::printargs(name, args);
    return std::visit([&](auto function) { return call(function, name, args, result); },
                      entry->callable);
}

void freefuncs()
{
    scoreFunctions().clear();
}

}  // namespace vornic
