// The bases of the syntax tree. A node never holds a result: values are returned, so a function can
// run inside itself.
#pragma once

#include "zizo/SymbolTable.h"
#include "zizo/errors.h"
#include "zizo/operators.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <memory>

namespace vornic {

/// Everything that statements work on, and that carries over from one parse to the next.
struct Context {
    /// How many calls and list literals may be pending, which is what bounds recursion.
    static constexpr int kMaxPending = 15;

    SymbolTable symbols;
    Name& thisName = symbols.strsave("this");
    std::array<std::vector<ZizoValue>, kMaxPending> listStack;  // their items so far
    /// The arguments of the calls into the engine among those pending, each on the call's own
    /// level. A score calls the engine once for every note, so they are kept for the next calls
    /// rather than freed.
    std::array<std::vector<Arg>, kMaxPending> engineArguments;
    int pending = 0;
};

class Node {
public:
    /// Nodes run and are destroyed recursively, so a taller tree is a score error.
    static constexpr int kMaxHeight = 1000;

    /// What running a node, its children included, may do to the innermost scope.
    enum ScopeUse : unsigned char {
        kLeavesScope = 0,
        kAutodeclares = 1,  // an assignment, which declares a local when a function runs it
        kUsesScope = 2,     // a declaration or definition, which adds to the scope or asks about it
    };

    /// A line that no node has, for a line not given.
    static constexpr int kNoLine = -1;

    /// Enters `line` where messages read it, unless it is kNoLine.
    static void enterLine(int line)
    {
        if (line != kNoLine)
            scorePosition.executedLine = line;
    }

    virtual ~Node() = default;
    int height() const { return _height; }
    int line() const { return _line; }
    int scopeUse() const { return _scopeUse; }

    /// Counts the level of a parent that is left out of the tree, as the parent would have.
    void addLevel()
    {
        if (++_height > kMaxHeight)
            zizo_die("expression is too long or too deeply nested");
    }

protected:
    Node() = default;
    /// A node whose messages name the line of another node in place of where it ends.
    explicit Node(int line) : _line(line) {}

    /// A node passes each of its children through here in its constructor.
    template <class Child>
    std::unique_ptr<Child> adopt(std::unique_ptr<Child> child)
    {
        if (child) {
            _height = std::max(_height, child->height() + 1);
            _scopeUse |= child->scopeUse();
        }
        if (_height > kMaxHeight)
            zizo_die("expression is too long or too deeply nested");
        return child;
    }

    template <class Child>
    std::vector<Child> adopt(std::vector<Child> children)
    {
        for (Child& child : children)
            child = adopt(std::move(child));
        return children;
    }

    void enter() const { scorePosition.executedLine = _line; }
    void useScope(ScopeUse use) { _scopeUse |= use; }

private:
    const int _line = scorePosition.scannedLine;
    int _height = 1;
    unsigned char _scopeUse = kLeavesScope;
};

class VariableRead;

class Statement : public Node {
public:
    using Node::Node;

    /// True when a `return` was met, which has left its value in `result`.
    virtual bool exct(Context& context, ZizoValue& result) const = 0;

    /// Whether running the statement sets a line of its own before it can give any message, so
    /// that the line set before it is never read.
    virtual bool entersFirst() const { return false; }
};

/// The line that a message after an expression names, as the tree tells it (see lineLeft()).
struct LineLeft {
    /// The line, or kRunLine where the run decides it, and leaves it where messages read it.
    int line;
    /// Whether the line may not be where messages read it, as a number or a name read as a value
    /// leaves its own without entering it, and the body of a script function that the expression
    /// calls last leaves another: a message after the expression enters `line` first.
    bool toEnter;

    static constexpr int kRunLine = 0;  // no line of a score is 0

    /// The line that a message after the expression enters, or else kNoLine.
    int toBeEntered() const { return toEnter ? line : Node::kNoLine; }
};

/// An expression is also the statement that runs it for its effect and drops its value.
///
/// Running an expression, by exct(), isTrue(), run() or locate(), sets a line before it can give
/// any message: a node enters its own line where a message of its own, or the line that it
/// leaves, needs it, and otherwise leaves the line to the children and the operands that it reads
/// first. So a parent that runs a child before it can give a message of its own needs to set no
/// line of its own first. A node that gives no message, as a number does, enters no line, and a
/// call of a script function leaves the line that its caller had before the body ran, which the
/// call does not enter again: the tree tells the line that each leaves (lineLeft()), and a parent
/// that may give a message after such a child enters it on the way to the message.
class Expression : public Statement {
public:
    using Statement::Statement;

    /// The line that a message just after running the expression names: a number, a list without
    /// items, a name read as a value and an assignment in a function leave their own, and most
    /// other nodes what their last child leaves.
    virtual LineLeft lineLeft() const { return {line(), false}; }

    ZizoValue exct(Context& context) const { return doExct(context); }

    /// A node that is often a statement overrides this too, to spare the second virtual call.
    bool exct(Context& context, ZizoValue&) const override
    {
        run(context);
        return false;
    }

    /// The truth of the value, for a condition.
    bool isTrue(Context& context) const { return doIsTrue(context); }

    /// Executes the expression for its effect alone.
    void run(Context& context) const { doRun(context); }

    /// The variable or member that the expression names, or null if it names none.
    virtual const Name* name() const { return nullptr; }

    // What a node may read in place of running this child: a number written in the score, or a
    // plain variable.
    virtual const double* constantNumber() const { return nullptr; }
    virtual const VariableRead* variable() const { return nullptr; }

    /// The variables that the node itself reads or changes, to be bound once its statement is
    /// complete; none for most.
    using ReadsToBind = std::array<VariableRead*, 2>;
    virtual ReadsToBind variablesToBind() { return {}; }
    const char* nameOr(const char* otherwise) const { return name() ? name()->c_str() : otherwise; }

    /// Executes the expression for the sake of its symbol, and gives `holder` the struct in which
    /// it was looked up, if any. Where there is no symbol, `holder` gets the value instead.
    virtual Symbol* locate(Context& context, ZizoValue& holder) const
    {
        holder = exct(context);
        return nullptr;
    }

private:
    virtual ZizoValue doExct(Context& context) const = 0;

    // Nodes that can skip making the value override these. They are defined out of line, so that
    // a caller does not inline them on the guess that they are the ones that run.
    virtual bool doIsTrue(Context& context) const;
    virtual void doRun(Context& context) const;
};

using ExpressionPtr = std::unique_ptr<Expression>;
using Expressions = std::vector<ExpressionPtr>;
using StatementPtr = std::unique_ptr<Statement>;
using Statements = std::vector<StatementPtr>;

/// A script function or method. It owns its body, and so outlives the parse that defined it.
struct ZizoFunction final : RefCounted {
    struct Parameter : MemberInfo {
        int line = scorePosition.scannedLine;
    };

    /// `framed` tells that the body reads its parameters from the frame, as framable() allows,
    /// `scoped` that it needs a scope of its own, as it finds a name by a look-up or adds to it,
    /// and `keepsNumbers` that its parameters are numbers which the body never assigns to, and
    /// that it needs no scope;
    /// `returned` is the expression of a body that is a `return` alone, or else null;
    /// `locals` the number of cells for the locals of a framed body (see cells()).
    ZizoFunction(std::vector<Parameter> declared, StatementPtr statements, bool framed, bool scoped,
                 bool keepsNumbers, const Expression* returned, int locals)
        : parameters(std::move(declared)), body(std::move(statements)), returned(returned),
          scoped(scoped), frameCount(framed ? static_cast<int>(parameters.size()) : -1),
          numbersCount(keepsNumbers ? frameCount : -1), cellCount(locals),
          bodyHeight(body->height()),
          boundLine(parameters.empty() ? kNoLine : parameters.back().line),
          framedLine(body->entersFirst()  ? kNoLine
                     : parameters.empty() ? kCallersLine
                                          : boundLine)
    {
        assert(framed || cellCount == 0);
        if (frameCount > 0) {
            _frame = std::make_unique<Symbol[]>(parameters.size());
            for (size_t i = 0; i < parameters.size(); ++i)
                _frame[i].name = parameters[i].name;
            _kept = std::make_unique<ZizoValue[]>((Context::kMaxPending - 1) * parameters.size());
        }
        if (cellCount > 0) {
            _cells = std::make_unique<Symbol*[]>(cellCount);
            std::fill_n(_cells.get(), cellCount, &unfilled());
            _keptCells = std::make_unique<Symbol*[]>((Context::kMaxPending - 1) * cellCount);
        }
    }

    const std::vector<Parameter> parameters;
    const StatementPtr body;
    /// What a body that is a `return` alone returns, which a call runs in place of the body: the
    /// value is made where the call gives it, and the `return` has nothing else to do.
    const Expression* const returned;

    const bool scoped;
    const int frameCount;  // the number of parameters where they are framed, or else -1
    /// The frame count of a function that keeps numbers, or else -1: a frame of a call that binds
    /// numbers of the parameters' types holds only numbers at its end, and so has nothing to let go
    /// of. A call of as many plain variables finds so with one comparison.
    const int numbersCount;
    const int cellCount;   // the cells of the body's own locals, none but in a framed function
    const int bodyHeight;  // the body's, which a call counts while it runs

    /// The line that binding the arguments leaves, that of the last parameter, or else kNoLine.
    static constexpr int kNoLine = Node::kNoLine;
    const int boundLine;
    /// The line that a call sets before the body runs, once the arguments are bound: none where
    /// the body sets its own before any message can name one, and the caller's, which the call
    /// gives, where no parameter has one.
    static constexpr int kCallersLine = -2;
    const int framedLine;

    /// The parameters are kept in the function's frame, where the body finds them without their
    /// names: none of them names a struct type, none is called `this`, no two share a name, and
    /// the body declares none of them again, so that binding arguments of the declared types can
    /// fail in no way and nothing in the body asks for a parameter by its name.
    bool framed() const { return frameCount >= 0; }

    /// Whether parameters that the body does not declare again could be framed.
    static bool framable(const std::vector<Parameter>& parameters)
    {
        for (auto it = parameters.begin(); it != parameters.end(); ++it) {
            if (it->structName || it->name->text.view() == "this")
                return false;
            if (std::any_of(parameters.begin(), it,
                            [&](const Parameter& earlier) { return earlier.name == it->name; }))
                return false;
        }
        return true;
    }

    /// The frame of a framed function, null where it has no parameters: the symbols of its
    /// parameters, to which the body's reads of them are bound, for the activation that holds it.
    /// A frame that no activation holds has nothing to let go of.
    Symbol* frame() const { return _frame.get(); }

    /// The cells of a framed function's own locals, null where it has none. Each is filled by an
    /// assignment at the top of the body, which runs before any later statement: a name that it
    /// finds no variable for is declared a local, and one that a global has then means the global
    /// for the rest of the call, so what a cell holds is fixed for each activation, not when the
    /// tree is built. The body's later reads of the name are bound to the cell. The locals stay
    /// where the scope keeps them, so a read by name finds the same variable.
    /// Until the first activation fills it, a cell holds a symbol of no variable, which no read
    /// bound to it can meet, so that a cell is never null.
    Symbol** cells() const { return _cells.get(); }

    /// Whether an activation takes the frame, as it does where there are parameters or cells.
    bool hasFrame() const { return frameCount > 0 || cellCount > 0; }

    /// Whether an activation holds the frame, which then holds its parameters.
    bool frameHeld() const { return _holders > 0; }

    /// Takes the frame for a new activation, which writes its arguments and fills its cells there:
    /// the values and the cells of the activation that held it are kept aside until it is given
    /// back. Every activation is one of the calls pending, so no more than kMaxPending hold it at
    /// once.
    void holdFrame() const
    {
        assert(_holders < Context::kMaxPending);
        if (_holders++ > 0) [[unlikely]] {
            for (int i = 0; i < frameCount; ++i)
                keptFor(_holders - 1)[i] = std::move(_frame[i].value);
            for (int i = 0; i < cellCount; ++i)
                cellsKeptFor(_holders - 1)[i] = _cells[i];
        }
    }

    /// Gives the frame back, after the activation has let go of its values there, to the
    /// activation that held it before, with its values and its cells.
    void releaseFrame() const
    {
        if (--_holders > 0) [[unlikely]] {
            for (int i = 0; i < frameCount; ++i)
                _frame[i].value = std::move(keptFor(_holders)[i]);
            for (int i = 0; i < cellCount; ++i)
                _cells[i] = cellsKeptFor(_holders)[i];
        }
    }

    /// What holdFrame() does for an activation that has found the frame free, which has nothing
    /// to keep aside.
    void holdFreeFrame() const
    {
        assert(_holders == 0);
        ++_holders;
    }

    /// What releaseFrame() does for an activation that found the frame free, which has nothing
    /// to give back, as every activation within it has given back its own.
    void releaseFreeFrame() const { --_holders; }

    // A running call keeps the body alive without a counted reference: the function is freed
    // when the last reference and the last call are gone, whichever goes later.
    void start() const { ++_running; }
    void stop() const
    {
        if (--_running == 0 && _orphaned) [[unlikely]]
            disposeOrphaned();
    }

private:
    /// What a cell holds before an activation fills it: a symbol without a name.
    static Symbol& unfilled()
    {
        static Symbol none;
        return none;
    }

    /// Frees a function that lost its last reference while it ran, once no reference is left;
    /// out of line, as a call seldom ends so.
    [[gnu::noinline, gnu::cold]] void disposeOrphaned() const
    {
        if (references() == 0)
            RefCounted::dispose();
    }

    void dispose() const override
    {
        if (_running > 0)
            _orphaned = true;
        else
            RefCounted::dispose();
    }

    /// The values that the activation which held the frame after `holders` others had there.
    ZizoValue* keptFor(int holders) const { return &_kept[(holders - 1) * frameCount]; }
    Symbol** cellsKeptFor(int holders) const { return &_keptCells[(holders - 1) * cellCount]; }

    mutable int _running = 0;
    mutable bool _orphaned = false;
    mutable int _holders = 0;          // the activations that hold the frame, the outer ones aside
    std::unique_ptr<Symbol[]> _frame;  // of a framed function with parameters
    std::unique_ptr<ZizoValue[]> _kept;     // for the activations that hold the frame, but the last
    std::unique_ptr<Symbol*[]> _cells;      // of a framed function with locals
    std::unique_ptr<Symbol*[]> _keptCells;  // as _kept
};

}  // namespace vornic
