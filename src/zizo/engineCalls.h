#pragma once

#include "engine/CallSite.h"
#include "engine/Vornic.h"
#include "zizo/SymbolTable.h"

#include <concepts>
#include <type_traits>

namespace vornic {

/// One call into the engine, whose arguments are turned into the engine's form as they come. A
/// number, a string or a handle is taken at once, as computed; any other value is added once all
/// are computed, so that a refusal comes after every argument, as it always has. The arguments are
/// gathered in `args`, an array that the caller keeps for the next calls (see
/// Context::engineArguments) and that no other call uses while this one lasts; the call empties it
/// at the end, whether it succeeds or is refused. A place in the score that calls one name alone
/// may give the engine a `site` of its own to keep what it finds there.
class EngineCall {
public:
    EngineCall(SymbolTable& symbols, const char* function, std::vector<Arg>& args,
               CallSite* site = nullptr)
        : _symbols(symbols), _function(function), _site(site), _args(args)
    {
    }
    EngineCall(const EngineCall&) = delete;
    EngineCall& operator=(const EngineCall&) = delete;
    ~EngineCall() { _args.clear(); }

    /// Takes a number, a string or a handle that is not null, and says whether it did; the caller
    /// keeps anything else for add(). A value computed for the call alone (an rvalue) hands its
    /// handle over to the argument, which a variable's value cannot.
    template <class Value>
    requires std::same_as<std::remove_cvref_t<Value>, ZizoValue>
    [[gnu::always_inline]] bool take(Value&& value)
    {
        if (value.isFloat()) {  // most arguments, taken here without a call
            take(value.number());
            return true;
        }
        if (_handle* const handle = value.template as<_handle>()) {
            if constexpr (std::is_same_v<Value, ZizoValue>)
                _args.emplace_back(value.template handOver<_handle>());
            else
                _args.emplace_back(Handle(handle));  // a field or a note, counted by the array too
            return true;
        }
        return takeString(value);
    }

    /// Takes a number.
    [[gnu::always_inline]] void take(double number) { _args.emplace_back(number); }

    /// Adds any value, or refuses it; a list in `last` place is spread over the arguments.
    void add(const ZizoValue& value, bool last);

    /// Calls the engine with the arguments, puts what it returns in `result` unless that is null,
    /// where the engine is asked for no answer, and returns the dispatcher's status.
    [[gnu::always_inline]] int call(ZizoValue* result)
    {
        if (!result)  // nothing reads the answer, so the engine makes none
            return Vornic::dispatch(_function, _args, nullptr, _site);
        Arg returned;
        const int status = Vornic::dispatch(_function, _args, &returned, _site);
        give(returned, *result);
        return status;
    }

private:
    bool takeString(const ZizoValue& value);
    void give(const Arg& returned, ZizoValue& result) const;
    [[noreturn]] void refuse(const char* what) const;
    void requireElements(const ZizoValue& list) const;
    void addList(const ZizoValue& list, bool spread);
    void addElement(const ZizoValue& element);

    SymbolTable& _symbols;
    const char* const _function;
    CallSite* const _site;
    std::vector<Arg>& _args;
};

/// Calls a score function or an instrument, and returns the dispatcher's status. A list in last
/// place is spread over the remaining arguments; one before that travels as an array of numbers.
/// The engine's arguments are gathered in `kept`, as EngineCall gathers them.
int call_external_function(SymbolTable& symbols, std::vector<Arg>& kept, const char* name,
                           ZizoValues args, ZizoValue& result);

/// Traces a call as the engine does, at the print level that shows calls.
void printargs(const char* name, const Arg* args, int count);

}  // namespace vornic
