#pragma once

#include "zizo/SymbolTable.h"

namespace vornic {

/// Calls a score function or an instrument, and returns the dispatcher's status. A list in last
/// place is spread over the remaining arguments; one before that travels as an array of numbers.
int call_external_function(SymbolTable& symbols, const char* name, ZizoValues args,
                           ZizoValue& result);

/// Traces a call as the engine does, at the print level that shows calls.
void printargs(const char* name, const Arg* args, int count);

}  // namespace vornic
