#include "zizo/statements.h"

#include "zizo/operatorNodes.h"

#include <type_traits>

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

    /// The expression sets a line before it can give any message.
    bool entersFirst() const override { return true; }

    const Expression& expression() const { return *_expression; }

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

/// Whether a condition holds. An operator node that the statements below name is called by its
/// class, without a virtual call, and tests the condition just as its isTrue() would.
template <class Condition>
[[gnu::always_inline]] inline bool holds(const Condition& condition, Context& context)
{
    if constexpr (std::is_same_v<Condition, Expression>)
        return condition.isTrue(context);
    else
        return condition.test(context);
}

/// Runs a loop's step or an `else`, either of which may be missing; a compound assignment that the
/// statements below name is called by its class, and does just what running it would do.
template <class Step>
[[gnu::always_inline]] inline bool advance(const Step* step, Context& context, ZizoValue& result)
{
    if constexpr (std::is_same_v<Step, Statement>) {
        return step && step->exct(context, result);
    } else {
        step->assign(context);
        return false;
    }
}

using ComparisonOfVariable = NodeOp<VariableOperand, NumberOperand, kAnyComparison>;
template <OpKind kInner>
using ComparisonOfArithmetic =
    NodeOp<NestedOperand<VariableAndNumberOp<kInner>>, NumberOperand, kAnyComparison>;

/// Calls `make.template operator()<Condition>()` with the class by which to test `condition`: a
/// comparison of a variable, or of arithmetic on one, with a number, such as a counter against its
/// end or a remainder tested for a beat, by its own.
StatementPtr byTesting(const Expression& condition, auto&& make)
{
    using enum OpKind;
    StatementPtr made;
    const auto byComparison = [&]<class Comparison>() {
        if (!dynamic_cast<const Comparison*>(&condition))
            return false;
        made = make.template operator()<Comparison>();
        return true;
    };
    if (byComparison.template operator()<ComparisonOfVariable>() ||
        byComparison.template operator()<ComparisonOfArithmetic<kPlus>>() ||
        byComparison.template operator()<ComparisonOfArithmetic<kMinus>>() ||
        byComparison.template operator()<ComparisonOfArithmetic<kMul>>() ||
        byComparison.template operator()<ComparisonOfArithmetic<kDiv>>() ||
        byComparison.template operator()<ComparisonOfArithmetic<kMod>>())
        return made;
    return make.template operator()<Expression>();
}

/// Calls `make.template operator()<Step>()` with the class by which to run `step`, which may be
/// null: a counter stepped up or down by a number, such as `i += 1` or `i--`, by its own.
StatementPtr byStepping(const Statement* step, auto&& make)
{
    using Counter = NodeOpAssign<NumberOperand, OpKind::kPlus>;
    if (dynamic_cast<const Counter*>(step))
        return make.template operator()<Counter>();
    return make.template operator()<Statement>();
}

template <class Condition, class Otherwise>
class NodeIf final : public Statement {
public:
    /// `condition` and `elseBranch` are of the classes by which they are run.
    NodeIf(ExpressionPtr condition, StatementPtr then, StatementPtr elseBranch)
        : _condition(adopt(std::move(condition))), _then(adopt(std::move(then))),
          _else(adopt(std::move(elseBranch))), _test(static_cast<const Condition&>(*_condition)),
          _otherwise(static_cast<const Otherwise*>(_else.get()))
    {
    }

    bool exct(Context& context, ZizoValue& result) const override
    {
        if constexpr (std::is_same_v<Condition, Expression>) {
            return branch(_test.isTrue(context), context, result);
        } else {
            bool truth;
            if (!_test.truthOfNumbers(context, truth)) [[unlikely]]
                return exctAgain(context, result);
            return branch(truth, context, result);
        }
    }

private:
    [[gnu::always_inline]] bool branch(bool holds, Context& context, ZizoValue& result) const
    {
        if (holds)
            return _then->exct(context, result);
        return advance(_otherwise, context, result);
    }

    /// Where an operand of the condition holds no number, it is tested again as values, out of
    /// the way of numbers, so that the statement calls nothing but the branch that it takes.
    [[gnu::noinline]] bool exctAgain(Context& context, ZizoValue& result) const
    {
        return branch(_test.testAgain(context), context, result);
    }

    const ExpressionPtr _condition;
    const StatementPtr _then, _else;
    const Condition& _test;
    const Otherwise* const _otherwise;
};

template <class Condition, class Step>
class NodeLoop final : public Statement {
public:
    /// `condition` and `step` are of the classes by which they are run.
    NodeLoop(StatementPtr start, ExpressionPtr condition, StatementPtr step, StatementPtr body)
        : _condition(adopt(std::move(condition))), _start(adopt(std::move(start))),
          _step(adopt(std::move(step))), _body(adopt(std::move(body))),
          _test(static_cast<const Condition&>(*_condition)),
          _advance(static_cast<const Step*>(_step.get()))
    {
    }

    bool exct(Context& context, ZizoValue& result) const override
    {
        if (_start && _start->exct(context, result))
            return true;
        while (holds(_test, context))
            if (_body->exct(context, result) || advance(_advance, context, result))
                return true;
        return false;
    }

private:
    const ExpressionPtr _condition;
    const StatementPtr _start, _step, _body;
    const Condition& _test;
    const Step* const _advance;
};

class NodeDecl final : public Statement {
public:
    NodeDecl(std::vector<Name*> names, ZizoDataType type) : _names(std::move(names)), _type(type)
    {
        useScope(kUsesScope);
    }

    /// The declaration's line is entered only on the way to a warning.
    bool exct(Context& context, ZizoValue&) const override
    {
        for (Name* name : _names)
            if (Symbol* variable = declareVariable(context.symbols, *name, line()))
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
        enterLine(_afterInitializer);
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
    // The line that the initializer leaves, where the run may leave another, or else kNoLine.
    const int _afterInitializer = _initializer ? _initializer->lineLeft().toBeEntered() : kNoLine;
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

    /// Only the refusal enters the definition's line: at global scope no function runs, and
    /// messages name the scanner's line.
    bool exct(Context& context, ZizoValue& result) const override
    {
        if (!context.symbols.atGlobalScope()) {
            enter();
            zizo_die("struct definitions only allowed in global scope for now");
        }
        _name.installStructType().members = _members;
        return NodeSeq::exct(context, result);
    }

private:
    Name& _name;
    const std::vector<MemberInfo> _members;
};

}  // namespace

Symbol* declareVariable(SymbolTable& symbols, Name& name, int line)
{
    if (symbols.isInCurrentScope(name)) {
        Node::enterLine(line);
        zizo_warn("variable '%s' redefined - using existing one", name.c_str());
        return nullptr;
    }
    // Outside functions, whose messages name the scanner's line.
    if (!scorePosition.inFunction() && symbols.lookupSymbol(name))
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

const Expression* returnedAlone(const Statement& statement)
{
    const auto* ret = dynamic_cast<const NodeRet*>(&statement);
    return ret ? &ret->expression() : nullptr;
}

StatementPtr makeSeq(Statements statements)
{
    return std::make_unique<NodeSeq>(std::move(statements));
}

StatementPtr makeBlock(Statements statements, bool mayDeclare)
{
    int use = Node::kLeavesScope;
    for (const StatementPtr& statement : statements)
        use |= statement->scopeUse();
    if ((use & Node::kUsesScope) || ((use & Node::kAutodeclares) && mayDeclare))
        return std::make_unique<NodeBlock>(std::move(statements));
    // A scope that nothing adds to or asks about closes just as it was opened.
    if (statements.size() != 1)
        return std::make_unique<NodeSeq>(std::move(statements));
    statements.front()->addLevel();
    return std::move(statements.front());
}

StatementPtr makeIf(ExpressionPtr condition, StatementPtr then, StatementPtr otherwise)
{
    return byTesting(*condition, [&]<class Condition>() {
        return byStepping(otherwise.get(), [&]<class Otherwise>() -> StatementPtr {
            return std::make_unique<NodeIf<Condition, Otherwise>>(
                std::move(condition), std::move(then), std::move(otherwise));
        });
    });
}

StatementPtr makeLoop(StatementPtr start, ExpressionPtr condition, StatementPtr step,
                      StatementPtr body)
{
    return byTesting(*condition, [&]<class Condition>() {
        return byStepping(step.get(), [&]<class Step>() -> StatementPtr {
            return std::make_unique<NodeLoop<Condition, Step>>(
                std::move(start), std::move(condition), std::move(step), std::move(body));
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
