// Calls and list literals, which gather their items on the same stack.
#pragma once

#include "zizo/Node.h"

namespace vornic {

ExpressionPtr makeList(Expressions items);

/// A bare name as a callee. Unless a variable has it, it names a built-in or a call of the engine.
ExpressionPtr makeLoadFuncSym(Name* name);

/// `inFunction` tells that the call is in the body of a function or method.
ExpressionPtr makeCall(ExpressionPtr callee, Expressions arguments, bool inFunction);

}  // namespace vornic
