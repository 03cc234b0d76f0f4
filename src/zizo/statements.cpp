#include "zizo/statements.h"

#include "zizo/expressions.h"

namespace vornic {
namespace {

/// `return` and its expression.
class NodeRet final : public Statement {
public:
    explicit NodeRet(ExpressionPtr expression) : _expression(adopt(std::move(expression))) {}

    /// Where `result` holds nothing to let go of, as it does unless the score has returned into
    /// it before, the value is made straight in it. No code that the expression runs can see it.
    bool exct(Context& context, ZizoValue& result) const override
    {
        if (!result.isVoid()) [[unlikely]] {
            result = _expression->exct(context);
            return true;
        }
        try {
            ::new (&result) ZizoValue(_expression->exct(context));
        } catch (...) {
            // A node may have made its value there and let go of it again as it gave up, which
            // leaves the bits of an object that is gone.
            ::new (&result) ZizoValue();
            throw;
        }
        return true;
    }

private:
    const ExpressionPtr _expression;
};

class NodeSeq : public Statement {
public:
    explicit NodeSeq(Statements statements) : _statements(adopt(std::move(statements))) {}

    bool exct(Context& context, ZizoValue& result) const override
    {
        for (const StatementPtr& statement : _statements)
            if (statement->exct(context, result))
                return true;
        return false;
    }

private:
    const Statements _statements;
};

class NodeBlock final : public NodeSeq {
    using NodeSeq::NodeSeq;

    bool exct(Context& context, ZizoValue& result) const override
    {
        const SymbolTable::Scope scope(context.symbols, SymbolTable::Scope::kBlock);
        return NodeSeq::exct(context, result);
    }
};

/// A condition, tested by running it.
class RunCondition {
public:
    explicit RunCondition(const Expression& condition) : _condition(condition) {}

    bool operator()(Context& context) const { return _condition.isTrue(context); }

private:
    const Expression& _condition;
};

/// A comparison of a variable, or of arithmetic on it, with a number, tested in place while the
/// variable holds a number, just as its nodes would test it; anything else is left to the nodes.
template <OpKind kOp, bool kArithmetic, OpKind kInner = OpKind::kPlus>
class CompareInPlace {
public:
    CompareInPlace(const Expression& condition, const VariableComparison& comparison)
        : _condition(condition), _variable(comparison.variable), _number(comparison.number),
          _arithmetic(comparison.arithmetic.value_or(VariableComparison::Arithmetic{})),
          _divisor(_arithmetic.number)
    {
    }

    /// No line is set: a variable that is not declared is refused on its own line, a divisor is
    /// whole, and what follows a condition is a statement, which sets its own line before it can
    /// give a message.
    bool operator()(Context& context) const
    {
        const ZizoValue& value = _variable.declared(context).value;
        // Running the nodes reads the variable again, which changes nothing.
        if (!value.isFloat()) [[unlikely]]
            return _condition.isTrue(context);
        double left = value.number();
        if constexpr (kArithmetic) {
            // A divisor written in the score is made whole once, as by the node.
            if constexpr (kInner == OpKind::kMod)
                left = _divisor.remainder(left);
            else
                left = operateOnNumbers(kInner, left, _arithmetic.number);
        }
        return operateOnNumbers(kOp, left, _number) != 0;
    }

private:
    const Expression& _condition;
    const VariableRead& _variable;  // that of the condition's node
    const double _number;
    const VariableComparison::Arithmetic _arithmetic;
    const WholeDivisor _divisor;
};

/// Calls `make.template operator()<Condition>(extra...)` with the way to test `condition`.
StatementPtr byTesting(const Expression& condition, auto&& make)
{
    using enum OpKind;
    const auto runCondition = [&] { return make.template operator()<RunCondition>(); };
    const std::optional<VariableComparison> comparison = condition.variableComparison();
    // A divisor without a whole part is refused by the nodes, on the divisor's line.
    if (!comparison || (comparison->arithmetic && comparison->arithmetic->op == kMod &&
                        WholeDivisor(comparison->arithmetic->number).whole() == 0))
        return runCondition();
    const auto compare = [&]<OpKind kOp>() -> StatementPtr {
        if (!comparison->arithmetic)
            return make.template operator()<CompareInPlace<kOp, false>>(*comparison);
        return withKind<kPlus, kMinus, kMul, kDiv, kMod>(
            comparison->arithmetic->op,
            [&]<OpKind kInner>() {
                return make.template operator()<CompareInPlace<kOp, true, kInner>>(*comparison);
            },
            runCondition);
    };
    return withKind<kEqual, kNotEqual, kLess, kGreater, kLessEqual, kGreaterEqual>(
        comparison->op, compare, runCondition);
}

/// A loop's step or an `else`, run as a statement; either may be missing.
class RunStep {
public:
    explicit RunStep(const Statement* step) : _step(step) {}

    bool operator()(Context& context, ZizoValue& result) const
    {
        return _step && _step->exct(context, result);
    }

private:
    const Statement* _step;
};

/// A step or an `else` that adds a number to a variable or takes one from it, done in place while
/// the variable holds a number, just as its node would do it; anything else is left to the node,
/// which reads the variable again, sets the lines, and warns. A number gives no message, and the
/// statement that comes next sets its own line, so the step sets none.
template <OpKind kOp>
class StepInPlace {
public:
    StepInPlace(const Statement& step, const VariableStep& what)
        : _step(step), _variable(what.variable), _number(what.number)
    {
    }

    bool operator()(Context& context, ZizoValue& result) const
    {
        ZizoValue& value = _variable.declared(context).value;
        if (!value.isFloat()) [[unlikely]]
            return _step.exct(context, result);
        value.setNumber(operateOnNumbers(kOp, value.number(), _number));
        return false;
    }

private:
    const Statement& _step;
    const VariableRead& _variable;  // that of the step's node
    const double _number;
};

/// Calls `make(step)` with the way to run `statement`, which may be null.
StatementPtr byStepping(const Statement* statement, auto&& make)
{
    const auto* expression = dynamic_cast<const Expression*>(statement);
    const std::optional<VariableStep> inPlace =
        expression ? expression->variableStep() : std::nullopt;
    if (inPlace && (inPlace->op == OpKind::kPlus || inPlace->op == OpKind::kPlusPlus))
        return make(StepInPlace<OpKind::kPlus>(*statement, *inPlace));
    if (inPlace && (inPlace->op == OpKind::kMinus || inPlace->op == OpKind::kMinusMinus))
        return make(StepInPlace<OpKind::kMinus>(*statement, *inPlace));
    return make(RunStep(statement));
}

template <class Condition, class Otherwise>
class NodeIf final : public Statement {
public:
    /// `test` and `otherwise` refer to `condition` and `elseBranch`, which keep their addresses.
    NodeIf(ExpressionPtr condition, StatementPtr then, StatementPtr elseBranch,
           const Condition& test, const Otherwise& otherwise)
        : _condition(adopt(std::move(condition))), _then(adopt(std::move(then))),
          _else(adopt(std::move(elseBranch))), _test(test), _otherwise(otherwise)
    {
    }

    bool exct(Context& context, ZizoValue& result) const override
    {
        if (_test(context))
            return _then->exct(context, result);
        return _otherwise(context, result);
    }

private:
    const ExpressionPtr _condition;
    const StatementPtr _then, _else;
    const Condition _test;
    const Otherwise _otherwise;
};

template <class Condition, class Step>
class NodeLoop final : public Statement {
public:
    /// `test` and `advance` refer to `condition` and `step`, which keep their addresses.
    NodeLoop(StatementPtr start, ExpressionPtr condition, StatementPtr step, StatementPtr body,
             const Condition& test, const Step& advance)
        : _condition(adopt(std::move(condition))), _start(adopt(std::move(start))),
          _step(adopt(std::move(step))), _body(adopt(std::move(body))), _test(test),
          _advance(advance)
    {
    }

    bool exct(Context& context, ZizoValue& result) const override
    {
        if (_start && _start->exct(context, result))
            return true;
        while (_test(context))
            if (_body->exct(context, result) || _advance(context, result))
                return true;
        return false;
    }

private:
    const ExpressionPtr _condition;
    const StatementPtr _start, _step, _body;
    const Condition _test;
    const Step _advance;
};

class NodeDecl final : public Statement {
public:
    NodeDecl(std::vector<Name*> names, ZizoDataType type) : _names(std::move(names)), _type(type)
    {
        useScope(kUsesScope);
    }

    bool exct(Context& context, ZizoValue&) const override
    {
        enter();
        for (Name* name : _names)
            if (Symbol* variable = declareVariable(context.symbols, *name))
                variable->value = ZizoValue(_type);
        return false;
    }

private:
    const std::vector<Name*> _names;
    const ZizoDataType _type;
};

class NodeStructDecl final : public Statement {
public:
    NodeStructDecl(std::vector<Name*> names, Name* structName, ExpressionPtr initializer)
        : _names(std::move(names)), _structName(*structName),
          _initializer(adopt(std::move(initializer)))
    {
        useScope(kUsesScope);
    }

    bool exct(Context& context, ZizoValue&) const override
    {
        enter();
        const StructType& type = _structName.lookupStructType();
        const ZizoValue initializer = _initializer ? _initializer->exct(context) : ZizoValue();
        for (Name* name : _names) {
            if (_initializer && context.symbols.isInCurrentScope(*name))
                zizo_die("cannot redefine struct variable '%s' with initializers", name->c_str());
            if (Symbol* variable = declareVariable(context.symbols, *name))
                variable->value = type.instantiate(initializer);
        }
        return false;
    }

private:
    const std::vector<Name*> _names;
    const Name& _structName;
    const ExpressionPtr _initializer;
};

class NodeFuncDef final : public Statement {
public:
    NodeFuncDef(Name* name, Ref<ZizoFunction> function)
        : _name(*name), _function(std::move(function))
    {
        useScope(kUsesScope);
    }

    bool exct(Context& context, ZizoValue&) const override
    {
        SymbolTable& symbols = context.symbols;
        const std::string written(nameFromMangledName(_name.text.view()));
        const char* const kind = written == _name.text.view() ? "function" : "method";
        if (!symbols.atGlobalScope())
            zizo_die("%ss may only be declared at global scope", kind);
        if (symbols.isInCurrentScope(_name))
            zizo_warn("%s %s() is already declared", kind, written.c_str());
        symbols.lookupOrAutodeclare(_name, false).value = _function;
        return false;
    }

private:
    Name& _name;
    const Ref<ZizoFunction> _function;
};

class NodeStructDef final : public NodeSeq {
public:
    NodeStructDef(Name* name, StructBody body)
        : NodeSeq(std::move(body.methods)), _name(*name), _members(std::move(body.members))
    {
        useScope(kUsesScope);
    }

    bool exct(Context& context, ZizoValue& result) const override
    {
        enter();
        if (!context.symbols.atGlobalScope())
            zizo_die("struct definitions only allowed in global scope for now");
        _name.installStructType().members = _members;
        return NodeSeq::exct(context, result);
    }

private:
    Name& _name;
    const std::vector<MemberInfo> _members;
};

}  // namespace

Symbol* declareVariable(SymbolTable& symbols, Name& name)
{
    if (symbols.isInCurrentScope(name)) {
        zizo_warn("variable '%s' redefined - using existing one", name.c_str());
        return nullptr;
    }
    if (scorePosition.callDepth == 0 && symbols.lookupSymbol(name))
        zizo_warn("variable '%s' also defined at enclosing scope", name.c_str());
    return &symbols.installSymbol(name, false);
}

StatementPtr makeEvaluation(ExpressionPtr expression)
{
    // The expression is its own statement, a level above itself.
    expression->addLevel();
    return expression;
}

StatementPtr makeRet(ExpressionPtr value)
{
    return std::make_unique<NodeRet>(std::move(value));
}

StatementPtr makeSeq(Statements statements)
{
    return std::make_unique<NodeSeq>(std::move(statements));
}

StatementPtr makeBlock(Statements statements, bool inFunction)
{
    int use = Node::kLeavesScope;
    for (const StatementPtr& statement : statements)
        use |= statement->scopeUse();
    if ((use & Node::kUsesScope) || ((use & Node::kAutodeclares) && inFunction))
        return std::make_unique<NodeBlock>(std::move(statements));
    // A scope that nothing adds to or asks about closes just as it was opened.
    if (statements.size() != 1)
        return std::make_unique<NodeSeq>(std::move(statements));
    statements.front()->addLevel();
    return std::move(statements.front());
}

StatementPtr makeIf(ExpressionPtr condition, StatementPtr then, StatementPtr otherwise)
{
    const Expression& tested = *condition;
    return byTesting(tested, [&]<class Condition>(const auto&... extra) -> StatementPtr {
        const Condition test(tested, extra...);
        return byStepping(otherwise.get(), [&]<class Otherwise>(const Otherwise& elseBranch) {
            return std::make_unique<NodeIf<Condition, Otherwise>>(
                std::move(condition), std::move(then), std::move(otherwise), test, elseBranch);
        });
    });
}

StatementPtr makeLoop(StatementPtr start, ExpressionPtr condition, StatementPtr step,
                      StatementPtr body)
{
    const Expression& tested = *condition;
    return byTesting(tested, [&]<class Condition>(const auto&... extra) -> StatementPtr {
        const Condition test(tested, extra...);
        return byStepping(step.get(), [&]<class Step>(const Step& advance) {
            return std::make_unique<NodeLoop<Condition, Step>>(
                std::move(start), std::move(condition), std::move(step), std::move(body), test,
                advance);
        });
    });
}

StatementPtr makeDecl(std::vector<Name*> names, ZizoDataType type)
{
    return std::make_unique<NodeDecl>(std::move(names), type);
}

StatementPtr makeStructDecl(std::vector<Name*> names, Name* structName, ExpressionPtr initializer)
{
    return std::make_unique<NodeStructDecl>(std::move(names), structName, std::move(initializer));
}

StatementPtr makeFuncDef(Name* name, Ref<ZizoFunction> function)
{
    return std::make_unique<NodeFuncDef>(name, std::move(function));
}

StatementPtr makeStructDef(Name* name, StructBody body)
{
    return std::make_unique<NodeStructDef>(name, std::move(body));
}

}  // namespace vornic
