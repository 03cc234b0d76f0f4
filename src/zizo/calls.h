// Calls and list literals, which gather their items on the same stack.
#pragma once

#include "zizo/Node.h"

namespace vornic {

ExpressionPtr makeList(Expressions items);

/// A bare name as a callee. Unless a variable has it, it names a built-in or a call of the engine.
ExpressionPtr makeLoadFuncSym(Name* name);

ExpressionPtr makeCall(ExpressionPtr callee, Expressions arguments);

}  // namespace vornic
