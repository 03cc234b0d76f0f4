#include "zizo/ParseState.h"

namespace vornic {

StatementPtr ParseState::go(StatementPtr statement)
{
    if (_level > 0)
        return statement;
    ZizoValue unused;
    statement->exct(_context, unused);
    return nullptr;
}

Name* ParseState::beginFunction(Name* name)
{
    if (std::exchange(_inFunction, true))
        zizo_die("nested function decls not allowed");
    open();
    return name;
}

Name* ParseState::beginMethod(Name* name)
{
    beginFunction(name);
    return &_context.symbols.methodNameFromStructAndFunction(*name, *_currentStruct);
}

StatementPtr ParseState::endFunction(Name* name, std::vector<ZizoFunction::Parameter> parameters,
                                     Statements body)
{
    close();
    _inFunction = false;
    // A body of one statement needs no sequence around it, but still counts its level.
    StatementPtr statements;
    if (body.size() == 1) {
        statements = std::move(body.front());
        statements->addLevel();
    } else {
        statements = makeSeq(std::move(body));
    }
    return makeFuncDef(name, makeRef<ZizoFunction>(std::move(parameters), std::move(statements)));
}

StatementPtr ParseState::returnStatement(ExpressionPtr value) const
{
    if (!_inFunction)
        zizo_die("return statements not allowed in main score");
    return makeRet(std::move(value));
}

Name* ParseState::noteStruct(Name* name)
{
    if (!_currentStruct && !_inFunction)
        _currentStruct = name;
    return name;
}

StatementPtr ParseState::endStruct(Name* name, StructBody body)
{
    if (!_inFunction)  // a definition inside a method must not end the one around it
        _currentStruct = nullptr;
    return makeStructDef(name, std::move(body));
}

}  // namespace vornic
