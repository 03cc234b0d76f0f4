#include "zizo/expressions.h"

#include "zizo/operatorNodes.h"
#include "zizo/subscripts.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace vornic {
namespace {

class NodeConstant final : public Expression {
public:
    explicit NodeConstant(ZizoValue value) : _value(std::move(value)), _number(_value.number()) {}

    /// A number that an operator on numbers written in the score gives, which stands for the
    /// operator's node: it leaves the line that the operator's right operand would leave, and
    /// counts the levels of the operator's tree.
    NodeConstant(double number, const Expression& left, const Expression& right)
        : Expression(right.line()), _value(number), _number(number)
    {
        for (int level = std::max(left.height(), right.height()); level > 0; --level)
            addLevel();
    }

    const double* constantNumber() const override { return _value.isFloat() ? &_number : nullptr; }

    /// The value leaves its line without entering it, as it gives no message.
    LineLeft lineLeft() const override { return {line(), true}; }

private:
    ZizoValue doExct(Context&) const override { return _value; }

    const ZizoValue _value;
    const double _number;
};

class NodeLoadSym final : public Expression {
public:
    explicit NodeLoadSym(Name* name) : _variable(*name, line()) {}

    const Name* name() const override { return &_variable.name(); }
    const VariableRead* variable() const override { return &_variable; }
    ReadsToBind variablesToBind() override { return {&_variable}; }

    /// The read leaves its line without entering it, as it gives no message but where the name is
    /// not declared, which names its own.
    LineLeft lineLeft() const override { return {line(), true}; }

    Symbol* locate(Context& context, ZizoValue&) const override
    {
        return &_variable.declared(context);
    }

private:
    ZizoValue doExct(Context& context) const override { return _variable.declared(context).value; }

    VariableRead _variable;
};

/// `name = value`, which declares the variable if there is none. Once its statement is complete,
/// an assignment that can only mean a global is bound to where the global is kept, as a read is.
/// In a function (`kInFunction`) it enters its line only on the way to a message of its own, where
/// the variable's value is replaced by another's, whether the value is read or not; outside
/// functions it enters none, as messages there name the scanner's line.
template <bool kInFunction>
class NodeAssign final : public Expression {
public:
    NodeAssign(Name* variable, ExpressionPtr value)
        : _variable(*variable, line()), _value(adopt(std::move(value)))
    {
        useScope(kAutodeclares);
    }

    ReadsToBind variablesToBind() override { return {&_variable}; }

    /// In a function the assignment leaves its own line without entering it, but on the way to
    /// its warning; outside functions, what its value leaves.
    LineLeft lineLeft() const override
    {
        return kInFunction ? LineLeft{line(), true} : _value->lineLeft();
    }

private:
    ZizoValue doExct(Context& context) const override
    {
        ZizoValue value = _value->exct(context);
        Symbol& variable = symbol(context);
        if (!changesNumber(variable, value)) [[unlikely]]
            give(variable, ZizoValue(value));
        return value;
    }

    // The class is final, so these need no second virtual call. Run for its effect alone, the
    // assignment hands its value over to the variable.
    void doRun(Context& context) const override
    {
        ZizoValue value = _value->exct(context);
        Symbol& variable = symbol(context);
        if (!changesNumber(variable, value)) [[unlikely]]
            give(variable, std::move(value));
    }

    /// A number into a variable that holds one changes its number alone, and tells so.
    [[gnu::always_inline]] static bool changesNumber(Symbol& variable, const ZizoValue& value)
    {
        if (!value.isFloat() || !variable.value.isFloat())
            return false;
        variable.value.changeNumber(value.number());
        return true;
    }

    /// Any other value replaces the variable's, which warns where its type changes: out of the way
    /// of numbers, so that assigning one saves and restores less around the value.
    [[gnu::noinline]] void give(Symbol& variable, ZizoValue&& value) const
    {
        enterOwnLine();
        variable.moveValue(std::move(value));
    }

    /// For a warning where the variable's value changes type, in a function.
    void enterOwnLine() const
    {
        if constexpr (kInFunction)
            enter();
    }
    bool exct(Context& context, ZizoValue&) const override
    {
        doRun(context);
        return false;
    }

    /// The variable, declared where there is none: a global in the main score, a local where a
    /// function runs the assignment.
    Symbol& symbol(Context& context) const
    {
        if (Symbol* bound = _variable.boundSlot()) [[likely]] {
            bound->name = &_variable.name();  // which declares a global
            return *bound;
        }
        if (Symbol* local = _variable.inCell())
            return *local;
        return byName(context);
    }

    /// Out of the way of a bound variable, so that assigning one saves and restores less.
    [[gnu::noinline]] Symbol& byName(Context& context) const
    {
        return _variable.found(
            context.symbols.lookupOrAutodeclare(_variable.name(), scorePosition.inFunction()));
    }

    VariableRead _variable;
    const ExpressionPtr _value;
};

/// Calls `make.template operator()<Operand>()` with the way to read `operand`: in place for a
/// number or a plain variable, otherwise by running it.
ExpressionPtr byReading(const ExpressionPtr& operand, auto&& make)
{
    if (operand->constantNumber())
        return make.template operator()<NumberOperand>();
    if (operand->variable())
        return make.template operator()<VariableOperand>();
    return make.template operator()<AnyOperand>();
}

class NodeMemberAccess final : public Expression {
public:
    NodeMemberAccess(ExpressionPtr object, Name* member)
        : _object(adopt(std::move(object))), _member(*member)
    {
    }

    const Name* name() const override { return &_member; }
    LineLeft lineLeft() const override { return _object->lineLeft(); }

    Symbol* locate(Context& context, ZizoValue& holder) const override
    {
        holder = _object->exct(context);
        if (holder.dataType() != ZizoStructType) {
            enterLine(_afterObject);
            zizo_die("variable '%s' is not a struct", objectName());
        }
        ZizoStruct* object = holder.as<ZizoStruct>();
        if (!object) {
            enterLine(_afterObject);
            zizo_die("struct variable %s' is NULL", objectName());
        }
        Symbol* member = object->lookupMember(_member);
        return member ? member : &method(context.symbols, object->type);
    }

private:
    ZizoValue doExct(Context& context) const override
    {
        ZizoValue holder;
        return locate(context, holder)->value;
    }

    const char* objectName() const { return _object->nameOr("temp lhs"); }

    Symbol& method(SymbolTable& symbols, const StructType& type) const
    {
        if (&type != _lastType) {
            _lastMethod = &symbols.methodNameFromStructAndFunction(_member, *type.name);
            _lastType = &type;
        }
        Symbol* found = symbols.lookupSymbol(*_lastMethod);
        if (!found) {
            enterLine(_afterObject);
            zizo_die("variable '%s' of type 'struct %s' has no member or method '%s'", objectName(),
                     type.name->c_str(), _member.c_str());
        }
        return *found;
    }

    const ExpressionPtr _object;
    const Name& _member;
    const int _afterObject = _object->lineLeft().toBeEntered();  // for a message after it

    // Spares a loop from spelling out the method's full name on every turn.
    mutable const StructType* _lastType = nullptr;
    mutable Name* _lastMethod = nullptr;
};

class Node2Children : public Expression {
public:
    Node2Children(ExpressionPtr left, ExpressionPtr right)
        : _left(adopt(std::move(left))), _right(adopt(std::move(right)))
    {
    }

protected:
    const ExpressionPtr _left, _right;
};

class NodeSubscriptRead final : public Node2Children {
public:
    using Node2Children::Node2Children;

    LineLeft lineLeft() const override { return _right->lineLeft(); }

private:
    ZizoValue doExct(Context& context) const override
    {
        const ZizoValue object = _left->exct(context);
        const ZizoValue index = _right->exct(context);
        enterLine(_afterIndex);
        return readElement(object, index, _left->nameOr("UNDEFINED"));
    }

    const int _afterIndex = _right->lineLeft().toBeEntered();  // for the messages of the read
};

class NodeSubscriptWrite final : public Node2Children {
public:
    NodeSubscriptWrite(ExpressionPtr object, ExpressionPtr index, ExpressionPtr value)
        : Node2Children(std::move(object), std::move(index)), _value(adopt(std::move(value)))
    {
    }

    LineLeft lineLeft() const override { return _value->lineLeft(); }

private:
    ZizoValue doExct(Context& context) const override
    {
        ZizoValue holder;
        Symbol* variable = _left->locate(context, holder);
        const ZizoValue index = _right->exct(context);
        ZizoValue value = _value->exct(context);
        enterLine(_afterValue);
        // Only a variable or a member could keep a container that is made for the occasion.
        if (!variable && !holder.isTrue() && (holder.dataType() & (ZizoListType | ZizoMapType)))
            zizo_die("attempt to store into a NULL %s", holder.typeName());
        writeElement(variable ? variable->value : holder, index, value);
        return value;
    }

    const ExpressionPtr _value;
    const int _afterValue = _value->lineLeft().toBeEntered();  // for the messages of the write
};

class NodeStore final : public Node2Children {
public:
    using Node2Children::Node2Children;

    /// The member is found after the value, and so leaves the line.
    LineLeft lineLeft() const override { return _left->lineLeft(); }

private:
    ZizoValue doExct(Context& context) const override
    {
        ZizoValue value = _right->exct(context);
        ZizoValue holder;
        Symbol* member = _left->locate(context, holder);
        enterLine(_afterMember);
        member->copyValue(value);
        return value;
    }

    const int _afterMember = _left->lineLeft().toBeEntered();  // for a warning of the copy
};

/// An operator on the operands that `Left` and `Right` read. A comparison holds the sides on which
/// it holds; arithmetic is fixed at compile time for each of its operators, so that numbers take
/// no detour through the choice of it.
template <class Left, class Right>
ExpressionPtr newOp(OpKind op, ExpressionPtr left, ExpressionPtr right)
{
    const auto make = [&]<OpKind kOp>() -> ExpressionPtr {
        return std::make_unique<NodeOp<Left, Right, kOp>>(op, std::move(left), std::move(right));
    };
    using enum OpKind;
    if (op >= kEqual && op <= kGreaterEqual)
        return make.template operator()<kAnyComparison>();
    // A negation, of anything but a number written in the score, is the one operator whose right
    // operand is always the number 0.
    if constexpr (std::is_same_v<Right, NumberOperand>)
        if (op == kNeg)
            return make.template operator()<kNeg>();
    return withKind<kPlus, kMinus, kMul, kDiv, kMod>(
        op, make, [&] { return make.template operator()<kAnyOp>(); });
}

/// An operator whose left operand is arithmetic on a variable and a number, such as a remainder
/// tested for a beat, and whose right one is a number or a variable; otherwise null, and nothing
/// is taken.
ExpressionPtr makeOpOnNested(OpKind op, ExpressionPtr& left, ExpressionPtr& right)
{
    const auto make = [&]<OpKind kInner>() -> ExpressionPtr {
        if (!dynamic_cast<const VariableAndNumberOp<kInner>*>(left.get()))
            return nullptr;
        using Left = NestedOperand<VariableAndNumberOp<kInner>>;
        if (right->constantNumber())
            return newOp<Left, NumberOperand>(op, std::move(left), std::move(right));
        if (right->variable())
            return newOp<Left, VariableOperand>(op, std::move(left), std::move(right));
        return nullptr;
    };
    using enum OpKind;
    ExpressionPtr fused;
    (void)((fused = make.template operator()<kPlus>()) ||
           (fused = make.template operator()<kMinus>()) ||
           (fused = make.template operator()<kMul>()) ||
           (fused = make.template operator()<kDiv>()) ||
           (fused = make.template operator()<kMod>()));
    return fused;
}

/// `and` or `or`: a left operand of the decisive truth settles it, and the right one does not run.
/// Which of them leaves the line is known only as it runs: where they leave different ones, the
/// one that ran last enters its own where it may not be left already.
template <bool kDecisive>
class NodeLogical final : public Node2Children {
public:
    NodeLogical(ExpressionPtr left, ExpressionPtr right)
        : Node2Children(std::move(left), std::move(right)), _lineLeft(joined()),
          _afterLeft(runDecides() ? _left->lineLeft().toBeEntered() : kNoLine),
          _afterRight(runDecides() ? _right->lineLeft().toBeEntered() : kNoLine)
    {
    }

    LineLeft lineLeft() const override { return _lineLeft; }

private:
    ZizoValue doExct(Context& context) const override { return doIsTrue(context) ? 1.0 : 0.0; }

    bool doIsTrue(Context& context) const override
    {
        if (_left->isTrue(context) == kDecisive) {
            enterLine(_afterLeft);
            return kDecisive;
        }
        const bool truth = _right->isTrue(context);
        enterLine(_afterRight);
        return truth;
    }

    /// The line that both operands leave, where it is one.
    LineLeft joined() const
    {
        const LineLeft left = _left->lineLeft(), right = _right->lineLeft();
        if (left.line != right.line || left.line == LineLeft::kRunLine)
            return {LineLeft::kRunLine, false};
        return {left.line, left.toEnter || right.toEnter};
    }
    bool runDecides() const { return _lineLeft.line == LineLeft::kRunLine; }

    const LineLeft _lineLeft;
    const int _afterLeft, _afterRight;  // entered where the run decides the line
};

class NodeNot final : public Expression {
public:
    explicit NodeNot(ExpressionPtr operand) : _operand(adopt(std::move(operand))) {}

    LineLeft lineLeft() const override { return _operand->lineLeft(); }

private:
    ZizoValue doExct(Context& context) const override { return doIsTrue(context) ? 1.0 : 0.0; }

    bool doIsTrue(Context& context) const override { return !_operand->isTrue(context); }

    const ExpressionPtr _operand;
};

}  // namespace

void VariableRead::refuseUndeclared() const
{
    scorePosition.executedLine = _line;
    zizo_die("'%s' is not declared", _name.c_str());
}

bool Expression::doIsTrue(Context& context) const
{
    return doExct(context).isTrue();
}

void Expression::doRun(Context& context) const
{
    doExct(context);
}

ExpressionPtr makeConstant(ZizoValue value)
{
    return std::make_unique<NodeConstant>(std::move(value));
}

ExpressionPtr makeLoadSym(Name* name)
{
    return std::make_unique<NodeLoadSym>(name);
}

ExpressionPtr makeMemberAccess(ExpressionPtr object, Name* member)
{
    return std::make_unique<NodeMemberAccess>(std::move(object), member);
}

ExpressionPtr makeSubscriptRead(ExpressionPtr object, ExpressionPtr index)
{
    return std::make_unique<NodeSubscriptRead>(std::move(object), std::move(index));
}

ExpressionPtr makeSubscriptWrite(ExpressionPtr object, ExpressionPtr index, ExpressionPtr value)
{
    return std::make_unique<NodeSubscriptWrite>(std::move(object), std::move(index),
                                                std::move(value));
}

ExpressionPtr makeAssignment(Name* variable, ExpressionPtr value, bool inFunction)
{
    if (inFunction)
        return std::make_unique<NodeAssign<true>>(variable, std::move(value));
    return std::make_unique<NodeAssign<false>>(variable, std::move(value));
}

ExpressionPtr makeStore(ExpressionPtr member, ExpressionPtr value)
{
    return std::make_unique<NodeStore>(std::move(member), std::move(value));
}

ExpressionPtr makeOpAssign(OpKind op, Name* variable, ExpressionPtr operand)
{
    using enum OpKind;
    if (op > kDiv && op < kPlusPlus)
        zizo_internal_error("operator %s cannot assign", opName(op));
    return byReading(operand, [&]<class Operand>() -> ExpressionPtr {
        const auto make = [&]<OpKind kOp>() -> ExpressionPtr {
            return std::make_unique<NodeOpAssign<Operand, kOp>>(op, variable, std::move(operand));
        };
        // A number written in the score is added with its sign where it is taken away.
        if constexpr (std::is_same_v<Operand, NumberOperand>)
            if (op == kMinus || op == kMinusMinus)
                return make.template operator()<kPlus>();
        if (op == kPlusPlus)
            return make.template operator()<kPlus>();
        if (op == kMinusMinus)
            return make.template operator()<kMinus>();
        return withKind<kPlus, kMinus, kMul, kDiv>(op, make, [] { return ExpressionPtr(); });
    });
}

ExpressionPtr makeOp(OpKind op, ExpressionPtr left, ExpressionPtr right)
{
    // An operator on numbers written in the score, such as a step of minus one or a bound less
    // one, is the number that it gives, and is read in place as any other: it can give no message,
    // but for a remainder by a divisor without a whole part, which is left to run and refuse it.
    if (const double* a = left->constantNumber())
        if (const double* b = right->constantNumber())
            if (op != OpKind::kMod || saturate<int64_t>(*b) != 0)
                return std::make_unique<NodeConstant>(operateOnNumbers(op, *a, *b), *left, *right);
    if (ExpressionPtr fused = makeOpOnNested(op, left, right))
        return fused;
    return byReading(left, [&]<class Left>() {
        return byReading(right, [&]<class Right>() {
            return newOp<Left, Right>(op, std::move(left), std::move(right));
        });
    });
}

ExpressionPtr makeAnd(ExpressionPtr left, ExpressionPtr right)
{
    return std::make_unique<NodeLogical<false>>(std::move(left), std::move(right));
}

ExpressionPtr makeOr(ExpressionPtr left, ExpressionPtr right)
{
    return std::make_unique<NodeLogical<true>>(std::move(left), std::move(right));
}

ExpressionPtr makeNot(ExpressionPtr operand)
{
    return std::make_unique<NodeNot>(std::move(operand));
}

}  // namespace vornic
