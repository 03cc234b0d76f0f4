// The nodes that have a value. Calls and list literals are in calls.h.
#pragma once

#include "zizo/Node.h"
#include "zizo/operators.h"

namespace vornic {

/// A variable that must have been declared, found as the score runs.
class VariableRead {
public:
    VariableRead(Name& name, int line) : _name(name), _line(line) {}

    Name& name() const { return _name; }
    int line() const { return _line; }

    Symbol& symbol(Context& context) const
    {
        scorePosition.executedLine = _line;
        Symbol* found = context.symbols.lookupSymbol(_name);
        if (!found) [[unlikely]]
            zizo_die("'%s' is not declared", _name.c_str());
        return *found;
    }

private:
    Name& _name;
    const int _line;
};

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
