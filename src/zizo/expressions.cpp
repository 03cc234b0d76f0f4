#include "zizo/expressions.h"

#include "zizo/subscripts.h"

#include <type_traits>
#include <utility>

namespace vornic {
namespace {

class NodeConstant final : public Expression {
public:
    explicit NodeConstant(ZizoValue value) : _value(std::move(value)), _number(_value.number()) {}

    const double* constantNumber() const override { return _value.isFloat() ? &_number : nullptr; }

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
    VariableRead* variableToBind() override { return &_variable; }

    Symbol* locate(Context& context, ZizoValue&) const override
    {
        return &_variable.symbol(context);
    }

private:
    ZizoValue doExct(Context& context) const override { return _variable.symbol(context).value; }

    VariableRead _variable;
};

/// `name = value`, which declares the variable if there is none. Once its statement is complete,
/// an assignment that can only mean a global is bound to where the global is kept, as a read is.
class NodeAssign final : public Expression {
public:
    NodeAssign(Name* variable, ExpressionPtr value)
        : _variable(*variable, line()), _value(adopt(std::move(value)))
    {
        useScope(kAutodeclares);
    }

    VariableRead* variableToBind() override { return &_variable; }

private:
    ZizoValue doExct(Context& context) const override
    {
        ZizoValue value = _value->exct(context);
        symbol(context).copyValue(value);
        return value;
    }

    // The class is final, so these need no second virtual call. Run for its effect alone, the
    // assignment hands its value over to the variable. The value sets its own line first, so the
    // statement leaves the line to it.
    void doRun(Context& context) const override
    {
        ZizoValue value = _value->exct(context);
        symbol(context).moveValue(std::move(value));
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
        enter();
        if (Symbol* global = _variable.boundGlobal()) [[likely]] {
            global->name = &_variable.name();
            return *global;
        }
        if (const int position = _variable.framePosition(); position >= 0)
            return context.frame[position];
        return context.symbols.lookupOrAutodeclare(_variable.name(), scorePosition.callDepth > 0);
    }

    VariableRead _variable;
    const ExpressionPtr _value;
};

// The ways in which an operator reads an operand: by running it, or, for a number or a plain
// variable, in place. Each sets the line that messages name just as the operand's own node would.
// The left operand is read by first(), which sets a line only where a message of its own needs one:
// the right operand sets its line after it, before anything else can name one. An operand read in
// place is handed out by reference, which only running code could change.

class AnyOperand {
public:
    static constexpr bool kRuns = true;

    explicit AnyOperand(ExpressionPtr operand) : _operand(std::move(operand)) {}

    ZizoValue get(Context& context) const { return _operand->exct(context); }
    ZizoValue first(Context& context) const { return get(context); }

private:
    const ExpressionPtr _operand;
};

class NumberOperand {
public:
    static constexpr bool kRuns = false;

    explicit NumberOperand(const ExpressionPtr& operand)
        : _number(*operand->constantNumber()), _value(_number.number()), _line(operand->line()),
          _divisor(_value)
    {
    }

    const ZizoValue& get(Context&) const
    {
        scorePosition.executedLine = _line;
        return _number;
    }

    const ZizoValue& first(Context&) const { return _number; }

    double number() const { return _value; }

    /// The number as the divisor of a remainder.
    const WholeDivisor& divisor() const { return _divisor; }

private:
    const ZizoValue _number;
    const double _value;
    const int _line;
    const WholeDivisor _divisor;
};

class VariableOperand {
public:
    static constexpr bool kRuns = false;

    explicit VariableOperand(ExpressionPtr operand)
        : _node(std::move(operand)), _variable(*_node->variable())
    {
    }

    const ZizoValue& get(Context& context) const { return _variable.symbol(context).value; }
    const ZizoValue& first(Context& context) const { return _variable.declared(context).value; }

    const VariableRead& variable() const { return _variable; }

private:
    const ExpressionPtr _node;
    const VariableRead& _variable;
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

    Symbol* locate(Context& context, ZizoValue& holder) const override
    {
        holder = _object->exct(context);
        if (holder.dataType() != ZizoStructType)
            zizo_die("variable '%s' is not a struct", objectName());
        ZizoStruct* object = holder.as<ZizoStruct>();
        if (!object)
            zizo_die("struct variable %s' is NULL", objectName());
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
        if (!found)
            zizo_die("variable '%s' of type 'struct %s' has no member or method '%s'", objectName(),
                     type.name->c_str(), _member.c_str());
        return *found;
    }

    const ExpressionPtr _object;
    const Name& _member;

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
    using Node2Children::Node2Children;

    ZizoValue doExct(Context& context) const override
    {
        const ZizoValue object = _left->exct(context);
        return readElement(object, _right->exct(context), _left->nameOr("UNDEFINED"));
    }
};

class NodeSubscriptWrite final : public Node2Children {
public:
    NodeSubscriptWrite(ExpressionPtr object, ExpressionPtr index, ExpressionPtr value)
        : Node2Children(std::move(object), std::move(index)), _value(adopt(std::move(value)))
    {
    }

private:
    ZizoValue doExct(Context& context) const override
    {
        ZizoValue holder;
        Symbol* variable = _left->locate(context, holder);
        const ZizoValue index = _right->exct(context);
        ZizoValue value = _value->exct(context);
        // Only a variable or a member could keep a container that is made for the occasion.
        if (!variable && !holder.isTrue() && (holder.dataType() & (ZizoListType | ZizoMapType)))
            zizo_die("attempt to store into a NULL %s", holder.typeName());
        writeElement(variable ? variable->value : holder, index, value);
        return value;
    }

    const ExpressionPtr _value;
};

class NodeStore final : public Node2Children {
    using Node2Children::Node2Children;

    ZizoValue doExct(Context& context) const override
    {
        ZizoValue value = _right->exct(context);
        ZizoValue holder;
        _left->locate(context, holder)->copyValue(value);
        return value;
    }
};

template <OpKind kOp, class Operand>
class NodeOpAssign final : public Expression {
public:
    NodeOpAssign(Name* variable, ExpressionPtr operand)
        : _variable(*variable, line()), _operand(adopt(std::move(operand)))
    {
    }

    std::optional<VariableStep> variableStep() const override
    {
        if constexpr (std::is_same_v<Operand, NumberOperand>)
            return VariableStep{kOp, _variable, _operand.number()};
        else
            return {};
    }

    VariableRead* variableToBind() override { return &_variable; }

private:
    ZizoValue doExct(Context& context) const override { return assign(context); }
    void doRun(Context& context) const override { assign(context); }
    bool exct(Context& context, ZizoValue&) const override
    {
        run(context);
        return false;
    }

    ZizoValue& assign(Context& context) const
    {
        // The operand sets its line before a message can name one.
        ZizoValue& variable = _variable.declared(context).value;
        const ZizoValue& operand = _operand.get(context);
        if constexpr (std::is_same_v<Operand, NumberOperand>) {
            // A number written in the score needs no asking.
            if (variable.isFloat()) [[likely]] {
                variable.setNumber(operateOnNumbers(kOp, variable.number(), _operand.number()));
                return variable;
            }
        } else if (variable.isFloat() && operand.isFloat()) [[likely]] {
            variable.setNumber(operateOnNumbers(kOp, variable.number(), operand.number()));
            return variable;
        }
        zizo_warn("can only use '%s%s' with numbers", opName(kOp),
                  kOp < OpKind::kPlusPlus ? "=" : "");
        return variable;
    }

    VariableRead _variable;
    const Operand _operand;
};

/// Arithmetic or a comparison, with the operator fixed so that numbers take no detour.
template <OpKind kOp, class Left, class Right>
class NodeOp final : public Expression {
public:
    NodeOp(ExpressionPtr left, ExpressionPtr right)
        : _left(adopt(std::move(left))), _right(adopt(std::move(right)))
    {
    }

    /// What exct() gives, for a parent that knows the class and so calls no virtual function. The
    /// right operand sets its line before a message can name one, so the node sets none first.
    ZizoValue value(Context& context) const { return NodeOp::doExct(context); }

    std::optional<VariableComparison> variableComparison() const override
    {
        if constexpr (kOp < OpKind::kEqual || !std::is_same_v<Right, NumberOperand>) {
            return {};
        } else if constexpr (std::is_same_v<Left, VariableOperand>) {
            return VariableComparison{kOp, _left.variable(), _right.number(), std::nullopt};
        } else if constexpr (requires { typename Left::Inner; }) {
            const typename Left::Inner& inner = _left.inner();
            return VariableComparison{
                kOp, inner.left().variable(), _right.number(),
                VariableComparison::Arithmetic{Left::Inner::kKind, inner.right().number()}};
        } else {
            return {};
        }
    }

    static constexpr OpKind kKind = kOp;
    const Left& left() const { return _left; }
    const Right& right() const { return _right; }

private:
    // The left operand is copied where the right one runs code, which could change a variable.
    using LeftValue = std::conditional_t<Right::kRuns, ZizoValue, const ZizoValue&>;

    ZizoValue doExct(Context& context) const override
    {
        const LeftValue left = _left.first(context);
        const ZizoValue& right = _right.get(context);
        if (left.isFloat() && right.isFloat()) [[likely]]
            return onNumbers(left.number(), right.number());
        return operate(kOp, left, right);
    }

    bool doIsTrue(Context& context) const override
    {
        const LeftValue left = _left.first(context);
        const ZizoValue& right = _right.get(context);
        if (left.isFloat() && right.isFloat()) [[likely]]
            return onNumbers(left.number(), right.number()) != 0;
        return operate(kOp, left, right).isTrue();
    }

    double onNumbers(double a, double b) const
    {
        // A divisor written in the score is made whole once.
        if constexpr (kOp == OpKind::kMod && std::is_same_v<Right, NumberOperand>)
            return _right.divisor().remainder(a);
        else
            return operateOnNumbers(kOp, a, b);
    }

    const Left _left;
    const Right _right;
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

    ZizoValue first(Context& context) const { return _inner.value(context); }
    const Inner& inner() const { return _inner; }

private:
    const ExpressionPtr _operand;
    const Inner& _inner;
};

template <OpKind kOp>
using VariableAndNumberOp = NodeOp<kOp, VariableOperand, NumberOperand>;

using MakeOp = ExpressionPtr (*)(ExpressionPtr, ExpressionPtr);

template <OpKind kOp, class Left, class Right>
ExpressionPtr newOp(ExpressionPtr left, ExpressionPtr right)
{
    return std::make_unique<NodeOp<kOp, Left, Right>>(std::move(left), std::move(right));
}

template <class Left, class Right, size_t... kOps>
constexpr std::array<MakeOp, sizeof...(kOps)> opMakers(std::index_sequence<kOps...>)
{
    return {&newOp<static_cast<OpKind>(kOps), Left, Right>...};
}

/// The operators of binary expressions and negation, which come first among the kinds.
constexpr size_t kOperators = static_cast<size_t>(OpKind::kGreaterEqual) + 1;

template <class Left, class Right>
ExpressionPtr makeOpReading(OpKind op, ExpressionPtr left, ExpressionPtr right)
{
    static constexpr auto kMakers = opMakers<Left, Right>(std::make_index_sequence<kOperators>());
    return kMakers.at(static_cast<size_t>(op))(std::move(left), std::move(right));
}

/// An operator whose left operand is arithmetic on a variable and a number, such as `i % 3`, and
/// whose right one is a number or a variable; otherwise null, and nothing is taken.
ExpressionPtr makeOpOnNested(OpKind op, ExpressionPtr& left, ExpressionPtr& right)
{
    const auto make = [&]<OpKind kInner>() -> ExpressionPtr {
        if (!dynamic_cast<const VariableAndNumberOp<kInner>*>(left.get()))
            return nullptr;
        using Left = NestedOperand<VariableAndNumberOp<kInner>>;
        if (right->constantNumber())
            return makeOpReading<Left, NumberOperand>(op, std::move(left), std::move(right));
        if (right->variable())
            return makeOpReading<Left, VariableOperand>(op, std::move(left), std::move(right));
        return nullptr;
    };
    ExpressionPtr fused;
    (void)((fused = make.template operator()<OpKind::kPlus>()) ||
           (fused = make.template operator()<OpKind::kMinus>()) ||
           (fused = make.template operator()<OpKind::kMul>()) ||
           (fused = make.template operator()<OpKind::kDiv>()) ||
           (fused = make.template operator()<OpKind::kMod>()));
    return fused;
}

/// `and` or `or`: a left operand of the decisive truth settles it, and the right one does not run.
template <bool kDecisive>
class NodeLogical final : public Node2Children {
    using Node2Children::Node2Children;

    ZizoValue doExct(Context& context) const override { return doIsTrue(context) ? 1.0 : 0.0; }

    bool doIsTrue(Context& context) const override
    {
        if (_left->isTrue(context) == kDecisive)
            return kDecisive;
        return _right->isTrue(context);
    }
};

class NodeNot final : public Expression {
public:
    explicit NodeNot(ExpressionPtr operand) : _operand(adopt(std::move(operand))) {}

private:
    ZizoValue doExct(Context& context) const override { return doIsTrue(context) ? 1.0 : 0.0; }

    bool doIsTrue(Context& context) const override { return !_operand->isTrue(context); }

    const ExpressionPtr _operand;
};

template <class Operand>
ExpressionPtr makeOpAssignReading(OpKind op, Name* variable, ExpressionPtr operand)
{
    const auto make = [&]<OpKind kOp>() -> ExpressionPtr {
        return std::make_unique<NodeOpAssign<kOp, Operand>>(variable, std::move(operand));
    };
    using enum OpKind;
    return withKind<kPlus, kMinus, kMul, kDiv, kPlusPlus, kMinusMinus>(
        op, make,
        [&]() -> ExpressionPtr { zizo_internal_error("operator %s cannot assign", opName(op)); });
}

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

ExpressionPtr makeAssignment(Name* variable, ExpressionPtr value)
{
    return std::make_unique<NodeAssign>(variable, std::move(value));
}

ExpressionPtr makeStore(ExpressionPtr member, ExpressionPtr value)
{
    return std::make_unique<NodeStore>(std::move(member), std::move(value));
}

ExpressionPtr makeOpAssign(OpKind op, Name* variable, ExpressionPtr operand)
{
    return byReading(operand, [&]<class Operand>() {
        return makeOpAssignReading<Operand>(op, variable, std::move(operand));
    });
}

ExpressionPtr makeOp(OpKind op, ExpressionPtr left, ExpressionPtr right)
{
    if (ExpressionPtr fused = makeOpOnNested(op, left, right))
        return fused;
    return byReading(left, [&]<class Left>() {
        return byReading(right, [&]<class Right>() {
            return makeOpReading<Left, Right>(op, std::move(left), std::move(right));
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
