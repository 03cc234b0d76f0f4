// The score functions, by name. The table belongs to the parsing thread.
#pragma once

#include "base/Arg.h"

#include <initializer_list>
#include <variant>

namespace vornic {

struct ScoreFunction {
    const char* name;
    std::variant<LegacyFunction, NumberFunction, StringFunction, HandleFunction> function;
};

void addFunctions(std::initializer_list<ScoreFunction> functions);

}  // namespace vornic
