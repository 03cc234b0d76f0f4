// What the makers of fields share.
#pragma once

#include "base/messages.h"
#include "fields/PField.h"
#include "functions/tables/tableUtilities.h"

namespace vornic {

/// A missing argument is void.
inline const Arg& argumentAt(Args args, size_t index)
{
    static const Arg kMissing;
    return index < args.size() ? args[index] : kMissing;
}

/// Null unless there is a field or a number at `index`.
inline Ref<PField> parameterAt(Args args, size_t index)
{
    return fieldOrConstant(argumentAt(args, index));
}

/// Reports a fatal error, and gives no handle.
inline Handle noHandle(const char* caller, const std::string& text)
{
    die(caller, "%s", text.c_str());
    return nullptr;
}

/// The same, but it throws while the option bail_on_error is on.
inline Handle refuseArguments(const char* caller, const std::string& text)
{
    noHandle(caller, text);
    return badParameter();
}

}  // namespace vornic
