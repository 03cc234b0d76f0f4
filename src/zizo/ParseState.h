#pragma once

#include "zizo/statements.h"

#include <algorithm>
#include <unordered_set>

namespace vornic {

/// What the grammar's actions keep track of during one parse.
class ParseState {
public:
    explicit ParseState(Context& context) : _context(context) {}

    /// Brackets a construct whose inner statements must wait for it.
    void open() { ++_level; }
    void close() { --_level; }

    /// Opens the level of a `for`, whose first clause runs before anything else in it, once
    /// startDone() tells that the clause is complete.
    void openFor();
    void startDone();

    /// Brackets a block of statements. closeBlock() tells whether an assignment in the block may
    /// declare a local, and so needs the block's own scope: one in a function, of a name that no
    /// assignment at the top of the body has given a variable before the block.
    void openBlock();
    bool closeBlock();

    bool inFunction() const { return _inFunction; }

    /// Runs a complete statement of the main score and is done with it. An inner one is given back.
    StatementPtr go(StatementPtr statement);

    // What decides how the variables of a statement are found: the reads and changes of variables,
    // assignments (which declare a local where a function runs them) and declarations. Each gives
    // back what it was handed.
    ExpressionPtr bindLater(ExpressionPtr expression);
    ExpressionPtr assignment(Name* name, ExpressionPtr value);
    std::vector<Name*> declaring(std::vector<Name*> names);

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
    /// What the main score or a function does with names, as far as a statement has shown it.
    struct Names {
        std::vector<const Name*> parameters;
        std::unordered_set<const Name*> declared, assigned;
        // Of a function: the names that an assignment at the top of its body (or in the first
        // clause of a `for` there) has given a local or found a global for, which every later
        // statement of the body finds as it runs, and the level of that top.
        std::unordered_set<const Name*> settled;
        int top = 0;
        // The settled names by their cells, of which those before `readable` are settled by a
        // statement that is complete, so that a later read finds the cell filled.
        std::vector<const Name*> cells;
        size_t readable = 0;

        /// The cell of `name`, or -1.
        int cellOf(const Name& name) const
        {
            const auto cell = std::ranges::find(cells, &name);
            return cell == cells.end() ? -1 : static_cast<int>(cell - cells.begin());
        }
        /// A statement that settles names is complete: later reads find their cells filled.
        void settledAreFilled() { readable = cells.size(); }
        bool framed = false;           // the parameters are read from the function's frame
        Symbol* frame = nullptr;       // that frame, once the function is made
        Symbol** cellsMade = nullptr;  // and its cells
    };

    struct Read {
        VariableRead* variable;
        int function;   // where it is in _functions, or -1 in the main score
        int cell = -1;  // the cell of its name that it reads, or fills
        bool fills = false;
    };

    Names& current() { return names(_function); }
    Names& names(int function) { return function < 0 ? _main : _functions[function]; }

    /// Notes an assignment, and gives the cell that it fills, or -1.
    int assigning(const Name& name);

    /// The cell of a settled name that a read of it in the current statement finds filled, or -1.
    int readableCell(const Name& name);

    /// Where a read of `name` is bound: to a parameter's position in the frame, or else as below;
    /// a function's own local (kLocal) is bound to its cell where it has one.
    static constexpr int kGlobal = -1, kByName = -2, kLocal = -3;
    int placeOf(const Name& name, const Names& names) const;

    /// Binds each read of the statement that can only mean a global or a parameter, and each of a
    /// local with a cell, and forgets the statement.
    void bindReads();

    Context& _context;
    int _level = 0;
    int _forStart = -1;  // the level of the `for` whose first clause is being parsed
    bool _inFunction = false;
    Name* _currentStruct = nullptr;

    // Of the statement of the main score that is being parsed, and the functions in it.
    Names _main;
    std::vector<Names> _functions;
    int _function = -1;
    std::vector<Read> _reads;

    // The assignments so far in functions of names not settled, and their count where each open
    // block began.
    int _unsettled = 0;
    std::vector<int> _blocks;
};

}  // namespace vornic
