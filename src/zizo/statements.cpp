#include "zizo/statements.h"

#include "zizo/expressions.h"

namespace vornic {
namespace {

/// `return` and its expression.
class NodeRet final : public Statement {
public:
    explicit NodeRet(ExpressionPtr expression) : _expression(adopt(std::move(expression))) {}

    bool exct(Context& context, ZizoValue& result) const override
    {
        result = _expression->exct(context);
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

class NodeIf final : public Statement {
public:
    NodeIf(ExpressionPtr condition, StatementPtr then, StatementPtr otherwise)
        : _condition(adopt(std::move(condition))), _then(adopt(std::move(then))),
          _otherwise(adopt(std::move(otherwise)))
    {
    }

    bool exct(Context& context, ZizoValue& result) const override
    {
        if (_condition->isTrue(context))
            return _then->exct(context, result);
        return _otherwise && _otherwise->exct(context, result);
    }

private:
    const ExpressionPtr _condition;
    const StatementPtr _then, _otherwise;
};

/// A loop's condition, tested by running it.
class RunCondition {
public:
    explicit RunCondition(const Expression& condition) : _condition(condition) {}

    bool operator()(Context& context) const { return _condition.isTrue(context); }

private:
    const Expression& _condition;
};

/// A comparison of a variable with a number, tested in place while the variable holds a number,
/// just as its node would test it; anything else is left to the node.
template <OpKind kOp>
class CompareInPlace {
public:
    CompareInPlace(const Expression& condition, const VariableComparison& comparison)
        : _condition(condition), _variable(comparison.variable, comparison.variableLine),
          _number(comparison.number), _line(condition.line()), _numberLine(comparison.numberLine)
    {
    }

    bool operator()(Context& context) const
    {
        scorePosition.executedLine = _line;
        const ZizoValue& value = _variable.symbol(context).value;
        scorePosition.executedLine = _numberLine;
        if (value.isFloat()) [[likely]]
            return operateOnNumbers(kOp, value.number(), _number) != 0;
        // Running the node reads the variable again, which changes nothing.
        return _condition.isTrue(context);
    }

private:
    const Expression& _condition;
    const VariableRead _variable;
    const double _number;
    const int _line, _numberLine;
};

template <class Condition>
class NodeLoop final : public Statement {
public:
    template <class... Comparison>
    NodeLoop(StatementPtr start, ExpressionPtr condition, StatementPtr step, StatementPtr body,
             const Comparison&... comparison)
        : _condition(adopt(std::move(condition))), _start(adopt(std::move(start))),
          _step(adopt(std::move(step))), _body(adopt(std::move(body))),
          _test(*_condition, comparison...)
    {
    }

    bool exct(Context& context, ZizoValue& result) const override
    {
        if (_start && _start->exct(context, result))
            return true;
        while (_test(context))
            if (_body->exct(context, result) || (_step && _step->exct(context, result)))
                return true;
        return false;
    }

private:
    const ExpressionPtr _condition;
    const StatementPtr _start, _step, _body;
    const Condition _test;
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
    return std::make_unique<NodeIf>(std::move(condition), std::move(then), std::move(otherwise));
}

StatementPtr makeLoop(StatementPtr start, ExpressionPtr condition, StatementPtr step,
                      StatementPtr body)
{
    const std::optional<VariableComparison> comparison = condition->variableComparison();
    const auto make = [&]<class Condition>(const auto&... extra) -> StatementPtr {
        return std::make_unique<NodeLoop<Condition>>(std::move(start), std::move(condition),
                                                     std::move(step), std::move(body), extra...);
    };
    if (!comparison)
        return make.template operator()<RunCondition>();
    switch (comparison->op) {
    case OpKind::kEqual:
        return make.template operator()<CompareInPlace<OpKind::kEqual>>(*comparison);
    case OpKind::kNotEqual:
        return make.template operator()<CompareInPlace<OpKind::kNotEqual>>(*comparison);
    case OpKind::kLess:
        return make.template operator()<CompareInPlace<OpKind::kLess>>(*comparison);
    case OpKind::kGreater:
        return make.template operator()<CompareInPlace<OpKind::kGreater>>(*comparison);
    case OpKind::kLessEqual:
        return make.template operator()<CompareInPlace<OpKind::kLessEqual>>(*comparison);
    case OpKind::kGreaterEqual:
        return make.template operator()<CompareInPlace<OpKind::kGreaterEqual>>(*comparison);
    default:
        return make.template operator()<RunCondition>();
    }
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
