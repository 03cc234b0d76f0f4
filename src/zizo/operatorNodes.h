// The nodes of arithmetic, comparisons and compound assignment, which the statements that test a
// condition or step a loop call by their class.
#pragma once

#include "zizo/expressions.h"

#include <type_traits>

namespace vornic {

/// The operator of a node that holds it as a value, in place of one fixed when the node's class is
/// chosen.
inline constexpr OpKind kAnyOp = static_cast<OpKind>(-1);

/// Any of the comparisons, which a node holds as the sides on which it holds, and so tells from
/// numbers without a branch on which one it is.
inline constexpr OpKind kAnyComparison = static_cast<OpKind>(-2);

// The ways in which an operator reads an operand: by running it, or, for a number or a plain
// variable, in place. An operand read in place is handed out by reference, which only running code
// could change, and gives its number where it holds one, without making a value (number()); it
// sets no line, as it gives no message but for a variable that is not declared, which names its
// own. An operand tells the line that it leaves (lineLeft()), and enterAfter() enters it on the
// way to a message that follows the operand, where it may not be there: after a number or a
// variable read in place always, as they leave their lines without entering them.

class AnyOperand {
public:
    static constexpr bool kRuns = true;

    explicit AnyOperand(ExpressionPtr operand) : _operand(std::move(operand)) {}

    ZizoValue get(Context& context) const { return _operand->exct(context); }

    LineLeft lineLeft() const { return _operand->lineLeft(); }
    void enterAfter() const { Node::enterLine(_after); }

private:
    const ExpressionPtr _operand;
    const int _after = _operand->lineLeft().toBeEntered();
};

class NumberOperand {
public:
    static constexpr bool kRuns = false;

    explicit NumberOperand(const ExpressionPtr& operand)
        : _number(*operand->constantNumber()), _value(_number.number()), _line(operand->line()),
          _divisor(_value)
    {
    }

    const ZizoValue& get(Context&) const { return _number; }

    [[gnu::always_inline]] bool number(Context&, double& number) const
    {
        number = _value;
        return true;
    }

    double value() const { return _value; }

    LineLeft lineLeft() const { return {_line, true}; }
    void enterAfter() const { Node::enterLine(_line); }

    /// The number as the divisor of a remainder.
    const WholeDivisor& divisor() const { return _divisor; }

private:
    const ZizoValue _number;
    const double _value;
    const int _line;
    const WholeDivisor _divisor;
};

/// A plain variable, read through a read of its own, which the node that holds it gives to be
/// bound with the rest of the statement: the node reaches the slot without going through the
/// operand's node.
class VariableOperand {
public:
    static constexpr bool kRuns = false;

    explicit VariableOperand(ExpressionPtr operand)
        : _node(std::move(operand)), _variable(_node->variable()->name(), _node->variable()->line())
    {
    }

    VariableRead* toBind() { return &_variable; }

    LineLeft lineLeft() const { return {_variable.line(), true}; }
    void enterAfter() const { Node::enterLine(_variable.line()); }

    [[gnu::always_inline]] const ZizoValue& get(Context& context) const
    {
        return _variable.declared(context).value;
    }

    /// Where the variable holds no number, or is not declared, the caller reads it again as a
    /// value, which refuses it.
    [[gnu::always_inline]] bool number(Context& context, double& number) const
    {
        const Symbol* variable = _variable.place(context);
        if (!variable || !variable->value.isFloat()) [[unlikely]]
            return false;
        number = variable->value.number();
        return true;
    }

private:
    const ExpressionPtr _node;  // whose read is bound as well, and so lives as long
    VariableRead _variable;
};

/// The read of an operand that is a plain variable, which must be bound with its statement, as a
/// framed parameter is found by no look-up; else null.
template <class Operand>
VariableRead* toBind(Operand& operand)
{
    if constexpr (requires { operand.toBind(); })
        return operand.toBind();
    return nullptr;
}

/// Arithmetic or a comparison. Where `kFixed` names the operator, numbers take no detour through
/// the choice of it; where it is kAnyComparison, the node holds what the comparison gives on each
/// side.
template <class Left, class Right, OpKind kFixed = kAnyOp>
class NodeOp final : public Expression {
public:
    NodeOp(OpKind op, ExpressionPtr left, ExpressionPtr right)
        : _op(op), _outcomes(sidesOf(op)), _left(adopt(std::move(left))),
          _right(adopt(std::move(right))), _against(against(_right, sidesOf(op)))
    {
    }

    /// The reads of operands that are plain variables.
    ReadsToBind variablesToBind() override { return {toBind(_left), toBind(_right)}; }

    LineLeft lineLeft() const override { return _right.lineLeft(); }

    OpKind op() const
    {
        if constexpr (kFixed == kAnyOp || kFixed == kAnyComparison)
            return _op;
        else
            return kFixed;
    }

    /// What exct() gives, for a parent that knows the class and so calls no virtual function. The
    /// right operand sets its line before a message can name one, where it sets any, so the node
    /// sets none first.
    ZizoValue value(Context& context) const
    {
        if constexpr (kInPlace) {
            double number;
            if (numbers(context, number)) [[likely]]
                return number;
            return valueAgain(context);
        }
        return valueOfAny(context);
    }

    /// What isTrue() gives, in the same way.
    [[gnu::always_inline]] bool test(Context& context) const
    {
        if constexpr (kInPlace) {
            bool truth;
            if (truthOfNumbers(context, truth)) [[likely]]
                return truth;
            return testAgain(context);
        }
        return testOfAny(context);
    }

    /// What test() gives where both operands hold numbers, in `truth`; false where one does not,
    /// and testAgain() tells. For a statement that tests the node and takes the other way itself.
    [[gnu::always_inline]] bool truthOfNumbers(Context& context, bool& truth) const
    {
        double number;
        if (!numbers(context, number))
            return false;
        truth = number != 0;
        return true;
    }

    /// Where both operands are read in place: the result, where both are numbers. Otherwise it
    /// gives false, and value() or test() reads them again.
    [[gnu::always_inline]] bool numbers(Context& context, double& result) const
    {
        double a, b;
        if (!_left.number(context, a) || !_right.number(context, b))
            return false;
        result = onNumbers(a, b);
        return true;
    }

private:
    static constexpr bool kInPlace = !Left::kRuns && !Right::kRuns;
    static constexpr bool kAgainstNumber =
        kFixed == kAnyComparison && std::is_same_v<Right, NumberOperand>;

    struct NoComparison {};
    using Against = std::conditional_t<kAgainstNumber, ComparisonWith, NoComparison>;
    static Against against(const Right& right, unsigned sides)
    {
        if constexpr (kAgainstNumber)
            return Against(right.value(), sides);
        else
            return {};
    }

    // The left operand is copied where the right one runs code, which could change a variable,
    // but for a number written in the score, which no code changes.
    using LeftValue = std::conditional_t<Right::kRuns && !std::is_same_v<Left, NumberOperand>,
                                         ZizoValue, const ZizoValue&>;

    ZizoValue valueOfAny(Context& context) const
    {
        const LeftValue left = _left.get(context);
        const ZizoValue& right = _right.get(context);
        if (left.isFloat() && right.isFloat()) [[likely]]
            return onNumbers(left.number(), right.number());
        return onValues(left, right);
    }

    bool testOfAny(Context& context) const
    {
        const LeftValue left = _left.get(context);
        const ZizoValue& right = _right.get(context);
        if (left.isFloat() && right.isFloat()) [[likely]]
            return onNumbers(left.number(), right.number()) != 0;
        return onValues(left, right).isTrue();
    }

    /// What the operator gives for values that are not both numbers, which may give a message
    /// after the right operand: out of line, so that it enters the line that the right operand
    /// leaves out of the way of numbers.
    [[gnu::noinline]] ZizoValue onValues(const ZizoValue& left, const ZizoValue& right) const
    {
        _right.enterAfter();
        return operate(op(), left, right);
    }

    // Where an operand read in place holds no number, the operands are read again as values, out
    // of the way of numbers.
    [[gnu::noinline]] ZizoValue valueAgain(Context& context) const { return valueOfAny(context); }

public:
    /// What test() gives where numbers() has found an operand that holds no number.
    [[gnu::noinline]] bool testAgain(Context& context) const { return testOfAny(context); }

private:
    ZizoValue doExct(Context& context) const override { return value(context); }
    bool doIsTrue(Context& context) const override { return test(context); }

    double onNumbers(double a, double b) const
    {
        // A comparison with a number written in the score places the left operand by its bounds.
        if constexpr (kAgainstNumber)
            return _against.holds(a);
        if constexpr (kFixed == kAnyComparison)
            return _outcomes.on(sideOf(a, b));
        // A divisor without a whole part is refused on the line that the divisor leaves, and one
        // written in the score is made whole once.
        if constexpr (kFixed == OpKind::kMod) {
            const auto refuse = [this] { refuseDivisor(); };
            if constexpr (std::is_same_v<Right, NumberOperand>)
                return _right.divisor().remainder(a, refuse);
            else
                return wholeRemainder(a, b, refuse);
        }
        return operateOnNumbers(op(), a, b);
    }

    [[noreturn, gnu::cold, gnu::noinline]] void refuseDivisor() const
    {
        _right.enterAfter();
        refuseZeroDivisor();
    }

    const OpKind _op;
    const Outcomes _outcomes;  // of a comparison
    Left _left;                // not const, for binding alone
    Right _right;
    [[no_unique_address]] const Against _against;  // of a comparison with a number
};

/// An operator on a variable and a number, as the left operand of another: the parent reads it
/// without a virtual call. Reading it changes no variable.
template <class InnerNode>
class NestedOperand {
public:
    using Inner = InnerNode;
    static constexpr bool kRuns = false;

    explicit NestedOperand(ExpressionPtr operand)
        : _operand(std::move(operand)), _inner(static_cast<const Inner&>(*_operand))
    {
    }

    ZizoValue get(Context& context) const { return _inner.value(context); }
    [[gnu::always_inline]] bool number(Context& context, double& number) const
    {
        return _inner.numbers(context, number);
    }

private:
    const ExpressionPtr _operand;
    const Inner& _inner;
};

template <OpKind kOp>
using VariableAndNumberOp = NodeOp<VariableOperand, NumberOperand, kOp>;

/// `variable op= operand`, `++variable` and `--variable`, with the arithmetic fixed by `kFixed`
/// and the operator held for the message. A number written in the score that is taken away is
/// added with its sign turned, since x - y is x + (-y) to the bit: so a counter stepped either way
/// is one node.
template <class Operand, OpKind kFixed>
class NodeOpAssign final : public Expression {
public:
    NodeOpAssign(OpKind op, Name* variable, ExpressionPtr operand)
        : _op(op), _variable(*variable, line()), _operand(adopt(std::move(operand)))
    {
        if constexpr (kAdds)
            _addend = op == OpKind::kMinus || op == OpKind::kMinusMinus ? -_operand.value()
                                                                        : _operand.value();
    }

    OpKind op() const { return _op; }

    ReadsToBind variablesToBind() override { return {&_variable, toBind(_operand)}; }

    LineLeft lineLeft() const override { return _operand.lineLeft(); }

    /// What running the node does, for a parent that knows the class. The operand sets its line
    /// before a message can name one, where it sets any, and the warning enters the line that it
    /// leaves. A number stepped by a number writes its number alone.
    [[gnu::always_inline]] ZizoValue& assign(Context& context) const
    {
        ZizoValue* variable;
        double number;
        if (numbers(context, variable, number)) [[likely]] {
            variable->changeNumber(operateOnNumbers(kFixed, variable->number(), number));
            return *variable;
        }
        _operand.enterAfter();
        zizo_warn("can only use '%s%s' with numbers", opName(op()),
                  op() < OpKind::kPlusPlus ? "=" : "");
        return *variable;
    }

private:
    static constexpr bool kAdds = std::is_same_v<Operand, NumberOperand> && kFixed == OpKind::kPlus;

    /// Reads the variable and the operand, in the order of a plain read of each, and tells whether
    /// both hold numbers; `variable` is the variable's value either way, and `number` the
    /// operand's, with its sign where it is added.
    [[gnu::always_inline]] bool numbers(Context& context, ZizoValue*& variable,
                                        double& number) const
    {
        if constexpr (std::is_same_v<Operand, NumberOperand>) {
            number = kAdds ? _addend : _operand.value();
            // A number written in the score needs no asking.
            if (Symbol* found = _variable.place(context); found && found->value.isFloat())
                [[likely]] {
                variable = &found->value;
                return true;
            }
            variable = &_variable.declared(context).value;
            return false;
        } else {
            variable = &_variable.declared(context).value;
            const ZizoValue& operand = _operand.get(context);
            if (!variable->isFloat() || !operand.isFloat()) [[unlikely]]
                return false;
            number = operand.number();
            return true;
        }
    }

    ZizoValue doExct(Context& context) const override { return assign(context); }
    void doRun(Context& context) const override { assign(context); }
    bool exct(Context& context, ZizoValue&) const override
    {
        run(context);
        return false;
    }

    const OpKind _op;
    VariableRead _variable;
    Operand _operand;    // not const, for binding alone
    double _addend = 0;  // of a number written in the score, with its sign
};

}  // namespace vornic
