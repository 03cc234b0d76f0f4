// The score functions, by name. The table belongs to the parsing thread.
#pragma once

#include "base/Arg.h"
#include "engine/Registry.h"

#include <initializer_list>
#include <variant>

namespace vornic {

using AnyFunction = std::variant<LegacyFunction, NumberFunction, StringFunction, HandleFunction>;

struct ScoreFunction {
    const char* name;
    AnyFunction function;
};

Registry<AnyFunction>& scoreFunctions();

/// A name that is taken keeps its first function, with a warning.
VORNIC_API void addFunctions(std::initializer_list<ScoreFunction> functions);

extern "C" {
/// Adds the one of the four functions that `returnType` (DoubleType, StringType or HandleType) and
/// `legacy` select. Throws a status for any other type.
VORNIC_API void addfunc(const char* name, LegacyFunction legacyFunction, NumberFunction number,
                        StringFunction string, HandleFunction handle, int returnType, int legacy);
VORNIC_API void addLegacyfunc(const char* name, LegacyFunction function);
}

/// Calls the function of that name. Returns a VornicStatus, or throws one.
int checkfunc(const char* name, Args args, Arg& result);

void freefuncs();

}  // namespace vornic
