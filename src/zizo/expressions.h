// The nodes that have a value. Calls and list literals are in calls.h.
#pragma once

#include "zizo/Node.h"
#include "zizo/operators.h"

namespace vornic {

/// A variable that must have been declared. Once the statement around it is complete, a read
/// that can only mean a global is bound to where the global is kept, declared or not, one of a
/// framed function's parameter to its symbol in the function's frame, and one of a framed
/// function's own local, after the assignment at the top of the body that fills its cell, to that
/// cell; any other is looked up as the score runs. A read has one home in the tree, and others
/// refer to it.
class VariableRead {
public:
    VariableRead(Name& name, int line) : _name(name), _line(line) {}
    VariableRead(const VariableRead&) = delete;
    VariableRead& operator=(const VariableRead&) = delete;

    Name& name() const { return _name; }
    int line() const { return _line; }

    void bindToGlobal() { _slot = &SymbolTable::globalSlot(_name); }

    /// Binds a read of a function's parameter to its symbol in the function's frame.
    void bindToFrame(Symbol& parameter) { _slot = &parameter; }

    /// Binds a read of a function's own local to its cell, which an earlier statement has filled.
    void bindToCell(Symbol* const& cell) { _cell = &cell; }

    /// Has an assignment at the top of a function's body, which looks its variable up or declares
    /// it, keep that variable in the cell of its name.
    void fillCell(Symbol*& cell) { _filled = &cell; }

    /// Where the global or the parameter is kept, declared or not, for a read that is bound to
    /// it; else null.
    Symbol* boundSlot() const { return _slot; }

    /// The variable of a read that is bound to a cell, or else null.
    Symbol* inCell() const { return _cell ? filled(*_cell) : nullptr; }

    /// Gives back the variable that an assignment bound to nothing has found or declared, once
    /// it is kept in the cell that the assignment fills, if any.
    Symbol& found(Symbol& variable) const
    {
        if (_filled)
            *_filled = &variable;
        return variable;
    }

    /// The variable, which must be declared: the read's line is entered only where the read is
    /// refused, and a reader that gives a message after it enters the line from the tree.
    Symbol& declared(Context& context) const
    {
        if (Symbol* found = find(context)) [[likely]]
            return *found;
        refuseUndeclared();
    }

    /// Where the variable is kept, or null where a look-up finds none, for a reader of a number
    /// that reads it again by declared() where it holds none. A global that is not declared holds
    /// no value, so one that holds a number needs no asking whether the global is declared. The
    /// reader finds the value within the symbol, and so works out no address of its own for it.
    [[gnu::always_inline]] Symbol* place(Context& context) const
    {
        if (_slot) [[likely]]
            return _slot;
        if (_cell)
            return filled(*_cell);
        return context.symbols.lookupSymbol(_name);
    }

    /// The value of place(), or null.
    [[gnu::always_inline]] ZizoValue* slot(Context& context) const
    {
        Symbol* found = place(context);
        return found ? &found->value : nullptr;
    }

    /// The variable, or null where none is declared.
    Symbol* find(Context& context) const
    {
        if (_slot)
            return _slot->name ? _slot : nullptr;
        if (_cell)  // which holds a variable that is declared
            return filled(*_cell);
        return context.symbols.lookupSymbol(_name);
    }

private:
    /// What a cell holds, which is never null (see ZizoFunction::cells()), so that a reader asks
    /// no more of it than of a bound slot.
    static Symbol* filled(Symbol* cell)
    {
        if (!cell)
            __builtin_unreachable();
        return cell;
    }

    /// Gives the message on the read's line.
    [[noreturn, gnu::cold]] void refuseUndeclared() const;

    Name& _name;
    const int _line;
    Symbol* _slot = nullptr;         // where the read is bound to a global or a parameter
    Symbol* const* _cell = nullptr;  // where it is bound to a local
    Symbol** _filled = nullptr;      // the cell that an assignment fills
};

ExpressionPtr makeConstant(ZizoValue value);

ExpressionPtr makeLoadSym(Name* name);

ExpressionPtr makeMemberAccess(ExpressionPtr object, Name* member);
ExpressionPtr makeSubscriptRead(ExpressionPtr object, ExpressionPtr index);
ExpressionPtr makeSubscriptWrite(ExpressionPtr object, ExpressionPtr index, ExpressionPtr value);

/// Declares the variable if there is none. `inFunction` tells that the assignment is in the body of
/// a function or method.
ExpressionPtr makeAssignment(Name* variable, ExpressionPtr value, bool inFunction);

/// `member` is a member access.
ExpressionPtr makeStore(ExpressionPtr member, ExpressionPtr value);
ExpressionPtr makeOpAssign(OpKind op, Name* variable, ExpressionPtr operand);

/// Arithmetic or a comparison.
ExpressionPtr makeOp(OpKind op, ExpressionPtr left, ExpressionPtr right);

ExpressionPtr makeAnd(ExpressionPtr left, ExpressionPtr right);
ExpressionPtr makeOr(ExpressionPtr left, ExpressionPtr right);
ExpressionPtr makeNot(ExpressionPtr operand);

}  // namespace vornic
