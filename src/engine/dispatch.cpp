// From a name and its arguments to the function or instrument that they mean.
#include "base/Option.h"
#include "base/messages.h"
#include "engine/CallSite.h"
#include "engine/FunctionTable.h"
#include "engine/InstrumentList.h"
#include "engine/Vornic.h"
#include "engine/busConfig.h"

#include <cstring>
#include <string>

namespace vornic {
namespace {

std::string describe(const _handle* handle)
{
    if (!handle)
        return "NULL ";
    if (const PField* field = fieldOf(handle))
        return formatted("PF:[%g,...,%g] ", field->peek(0), field->peek(1));
    if (const Instrument* note = noteOf(handle))
        return formatted("Inst:%p ", static_cast<const void*>(note));
    return formatted("List:%p", static_cast<const void*>(&handle->array));
}

std::string printInline(const Arg& arg)
{
    switch (arg.type()) {
    case DoubleType:
        return formatted("%g ", arg.number());
    case StringType:
        return formatted("\"%s\" ", arg.string() ? arg.string() : "");
    case HandleType:
        return describe(arg.handle());
    case ArrayType:
        return arg.array().empty()
                   ? "[] "
                   : formatted("[%g,...,%g] ", arg.array().front(), arg.array().back());
    default:
        return "";
    }
}

/// What the last call without a site of its own found: a score calls one instrument many times in
/// a row, and the same name finds the same again while the site is current, so its name is kept and
/// compared. On the score thread.
struct LastInstrument : CallSite {
    std::string name;

    const InstrumentRow* find(const char* sought) const
    {
        const InstrumentRow* const found = current();
        return found && std::strcmp(name.c_str(), sought) == 0 ? found : nullptr;
    }

    void remember(const char* sought, const InstrumentRow* found)
    {
        CallSite::remember(sought, found);
        name = sought;
    }
};

LastInstrument sLast;

/// What call() does for a name that the site did not find among the instruments: kept apart, so
/// that a call of the same instrument again saves nothing that only this needs.
template <class Site>
[[gnu::noinline]] int callAnew(const char* name, Args args, Arg* result, Site& site)
{
    Arg dropped;  // a function's answer that nothing reads
    if (const int status = checkfunc(name, args, result ? *result : dropped);
        status != VORNIC_NOT_FOUND)
        return status;
    const InstrumentRow* const row = findInstrument(name);
    if (!row)
        return VORNIC_NOT_FOUND;
    if (scoreFunctions().find(name))  // a function that answered so
        return checkInsts(name, *row, args, result);
    site.remember(name, row);
    return checkInsts(name, *row, args, result, &site.buses);
}

/// The call at a site that knows what its name found while that is current, or else finds it anew.
template <class Site>
[[gnu::always_inline]] inline int callAt(const char* name, Args args, Arg* result, Site& site)
{
    if (const InstrumentRow* row = site.find(name))
        return checkInsts(name, *row, args, result, &site.buses);
    return callAnew(name, args, result, site);
}

/// The functions first, then the instruments.
int call(const char* name, Args args, Arg* result, CallSite* site)
{
    return site ? callAt(name, args, result, *site) : callAt(name, args, result, sLast);
}

}  // namespace

void Vornic::printargs(const char* name, Args args)
{
    if (printLevel < kPrintCalls)
        return;
    std::string line = formatted("%s:  ", name);
    for (const Arg& arg : args)
        line += printInline(arg);
    postMessage("============================\n");
    postMessage(line + "\n");
}

int Vornic::dispatch(const char* name, Args args, Arg* result, CallSite* site)
{
    freeEndedNotes();
    try {
        const int status = call(name, args, result, site);
        if (status == VORNIC_NOT_FOUND)
            vornic_advise(nullptr, "Note: \"%s\" is an undefined function or instrument.", name);
        return status;
    } catch (const std::bad_alloc&) {
        die(name, "%s", statusText(VORNIC_MEMORY_ERROR));
        return VORNIC_MEMORY_ERROR;
    }
}

}  // namespace vornic
