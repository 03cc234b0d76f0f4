// The functions that the interpreter answers itself. Unlike the engine's, they take any value.
#pragma once

#include "zizo/ZizoValue.h"

namespace vornic {

/// Returns 0, or VORNIC_NOT_FOUND with `result` untouched.
int call_builtin_function(std::string_view name, ZizoValues args, ZizoValue& result);

/// The same in the manner of a method: `object` goes before the arguments.
int callListFunction(std::string_view name, const ZizoValue& object, ZizoValues args,
                     ZizoValue& result);

}  // namespace vornic
