#pragma once

#include "zizo/statements.h"

namespace vornic {

/// What the grammar's actions keep track of during one parse.
class ParseState {
public:
    explicit ParseState(Context& context) : _context(context) {}

    /// Brackets a construct whose inner statements must wait for it.
    void open() { ++_level; }
    void close() { --_level; }

    bool inFunction() const { return _inFunction; }

    /// Runs a complete statement of the main score and is done with it. An inner one is given back.
    StatementPtr go(StatementPtr statement);

    /// Notes the header of a function or method, and returns the name that it is to be kept under.
    Name* beginFunction(Name* name);
    Name* beginMethod(Name* name);
    StatementPtr endFunction(Name* name, std::vector<ZizoFunction::Parameter> parameters,
                             Statements body);
    StatementPtr returnStatement(ExpressionPtr value) const;

    /// Notes `struct name`, which begins a definition unless it is the type of a member.
    Name* noteStruct(Name* name);
    StatementPtr endStruct(Name* name, StructBody body);

private:
    Context& _context;
    int _level = 0;
    bool _inFunction = false;
    Name* _currentStruct = nullptr;
};

}  // namespace vornic
