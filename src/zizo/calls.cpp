#include "zizo/calls.h"

#include "base/Option.h"
#include "zizo/ValuePrinter.h"
#include "zizo/builtins.h"
#include "zizo/engineCalls.h"
#include "zizo/expressions.h"
#include "zizo/statements.h"

namespace vornic {
namespace {

[[noreturn]] void stackOverflow()
{
    zizo_die("stack overflow: too many nested function calls");
}

/// Refuses a call or a list where the calls pending are as many as may be, naming `line`, unless
/// it is kNoLine, as the line that messages read is the one to name already.
[[noreturn, gnu::cold, gnu::noinline]] void refusePendingAt(int line)
{
    Node::enterLine(line);
    stackOverflow();
}

/// Holds one level of the list stack. The levels keep their storage, so a call allocates nothing.
class ListLevel {
public:
    /// Where the stack is full, the refusal names `line`, unless it is kNoLine, as the line that
    /// messages read is the one to name already.
    ListLevel(Context& context, int line) : _context(context), _values(push(context, line)) {}
    ListLevel(const ListLevel&) = delete;
    ListLevel& operator=(const ListLevel&) = delete;

    ~ListLevel()
    {
        _values.clear();
        --_context.pending;
    }

    /// The values of the items, which are expressions or arguments.
    template <class Item>
    std::span<ZizoValue> fill(const std::vector<Item>& items)
    {
        if (_values.size() + items.size() <= kMaxArguments) [[likely]] {
            for (const Item& item : items)  // all of them fit
                add(item);
            return _values;
        }
        for (size_t i = 0; i < items.size(); ++i) {
            if (_values.size() == kMaxArguments) {  // after the item before, which is there
                Node::enterLine(lineLeft(items[i - 1]).toBeEntered());
                zizo_die("exceeded maximum number of items for a list");
            }
            add(items[i]);
        }
        return _values;
    }

    /// The level's storage, for values that were gathered elsewhere.
    std::vector<ZizoValue>& values() { return _values; }

    /// The level's array for the arguments of a call into the engine made with its values.
    std::vector<Arg>& engineArguments() { return _context.engineArguments[_level]; }

private:
    void add(const ExpressionPtr& item) { _values.push_back(item->exct(_context)); }
    void add(const class Argument& argument);
    static LineLeft lineLeft(const ExpressionPtr& item) { return item->lineLeft(); }
    static LineLeft lineLeft(const class Argument& argument);

    static std::vector<ZizoValue>& push(Context& context, int line)
    {
        if (context.pending == Context::kMaxPending)
            refusePendingAt(line);
        return context.listStack[context.pending++];
    }

    Context& _context;
    const int _level = _context.pending;  // the one that push() counts
    std::vector<ZizoValue>& _values;
};

/// Counts a call that gathers no list among those pending, just as a level of the list stack
/// would, and so gives the same limit at the same point.
class PendingCall {
public:
    /// Counts the call, or calls `refuse`, which does not return, where the calls pending are as
    /// many as may be.
    template <class Refuse>
    [[gnu::always_inline]] PendingCall(Context& context, Refuse&& refuse) : _context(context)
    {
        if (context.pending == Context::kMaxPending) [[unlikely]]
            refuse();
        ++context.pending;
    }
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;

    // Inlined on the way out of an error too, so that the call needs no copy of it in memory.
    [[gnu::always_inline]] ~PendingCall() { --_context.pending; }

private:
    Context& _context;
};

/// The arguments of a call into the engine that wait for the rest to be computed. They are kept on
/// the call's own level of the list stack, which the call counts as PendingCall does, and which is
/// looked at only once one waits: the usual call has none.
class WaitingArguments {
public:
    /// `refuse` is as PendingCall's.
    template <class Refuse>
    WaitingArguments(Context& context, Refuse&& refuse)
        : _context(context), _pending(context, refuse)
    {
    }
    WaitingArguments(const WaitingArguments&) = delete;
    WaitingArguments& operator=(const WaitingArguments&) = delete;

    ~WaitingArguments()
    {
        if (_values)
            _values->clear();
    }

    bool none() const { return !_values; }

    /// The level's array for the engine's arguments, for the call whose arguments wait here.
    std::vector<Arg>& engineArguments() { return _context.engineArguments[_level]; }

    /// The level's storage, which no call nested in the arguments uses, as each counts a level
    /// above this one.
    std::vector<ZizoValue>& values()
    {
        if (!_values)
            _values = &_context.listStack[_level];
        return *_values;
    }

private:
    Context& _context;
    const int _level = _context.pending;  // the one that `_pending` counts
    const PendingCall _pending;
    std::vector<ZizoValue>* _values = nullptr;
};

/// An argument of a call, which is read in place where it is a plain variable or a number written
/// in the score.
class Argument {
public:
    explicit Argument(ExpressionPtr node)
        : _node(std::move(node)), _variable(_node->variable()), _number(_node->constantNumber())
    {
    }

    bool isVariable() const { return _variable != nullptr; }

    /// What the call does after its arguments enters the line that the last one leaves on the
    /// way to a message, where it may not be there.
    LineLeft lineLeft() const { return _node->lineLeft(); }

    /// The value of an argument that is a plain variable.
    const ZizoValue& variableValue(Context& context) const
    {
        return _variable->declared(context).value;
    }

    /// Where the value of an argument that is a plain variable is kept, for a call that reads the
    /// arguments again by their values where one holds no number.
    const ZizoValue* variableSlot(Context& context) const { return _variable->slot(context); }

    /// Appends the value, copied straight from a variable.
    void addTo(std::vector<ZizoValue>& values, Context& context) const
    {
        if (_variable)
            values.push_back(variableValue(context));
        else if (_number)
            values.push_back(*_number);
        else
            values.push_back(_node->exct(context));
    }

    /// Hands the value to `call` where it takes it at once, read in place from a variable or a
    /// number, and says whether it did; or else adds it to `waiting`. Inlined into both kinds of
    /// call into the engine, the one whose value is wanted and the one whose value is dropped.
    [[gnu::always_inline]] bool addTo(EngineCall& call, WaitingArguments& waiting,
                                      Context& context) const
    {
        if (_number) {
            call.take(*_number);
            return true;
        }
        if (_variable) {
            const ZizoValue& value = variableValue(context);
            if (call.take(value)) [[likely]]
                return true;
            waiting.values().push_back(value);
        } else {
            ZizoValue value = _node->exct(context);
            if (call.take(std::move(value))) [[likely]]
                return true;
            // take() leaves a value that it refuses as it was.
            waiting.values().push_back(std::move(value));  // NOLINT(bugprone-use-after-move)
        }
        return false;
    }

private:
    ExpressionPtr _node;
    const VariableRead* _variable;  // the node's, where it is a plain variable
    const double* _number;          // the node's, where it is a number written in the score
};

inline void ListLevel::add(const Argument& argument)
{
    argument.addTo(_values, _context);
}

inline LineLeft ListLevel::lineLeft(const Argument& argument)
{
    return argument.lineLeft();
}

/// Marks a function as running for as long as this lives.
class Running {
public:
    explicit Running(const ZizoFunction& function) : _function(function) { _function.start(); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    [[gnu::always_inline]] ~Running() { _function.stop(); }

private:
    const ZizoFunction& _function;
};

/// Runs the body of a function, and gives what it returns. A body that is a `return` alone has its
/// expression run in its place, which makes the value where the caller takes it and sets a line
/// before it can give a message; any other body is given the function's framedLine first, where it
/// has one, and where that is kCallersLine, what `callerLine()` gives, unless it is kNoLine, where
/// the caller has left its line already.
template <class CallerLine>
[[gnu::always_inline]] inline ZizoValue runBody(Context& context, const ZizoFunction& function,
                                                const CallerLine& callerLine)
{
    if (function.returned)
        return function.returned->exct(context);
    if (const int line = function.framedLine; line != ZizoFunction::kNoLine)
        Node::enterLine(line == ZizoFunction::kCallersLine ? callerLine() : line);
    ZizoValue result;
    function.body->exct(context, result);
    return result;
}

/// Enters the line that binding the arguments of `function` leaves, for a message before its body
/// runs: that of the last parameter, or else the caller's, `callerLine`, unless it is kNoLine,
/// where the caller has left it already.
void enterBoundLine(const ZizoFunction& function, int callerLine)
{
    Node::enterLine(function.boundLine != ZizoFunction::kNoLine ? function.boundLine : callerLine);
}

/// Lets go of what the first `count` symbols of a frame hold, the last first. A number is left
/// where it is, as there is nothing to let go of.
void emptyFrame(Symbol* frame, size_t count)
{
    for (Symbol* symbol = frame + count; symbol != frame;)
        if (ZizoValue& value = (--symbol)->value; value.dataType() > ZizoFloatType) [[unlikely]]
            value = {};
}

/// Empties a frame of a framed function again unless an activation takes it over. The whole
/// frame can be emptied, as the symbols not yet written hold nothing to let go of.
class FrameGuard {
public:
    FrameGuard(Symbol* frame, int count) : _frame(frame), _count(count) {}
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;

    ~FrameGuard()
    {
        if (_frame)
            emptyFrame(_frame, _count);
    }

    /// The frame is the activation's from now.
    void handOver() { _frame = nullptr; }

private:
    Symbol* _frame;
    const int _count;
};

const char* functionName(const Name* name)
{
    return name ? name->c_str() : "temp lhs";
}

/// One call of a script function, from the opening of its scope to the closing.
class Activation {
public:
    /// A framed function keeps its parameters in `frame`, which the activation empties at the end,
    /// and its locals in its cells. A method's call declares its `this`, and so opens a scope
    /// whether or not the body needs one. The caller's line is given back at the end only where
    /// the run decides it (`givesLineBack`); elsewhere the tree tells it.
    Activation(Context& context, const ZizoFunction& function, Symbol* frame, bool isMethod = false,
               bool givesLineBack = false)
        : _context(context), _function(function), _frame(frame), _holdsFrame(function.hasFrame()),
          _callerLine(givesLineBack ? scorePosition.executedLine : Node::kNoLine)
    {
        if (_holdsFrame)
            function.holdFrame();
        if (function.scoped || isMethod)
            _scope.emplace(context.symbols);
    }

    ~Activation()
    {
        if (_frame) {
            // The parameters go after the locals of the body and before `this`, in the order of
            // their declaration.
            if (_scope)
                _context.symbols.closeLocals(_scope->start + (_scope->hasThis ? 1 : 0));
            emptyFrame(_frame, _function.frameCount);
        }
        if (_holdsFrame)
            _function.releaseFrame();
        Node::enterLine(_callerLine);
        scorePosition.runningHeight = _callerHeight;
    }

    void handleThis(const ZizoValue& object)
    {
        declareVariable(_context.symbols, _context.thisName)->value = object;
        _scope->hasThis = true;  // a method's call opens a scope
    }

    /// Puts the argument of `parameter` into its symbol of the frame of a framed function where
    /// its type is the parameter's, and tells whether it did. Such an argument can be refused or
    /// warned about in no way, so once all are in, they are bound.
    template <class Value>
    static bool frameArgument(Symbol& symbol, const ZizoFunction::Parameter& parameter,
                              Value&& argument)
    {
        if (!agrees(argument, parameter.type))
            return false;
        // A frame that waits for its call holds nothing to let go of.
        std::construct_at(&symbol.value, std::forward<Value>(argument));
        return true;
    }

    /// Whether an argument is of a parameter's type, which a parameter of numbers asks with its
    /// type written in.
    [[gnu::always_inline]] static bool agrees(const ZizoValue& argument, ZizoDataType type)
    {
        return argument.dataType() == type;
    }

    /// A function without parameters takes any arguments, and ignores them. The messages name the
    /// function after `name`, or as "temp lhs" where it has none, and the line of the parameter
    /// that they are about, which they enter on the way.
    void copyArguments(std::span<ZizoValue> arguments, const Name* name)
    {
        const auto& parameters = _function.parameters;
        size_t i = 0;
        // While the types agree, the checks below would only repeat what the frame's are.
        if (_frame && arguments.size() == parameters.size()) [[likely]]
            while (i < parameters.size() &&
                   frameArgument(_frame[i], parameters[i], std::move(arguments[i])))
                ++i;
        for (; i < parameters.size(); ++i) {
            const ZizoFunction::Parameter& parameter = parameters[i];
            Symbol& variable = declare(parameter, name);
            if (arguments.size() > parameters.size()) {
                Node::enterLine(parameter.line);
                zizo_die("%s() takes %zu arguments but was passed %zu!", functionName(name),
                         parameters.size(), arguments.size());
            }
            if (i < arguments.size()) {
                checkType(parameter, i, arguments[i], name);
                variable.value = std::move(arguments[i]);
            } else {
                Node::enterLine(parameter.line);
                zizo_warn("%s(): arg %zu ('%s') not provided - defaulting to 0", functionName(name),
                          i, variable.name->c_str());
                variable.value = ZizoValue(parameter.type);
            }
        }
    }

    /// Runs the body once the arguments are bound: it starts from the line that binding them
    /// leaves (see enterBoundLine()), where it needs one.
    ZizoValue execute(int callerLine)
    {
        // Fifteen of the tallest trees on top of each other would overrun a small thread's stack.
        scorePosition.runningHeight += _function.bodyHeight;
        if (scorePosition.runningHeight > 2 * Node::kMaxHeight) {
            enterBoundLine(_function, callerLine);
            stackOverflow();
        }
        return runBody(_context, _function, [callerLine] { return callerLine; });
    }

private:
    Symbol& declare(const ZizoFunction::Parameter& parameter, const Name* name)
    {
        if (_frame)  // which cannot be refused
            return _frame[&parameter - _function.parameters.data()];
        if (parameter.structName) {
            Node::enterLine(parameter.line);  // for a type that is not defined
            parameter.structName->lookupStructType();
        }
        if (_context.symbols.isInCurrentScope(*parameter.name)) {
            Node::enterLine(parameter.line);
            zizo_die("%s(): argument variable '%s' already used", functionName(name),
                     parameter.name->c_str());
        }
        return _context.symbols.installSymbol(*parameter.name, false);
    }

    static void checkType(const ZizoFunction::Parameter& parameter, size_t position,
                          const ZizoValue& argument, const Name* name)
    {
        if (!argument.isVoid() && argument.dataType() == parameter.type)
            return;
        Node::enterLine(parameter.line);
        if (argument.isVoid())
            zizo_internal_error("%s() arg %zu ('%s') is an unhandled type!", functionName(name),
                                position, parameter.name->c_str());
        zizo_die("%s() arg %zu ('%s') passed as %s, expecting %s", functionName(name), position,
                 parameter.name->c_str(), argument.typeName(), ZizoTypeName(parameter.type));
    }

    Context& _context;
    const ZizoFunction& _function;
    Symbol* const _frame;    // of a framed function, else null
    const bool _holdsFrame;  // for its parameters or its cells
    const int _callerLine;   // the line given back at the end, or else kNoLine
    /// The scope of a call that opens one, with the number of locals that were there before.
    struct OpenScope {
        explicit OpenScope(SymbolTable& symbols)
            : start(symbols.localCount()), scope(symbols, SymbolTable::Scope::kFunction)
        {
        }

        const int start;
        bool hasThis = false;
        SymbolTable::Scope scope;
    };

    std::optional<OpenScope> _scope;
    const int _callerHeight = scorePosition.runningHeight;
};

/// One call of a framed function whose body opens no scope, which is what an activation does for
/// it with less to keep: the height of the running bodies is given back by counting down, and the
/// frame, found free, is held for the call. A function of numbers alone (`kNumbers`, its
/// `numbersCount`) leaves its frame as it is. A call in the main score (`kInFunction` false) runs
/// where no body runs, and where messages name the scanner's line, so the callee's body alone can
/// be no taller than a tree may be. The caller's line is left as the callee leaves it: the tree
/// tells what the call leaves (NodeCallBase::lineLeft()).
template <bool kNumbers, bool kInFunction>
class FramedCall {
public:
    /// The arguments are in the frame already, which the call empties at the end; in a function,
    /// a refusal names the caller's line where no parameter has one.
    FramedCall(const ZizoFunction& function, int callerLine) : _function(function)
    {
        function.holdFreeFrame();
        if constexpr (kInFunction) {
            // Fifteen of the tallest trees on top of each other would overrun a small thread's
            // stack.
            scorePosition.runningHeight += function.bodyHeight;
            if (scorePosition.runningHeight > 2 * Node::kMaxHeight) [[unlikely]]
                refuse(function, callerLine);
        } else {
            scorePosition.runningHeight = function.bodyHeight;  // no taller than kMaxHeight
        }
    }
    FramedCall(const FramedCall&) = delete;
    FramedCall& operator=(const FramedCall&) = delete;

    // Inlined on the way out of an error too, so that the call is kept in registers.
    [[gnu::always_inline]] ~FramedCall() { giveBack(_function); }

private:
    /// Complains of the height, and gives back what the call took, as no destructor runs.
    [[noreturn, gnu::cold, gnu::noinline]] static void refuse(const ZizoFunction& function,
                                                              int callerLine)
    {
        // The body has set no line.
        enterBoundLine(function, callerLine);
        try {
            stackOverflow();
        } catch (...) {
            giveBack(function);
            throw;
        }
    }

    /// Gives back the frame with its values let go of and the height of the body, which the call
    /// takes before it can be refused.
    [[gnu::always_inline]] static void giveBack(const ZizoFunction& function)
    {
        if constexpr (!kNumbers)
            emptyFrame(function.frame(), function.frameCount);
        function.releaseFreeFrame();
        if constexpr (kInFunction)
            scorePosition.runningHeight -= function.bodyHeight;
        else
            scorePosition.runningHeight = 0;
    }

    const ZizoFunction& _function;
};

void traceCall(const char* name, ZizoValues arguments)
{
    postMessage("============================\n");
    ValuePrinter printer(ValuePrinter::Nesting::kElide);
    printer.text(nameFromMangledName(name)).text(": ").values(arguments).text("\n").post();
}

/// A call of a built-in, or else of the engine. The built-ins are fixed, so a name that none of
/// them has is known to go to the engine from then on: where the caller keeps `toEngine`, it says
/// so, and is set here; a caller without one (null) asks the built-ins every time.
ZizoValue callBuiltinFunction(SymbolTable& symbols, std::vector<Arg>& engineArguments,
                              const ZizoString* name, ZizoValues arguments, bool* toEngine)
{
    if (!name)
        zizo_die("string variable called as function is NULL");
    ZizoValue result;
    int status = toEngine && *toEngine ? VORNIC_NOT_FOUND
                                       : call_builtin_function(name->text, arguments, result);
    if (status == VORNIC_NOT_FOUND) {
        if (toEngine)
            *toEngine = true;
        status =
            call_external_function(symbols, engineArguments, name->text.c_str(), arguments, result);
    }
    if (status != VORNIC_SUCCESS && status != VORNIC_NOT_FOUND)
        throw status;
    return result;
}

class NodeList final : public Expression {
public:
    explicit NodeList(Expressions items) : _items(adopt(std::move(items))) {}

    /// A list without items leaves its line without entering it.
    LineLeft lineLeft() const override
    {
        return _items.empty() ? LineLeft{line(), true} : _items.back()->lineLeft();
    }

private:
    /// The list names its own line where the stack is full; its items enter their own.
    ZizoValue doExct(Context& context) const override
    {
        ListLevel level(context, line());
        const std::span<ZizoValue> values = level.fill(_items);
        const auto list = makeRef<ZizoList>(values.size());
        std::ranges::move(values, list->data.begin());
        return list;
    }

    const Expressions _items;
};

/// A name as a callee, which finds the variable of the name, or else stands for the name itself.
/// Finding it gives no message, so it leaves its line without entering it: the call enters it as
/// its own where a message needs it.
class NodeLoadFuncSym final : public Expression {
public:
    explicit NodeLoadFuncSym(Name* name) : _name(*name), _variable(*name, line()) {}

    const Name* name() const override { return &_name; }
    ReadsToBind variablesToBind() override { return {&_variable}; }
    LineLeft lineLeft() const override { return {line(), true}; }

    /// The variable of the name, or null where the callee is the name itself.
    Symbol* lookUp(Context& context) const { return _variable.find(context); }

    /// The name as a string, which no score can change.
    const ZizoValue& literal() const { return _name.literal(); }

private:
    /// The name is only ever a call's callee, which looks it up itself; as a value it is what the
    /// call would call.
    ZizoValue doExct(Context& context) const override
    {
        const Symbol* variable = lookUp(context);
        return variable ? variable->value : _name.literal();
    }

    Name& _name;
    VariableRead _variable;  // found late: the function a name means may change
};

/// What a call does, in the body of a function or method (`kInFunction`) or in the main score.
class NodeCallBase : public Expression {
protected:
    // A call of a name has the name's line, which is the first that its messages could give.
    NodeCallBase(ExpressionPtr callee, Expressions arguments)
        : Expression(dynamic_cast<const NodeLoadFuncSym*>(callee.get())
                         ? callee->line()
                         : scorePosition.scannedLine),
          _callee(adopt(std::move(callee))), _calleeName(_callee->name()),
          _byName(dynamic_cast<const NodeLoadFuncSym*>(_callee.get())),
          _arguments(asArguments(adopt(std::move(arguments)))),
          _variablesCount(std::ranges::all_of(_arguments, &Argument::isVariable) &&
                                  _arguments.size() <= kMaxArguments &&
                                  _argumentsLine != LineLeft::kRunLine
                              ? static_cast<int>(_arguments.size())
                              : -2)
    {
    }

public:
    /// What the call leaves is the line that its caller has when a body runs, which the call
    /// does not enter again after the body; where the run decides it, the call gives it back.
    LineLeft lineLeft() const override
    {
        return {_argumentsLine, _argumentsLine != LineLeft::kRunLine};
    }

protected:
    /// What a call gives: its value where the caller uses it (`kWanted`), or else, for a call
    /// made as a statement, false, as it met no return.
    template <bool kWanted>
    using Given = std::conditional_t<kWanted, ZizoValue, bool>;

    /// What `run` gives, made in place where it is wanted.
    template <bool kWanted, class Run>
    [[gnu::always_inline]] static Given<kWanted> given(Run&& run)
    {
        if constexpr (kWanted) {
            return run();
        } else {
            run();
            return false;
        }
    }

    /// What running the call does, for a caller that says whether it uses the value; where it
    /// does not, a call into the engine leaves what the engine returns as it is (see
    /// callEngine()), and a call of a name that no variable has is the statement's last step. A
    /// call enters no line of its own but on the way to a message that names it before an argument
    /// has entered one (a refusal, or a message after no arguments, see _afterArguments); a
    /// function called in place is given the line that reading its arguments would leave.
    template <bool kInFunction, bool kWanted>
    [[gnu::always_inline]] Given<kWanted> callAny(Context& context) const
    {
        if (!_byName) [[unlikely]]
            return given<kWanted>([&] { return call<kInFunction>(context); });
        // The usual call: a name whose variable holds a function, of plain variables. A variable
        // found by the name has the name, and so is no method.
        const Symbol* symbol = _byName->lookUp(context);
        if (!symbol) [[unlikely]]
            return callName<kWanted>(context);
        // A call made as a statement goes on out of line, so that one of a name that no variable
        // has, which is how a score calls the engine for a note, passes on with no register saved.
        if constexpr (kWanted)
            return callVariable<kInFunction, kWanted>(context, *symbol);
        else
            return callVariableApart<kInFunction>(context, *symbol);
    }

private:
    /// What callAny() does with the variable that the name has found.
    template <bool kInFunction, bool kWanted>
    [[gnu::always_inline]] Given<kWanted> callVariable(Context& context, const Symbol& symbol) const
    {
        if (symbol.value.dataType() == ZizoFunctionType) [[likely]] {
            const ZizoFunction* function = symbol.value.as<ZizoFunction>();
            if (function) [[likely]]
                if (const InPlace way = inPlace(*function); way != InPlace::kNot) [[likely]]
                    return given<kWanted>(
                        [&] { return callInPlace<kInFunction>(context, *function, way); });
        }
        return given<kWanted>([&] { return call<kInFunction>(context); });
    }

    /// What callVariable() does for a call made as a statement, out of line.
    template <bool kInFunction>
    [[gnu::noinline]] bool callVariableApart(Context& context, const Symbol& symbol) const
    {
        return callVariable<kInFunction, false>(context, symbol);
    }

    /// Any call. Finding the callee again changes nothing.
    template <bool kInFunction>
    [[gnu::noinline]] ZizoValue call(Context& context) const
    {
        ZizoValue holder;
        const Symbol* symbol =
            _byName ? _byName->lookUp(context) : _callee->locate(context, holder);
        const ZizoValue& found = symbol ? symbol->value : holder;
        if (found.dataType() != ZizoFunctionType)
            return callOther(context, symbol, holder);
        const ZizoFunction* function = found.as<ZizoFunction>();
        const bool isMethod = symbol && symbol->name != _calleeName;
        const Symbol* const method = isMethod ? symbol : nullptr;
        if (!function)
            return callListed(context, nullptr, method, holder);
        if (const InPlace way = inPlace(*function); !isMethod && way != InPlace::kNot)
            return callInPlace<kInFunction>(context, *function, way);
        // The arguments or the body may overwrite the variable, and with it the last reference.
        const Running running(*function);
        return callListed(context, function, method, holder);
    }

    /// A call whose arguments are gathered in a list first: where they are not all plain
    /// variables, where the call is traced, or where they are refused. A method is called through
    /// its symbol, with `holder` as its `this`.
    [[gnu::noinline]] ZizoValue callListed(Context& context, const ZizoFunction* function,
                                           const Symbol* method, const ZizoValue& holder) const
    {
        ListLevel level(context, _callLine);
        const std::span<ZizoValue> arguments = level.fill(_arguments);
        const bool isMethod = method != nullptr;
        const Name* const named = isMethod ? method->name : _calleeName;
        if (!function) {
            enterLine(_afterArguments);
            zizo_die("mfunction variable '%s' is NULL", functionName(named));
        }
        if (printLevel >= kPrintScoreOutput)
            traceCall(functionName(named), arguments);
        Activation activation(context, *function, function->framed() ? function->frame() : nullptr,
                              isMethod, _argumentsLine == LineLeft::kRunLine);
        if (isMethod)
            activation.handleThis(holder);
        activation.copyArguments(arguments, named);
        // The line after the arguments is the caller's, for a body without parameters.
        return activation.execute(_afterArguments);
    }

    /// Whether the arguments can go straight into the parameters, and as what: reading a
    /// variable runs no code, and so cannot make a call that would use the same locals meanwhile.
    /// The parameters of a function that keeps numbers take them as numbers.
    enum class InPlace { kNot, kNumbers, kAny };
    [[gnu::always_inline]] InPlace inPlace(const ZizoFunction& function) const
    {
        if (printLevel >= kPrintScoreOutput)
            return InPlace::kNot;
        if (function.numbersCount == _variablesCount) [[likely]]
            return InPlace::kNumbers;
        return function.frameCount == _variablesCount ? InPlace::kAny : InPlace::kNot;
    }

    /// A call as above, without the list of arguments in between. Where a type does not agree,
    /// the call is left to callListed(), which reads the arguments again, as reading a variable
    /// changes nothing, and refuses them.
    template <bool kInFunction>
    [[gnu::always_inline]] ZizoValue callInPlace(Context& context, const ZizoFunction& function,
                                                 InPlace way) const
    {
        if (way == InPlace::kNumbers)
            return callInPlace<kInFunction, true>(context, function);
        return callAnyInPlace<kInFunction>(context, function);
    }

    /// What callInPlace() does for a function that need not keep numbers, out of line, so that
    /// the usual call keeps fewer registers.
    template <bool kInFunction>
    [[gnu::noinline]] ZizoValue callAnyInPlace(Context& context, const ZizoFunction& function) const
    {
        return callInPlace<kInFunction, false>(context, function);
    }

    /// What callInPlace() does, for a function of numbers alone (`kNumbers`) or any other.
    template <bool kInFunction, bool kNumbers>
    [[gnu::always_inline]] ZizoValue callInPlace(Context& context,
                                                 const ZizoFunction& function) const
    {
        // The body may overwrite the variable, and with it the last reference.
        const Running running(function);
        {
            const PendingCall pending(context, [this] { refusePending(); });
            Symbol* const frame = function.frame();
            // A call within the function's own body takes the list, as its arguments may be
            // read from the frame that it is to write.
            if (!function.frameHeld() && frameArguments<kNumbers>(context, function, frame))
                [[likely]] {
                if constexpr (!kNumbers)  // a function of numbers alone needs no scope
                    if (function.scoped) [[unlikely]]
                        return callScoped(context, function, frame, argumentsLine());
                return callFramed<kInFunction, kNumbers>(context, function);
            }
        }
        // Read again, as reading them in place has changed nothing.
        return callListed(context, &function, nullptr, ZizoValue());
    }

    /// The line that reading the arguments one after the other would leave, which the tree tells
    /// for a call in place.
    int argumentsLine() const
    {
        assert(_argumentsLine != LineLeft::kRunLine);
        return _argumentsLine;
    }

    /// Refuses a call that gathers no list where the calls pending are as many as may be.
    [[noreturn, gnu::cold, gnu::noinline]] void refusePending() const
    {
        refusePendingAt(_callLine);
    }

    /// The main score has no use for the caller's line, which messages there do not name, but
    /// for a body that needs it first.
    template <bool kInFunction, bool kNumbers>
    ZizoValue callFramed(Context& context, const ZizoFunction& function) const
    {
        const FramedCall<kNumbers, kInFunction> call(function, kInFunction ? argumentsLine() : 0);
        // Nothing that the call does before the body can give a message of its own.
        return runBody(context, function, [this] { return argumentsLine(); });
    }

    /// Puts the arguments into the frame, and tells whether their types agree; the frame is left
    /// empty where they do not.
    template <bool kNumbers>
    bool frameArguments(Context& context, const ZizoFunction& function, Symbol* frame) const
    {
        if constexpr (kNumbers)
            return frameNumbers(context, frame);
        FrameGuard guard(frame, function.frameCount);
        const ZizoFunction::Parameter* parameter = function.parameters.data();
        for (Symbol* symbol = frame; const Argument& argument : _arguments)
            if (!Activation::frameArgument(*symbol++, *parameter++,
                                           argument.variableValue(context))) [[unlikely]]
                return false;
        guard.handOver();
        return true;
    }

    /// What frameArguments() does where every parameter is a number: each argument is copied as a
    /// number where it holds one, and a frame of numbers has nothing to let go of where one does
    /// not, or is not declared, and callListed() reads them again.
    bool frameNumbers(Context& context, Symbol* frame) const
    {
        for (Symbol* symbol = frame; const Argument& argument : _arguments) {
            const ZizoValue* value = argument.variableSlot(context);
            if (!value || !Activation::agrees(*value, ZizoFloatType)) [[unlikely]]
                return false;
            std::construct_at(&symbol++->value, value->number());
        }
        return true;
    }

    /// What callInPlace() does for a body that opens a scope, which starts from the caller's line
    /// where no parameter has one.
    [[gnu::noinline]] static ZizoValue callScoped(Context& context, const ZizoFunction& function,
                                                  Symbol* frame, int callerLine)
    {
        Activation activation(context, function, frame);
        return activation.execute(callerLine);
    }

    /// A callee that is no function: a variable's value, which the call keeps a reference to as
    /// the arguments may overwrite the variable; or else the name's own string, where no variable
    /// has the name, or what the call holds, both of which outlive the call.
    [[gnu::noinline]] ZizoValue callOther(Context& context, const Symbol* symbol,
                                          const ZizoValue& holder) const
    {
        if (symbol)
            return callOther(context, ZizoValue(symbol->value), nullptr);
        if (_byName)
            return callName(context);
        return callOther(context, holder, nullptr);
    }

    /// A call of a name that no variable has: a built-in or a call into the engine, which the
    /// call remembers once it is known. Unless the value is `kWanted`, the call gives what a
    /// statement gives, and the engine is asked for no value.
    template <bool kWanted = true>
    [[gnu::noinline]] Given<kWanted> callName(Context& context) const
    {
        // The engine is called by the name's own text, which lives as long as the name.
        if (_nameToEngine && _fitsEngine) [[likely]]
            return callEngine<kWanted>(context, _calleeName->c_str());
        if (!_nameLiteral) [[unlikely]]
            _nameLiteral = &_byName->literal();
        return given<kWanted>([&] { return callOther(context, *_nameLiteral, &_nameToEngine); });
    }

    /// A call of `callee` with the arguments, where `toEngine` is the call's own knowledge that no
    /// built-in has the name; null for a callee that may be another string at the next call.
    ZizoValue callOther(Context& context, const ZizoValue& callee, bool* toEngine) const
    {
        ListLevel level(context, _callLine);
        const std::span<ZizoValue> arguments = level.fill(_arguments);
        // Once on the way into a built-in or the engine, whose messages come from outside.
        enterLine(_afterArguments);
        if (callee.isString())
            return callBuiltinFunction(context.symbols, level.engineArguments(),
                                       callee.as<ZizoString>(), arguments, toEngine);
        zizo_die("variable is not a function or instrument");
    }

    /// What callOther() does for a name that only the engine has: the arguments go to the engine
    /// as they are computed, with no list of values in between. Once one is kept for later, the
    /// rest are kept too, and added in order when all are computed, as the engine's arguments
    /// are in the order of the call's. What the engine returns becomes a value only where it is
    /// `kWanted`: a note's handle that nothing keeps goes with the engine's arguments, as it would
    /// with the value, with nothing to say in between.
    template <bool kWanted>
    Given<kWanted> callEngine(Context& context, const char* name) const
    {
        WaitingArguments waiting(context, [this] { refusePending(); });
        EngineCall call(context.symbols, name, waiting.engineArguments(), &_site);
        // Taken as they come up to the first that has to wait, then kept.
        auto argument = _arguments.begin();
        while (argument != _arguments.end() && (argument++)->addTo(call, waiting, context)) {
        }
        if (!waiting.none()) [[unlikely]] {
            std::vector<ZizoValue>& values = waiting.values();
            for (; argument != _arguments.end(); ++argument)
                argument->addTo(values, context);
            enterLine(_afterArguments);  // for a refusal of what waited
            for (const ZizoValue& value : values)
                call.add(value, &value == &values.back());
        }
        ZizoValue result;
        if (const int status = call.call(kWanted ? &result : nullptr);
            status != VORNIC_SUCCESS && status != VORNIC_NOT_FOUND)
            throw status;
        if constexpr (kWanted)
            return result;
        else
            return false;
    }

    static std::vector<Argument> asArguments(Expressions nodes)
    {
        std::vector<Argument> arguments;
        arguments.reserve(nodes.size());
        for (ExpressionPtr& node : nodes)
            arguments.emplace_back(std::move(node));
        return arguments;
    }

    const ExpressionPtr _callee;
    const Name* const _calleeName;         // what the callee names, which is fixed
    const NodeLoadFuncSym* const _byName;  // the callee, where it is a name alone
    const std::vector<Argument> _arguments;
    // The line that the last argument leaves, or, without arguments, what finding the callee
    // leaves (a name's own line, which is the call's); or else kRunLine, where the run decides it,
    // and the call is never made in place.
    const int _argumentsLine =
        !_arguments.empty() ? _arguments.back().lineLeft().line : _callee->lineLeft().line;
    // The line that a message of the call names before an argument has entered one, to be entered
    // on the way: what finding the callee leaves (the call's own for a call of a name, whose
    // look-up enters none), where the run may leave another, or else kNoLine.
    const int _callLine = _callee->lineLeft().toBeEntered();
    // The line that computing the arguments leaves, where the run may leave another, or else
    // kNoLine: without arguments, the call's line.
    const int _afterArguments =
        _arguments.empty() ? _callLine : _arguments.back().lineLeft().toBeEntered();
    // The number of arguments where all are plain variables and a list holds them, or else -2,
    // which no function's count of plain parameters is.
    const int _variablesCount;
    // Whether the engine can take the arguments as they come, as they are no more than it takes.
    const bool _fitsEngine = _arguments.size() <= kMaxArguments;
    // Whether no built-in has the name that the call names, once a call has found so.
    mutable bool _nameToEngine = false;
    // The name's string, once a call of the name has asked for it: the name makes it once, and
    // keeps it for as long as the name lives.
    mutable const ZizoValue* _nameLiteral = nullptr;
    // What the engine found for the name, which it keeps from one call to the next.
    mutable CallSite _site;
};

/// A call in the body of a function or method (`kInFunction`), or in the main score.
template <bool kInFunction>
class NodeCall final : public NodeCallBase {
public:
    NodeCall(ExpressionPtr callee, Expressions arguments)
        : NodeCallBase(std::move(callee), std::move(arguments))
    {
    }

    // As a statement, the call does what doExct() does without a second call, and drops the
    // value.
    bool exct(Context& context, ZizoValue&) const override
    {
        return callAny<kInFunction, false>(context);
    }

private:
    ZizoValue doExct(Context& context) const override
    {
        return callAny<kInFunction, true>(context);
    }
};

}  // namespace

ExpressionPtr makeList(Expressions items)
{
    return std::make_unique<NodeList>(std::move(items));
}

ExpressionPtr makeLoadFuncSym(Name* name)
{
    return std::make_unique<NodeLoadFuncSym>(name);
}

ExpressionPtr makeCall(ExpressionPtr callee, Expressions arguments, bool inFunction)
{
    if (inFunction)
        return std::make_unique<NodeCall<true>>(std::move(callee), std::move(arguments));
    return std::make_unique<NodeCall<false>>(std::move(callee), std::move(arguments));
}

}  // namespace vornic
