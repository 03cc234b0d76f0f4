#include "zizo/ParseState.h"

#include "zizo/expressions.h"

#include <algorithm>

namespace vornic {

StatementPtr ParseState::go(StatementPtr statement)
{
    // A statement at the top of a function's body is complete: the cells that its assignments
    // fill are filled for every later one.
    if (_function >= 0 && _level == current().top)
        current().settledAreFilled();
    if (_level > 0)
        return statement;
    bindReads();
    ZizoValue unused;
    statement->exct(_context, unused);
    return nullptr;
}

ExpressionPtr ParseState::bindLater(ExpressionPtr expression)
{
    for (VariableRead* variable : expression->variablesToBind())
        if (variable)
            _reads.push_back({variable, _function, readableCell(variable->name())});
    return expression;
}

ExpressionPtr ParseState::assignment(Name* name, ExpressionPtr value)
{
    const int cell = assigning(*name);
    ExpressionPtr node = bindLater(makeAssignment(name, std::move(value), inFunction()));
    if (cell >= 0)
        _reads.back() = {_reads.back().variable, _function, cell, true};
    return node;
}

int ParseState::assigning(const Name& name)
{
    if (_function < 0)  // outside functions an assignment declares a global
        return -1;
    Names& names = _functions[_function];
    names.assigned.insert(&name);
    // An assignment at the top of the body runs before any later statement, which then finds the
    // variable, a local of the body's scope or a global; no expression holds a block. The right
    // operand of `&&` or `||`, which may not run, lies a level deeper. So does the first clause of
    // a `for`, which runs first all the same.
    if (_level != names.top && (_level != names.top + 1 || _forStart != _level)) {
        if (!names.settled.contains(&name))
            ++_unsettled;
        return -1;
    }
    names.settled.insert(&name);
    // Only an assignment in the statement that settles the name fills its cell.
    const int cell = names.cellOf(name);
    if (cell < 0) {
        names.cells.push_back(&name);
        return static_cast<int>(names.cells.size() - 1);
    }
    return static_cast<size_t>(cell) < names.readable ? -1 : cell;
}

int ParseState::readableCell(const Name& name)
{
    if (_function < 0)
        return -1;
    const Names& names = current();
    const int cell = names.cellOf(name);
    return cell >= 0 && static_cast<size_t>(cell) < names.readable ? cell : -1;
}

void ParseState::openFor()
{
    open();
    _forStart = _level;
}

void ParseState::startDone()
{
    // The first clause of a `for` at the top of a function's body runs before the rest of it.
    if (_function >= 0 && _forStart == current().top + 1)
        current().settledAreFilled();
    _forStart = -1;
}

void ParseState::openBlock()
{
    open();
    _blocks.push_back(_unsettled);
}

bool ParseState::closeBlock()
{
    close();
    const bool mayDeclare = _unsettled != _blocks.back();
    _blocks.pop_back();
    return mayDeclare;
}

std::vector<Name*> ParseState::declaring(std::vector<Name*> names)
{
    current().declared.insert(names.begin(), names.end());
    return names;
}

// Outside functions only a declaration makes a local, and an assignment declares a global. A
// function's locals are its parameters, its `this`, what it declares and what it assigns to
// where no global has the name; the locals of its callers are hidden from it. Any other name
// means a global, declared or not yet, whichever way the statement runs.
int ParseState::placeOf(const Name& name, const Names& names) const
{
    const auto parameter = std::ranges::find(names.parameters, &name);
    if (parameter != names.parameters.end())
        return names.framed ? static_cast<int>(parameter - names.parameters.begin()) : kByName;
    if (&name == &_context.thisName || names.declared.contains(&name))
        return kByName;
    return names.assigned.contains(&name) ? kLocal : kGlobal;
}

void ParseState::bindReads()
{
    for (const auto [variable, function, cell, fills] : _reads) {
        const Names& where = names(function);
        const int place = placeOf(variable->name(), where);
        if (place == kGlobal) {
            variable->bindToGlobal();
        } else if (place == kLocal) {
            if (cell >= 0 && where.cellsMade) {
                if (fills)
                    variable->fillCell(where.cellsMade[cell]);
                else
                    variable->bindToCell(where.cellsMade[cell]);
            }
        } else if (place != kByName) {
            variable->bindToFrame(where.frame[place]);
        }
    }
    _reads.clear();
    _main = {};
    _functions.clear();
}

Name* ParseState::beginFunction(Name* name)
{
    if (std::exchange(_inFunction, true))
        zizo_die("nested function decls not allowed");
    open();
    _function = static_cast<int>(_functions.size());
    _functions.emplace_back().top = _level;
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
    Names& names = _functions[_function];
    for (const ZizoFunction::Parameter& parameter : parameters)
        names.parameters.push_back(parameter.name);
    // A parameter that the body declares again is found by its name, as is every parameter of
    // such a function: which of the two a read means is known only as the body runs.
    names.framed = ZizoFunction::framable(parameters) &&
                   std::ranges::none_of(parameters, [&](const ZizoFunction::Parameter& parameter) {
                       return names.declared.contains(parameter.name);
                   });
    const bool framed = names.framed;
    // A local is looked up or declared by name where its cell is filled, as where it has none.
    const bool byName = std::ranges::any_of(_reads, [&](const Read& read) {
        const int place = placeOf(read.variable->name(), names);
        return read.function == _function && (place == kByName || place == kLocal);
    });
    _function = -1;
    // A body of one statement needs no sequence around it, but still counts its level.
    StatementPtr statements;
    if (body.size() == 1) {
        statements = std::move(body.front());
        statements->addLevel();
    } else {
        statements = makeSeq(std::move(body));
    }
    // A body that finds nothing by its name and adds nothing to a scope needs none of its own.
    const bool scoped = !framed || byName || statements->scopeUse() != Node::kLeavesScope;
    // A compound assignment gives a number a number alone, so only an assignment can change what
    // a parameter of a number holds. A call of a body that needs a scope empties its frame anyway.
    const bool keepsNumbers =
        framed && !scoped &&
        std::ranges::all_of(parameters, [&](const ZizoFunction::Parameter& parameter) {
            return parameter.type == ZizoFloatType && !names.assigned.contains(parameter.name);
        });
    const Expression* const returned = returnedAlone(*statements);
    // Only a framed function's cells are kept, with its parameters.
    const int cells = framed ? static_cast<int>(names.cells.size()) : 0;
    auto function = makeRef<ZizoFunction>(std::move(parameters), std::move(statements), framed,
                                          scoped, keepsNumbers, returned, cells);
    names.frame = function->frame();
    names.cellsMade = function->cells();
    return makeFuncDef(name, std::move(function));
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
