// The nodes that have a value. Calls and list literals are in calls.h.
#pragma once

#include "zizo/Node.h"
#include "zizo/operators.h"

namespace vornic {

ExpressionPtr makeConstant(ZizoValue value);

ExpressionPtr makeLoadSym(Name* name);

ExpressionPtr makeMemberAccess(ExpressionPtr object, Name* member);
ExpressionPtr makeSubscriptRead(ExpressionPtr object, ExpressionPtr index);
ExpressionPtr makeSubscriptWrite(ExpressionPtr object, ExpressionPtr index, ExpressionPtr value);

/// Declares the variable if there is none.
ExpressionPtr makeAssignment(Name* variable, ExpressionPtr value);

/// `member` is a member access.
ExpressionPtr makeStore(ExpressionPtr member, ExpressionPtr value);
ExpressionPtr makeOpAssign(OpKind op, Name* variable, ExpressionPtr operand);

/// Arithmetic or a comparison.
ExpressionPtr makeOp(OpKind op, ExpressionPtr left, ExpressionPtr right);

ExpressionPtr makeAnd(ExpressionPtr left, ExpressionPtr right);
ExpressionPtr makeOr(ExpressionPtr left, ExpressionPtr right);
ExpressionPtr makeNot(ExpressionPtr operand);

}  // namespace vornic
