// Fields that follow the host or a p-field bus.
#include "base/numeric.h"
#include "fields/PFBusData.h"
#include "fields/inlets.h"
#include "functions/fields/arguments.h"
#include "functions/fields/fieldFunctions.h"
#include "functions/refuse.h"

namespace vornic {
namespace {

// Both makers below index args[0] and args[1] directly once this has held, so it has to stay their
// first step.
bool startsWithTwoNumbers(Args args)
{
    return argumentAt(args, 0).isNumber() && argumentAt(args, 1).isNumber();
}

Handle create_handle(Args args)
{
    constexpr const char* kName = "makeconnection (inlet)";
    if (!startsWithTwoNumbers(args))
        return noHandle(kName, "Usage: makeconnection(\"inlet\", inlet #, default)");
    // The conversion comes before the range tests, which then compare integers: only 1 to kInlets
    // gets through to the field.
    const int inlet = saturate(args[0].number());
    if (inlet > kInlets)
        return noHandle(kName, formatted("Exceeded maximum number of inlets (%d)", kInlets));
    if (inlet < 1)
        return noHandle(kName, "Inlet numbers start at 1");
    return fieldHandle(makeRef<RTInletPField>(inlet, args[1].number()));
}

Handle create_pfbus_handle(Args args)
{
    constexpr const char* kName = "makeconnection (pfbus)";
    if (!startsWithTwoNumbers(args))
        return noHandle(kName, "Usage: makeconnection(\"pfbus\", pfbus #, default)");
    // A bus that is turned down gives a null handle, with no further message added here.
    const int bus = PFBusData::checkedBus(args[0].number(), kName);
    if (bus == PFBusData::kNoBus)
        return nullptr;
    return fieldHandle(makeRef<PFBusPField>(bus, args[1].number()));
}

/// The bus that is the only argument of a call. Throws after a fatal error.
int soleBus(Args args, const char* caller)
{
    // The count has to be settled before args[0] is read, because an empty list has no such
    // element.
    if (args.size() != 1)
        refuse(caller, formatted("Usage:  val = %s(pfbus #)", caller));
    const int bus = PFBusData::checkedBus(args[0].number(), caller);
    // The callers return plain numbers and have no null handle to give, so a bad bus leaves by an
    // exception.
    if (bus == PFBusData::kNoBus)
        throw VORNIC_PARAM_ERROR;
    return bus;
}

}  // namespace

// Picks a maker by the connection type and hands it the arguments after that string. For ("inlet",
// 3, 0.5) the maker sees 3 as args[0] and 0.5 as args[1]. A type that matches nothing gives null
// without a message.
Handle makeconnection(Args args)
{
    constexpr const char* kName = "makeconnection";
    const Arg& type = argumentAt(args, 0);
    if (!type.isString())
        return refuseArguments(kName, "First argument must be a string giving connection type, "
                                      "e.g. \"mouse\", \"midi\".");
    // These two names need a test of their own, or they would fall through to the silent null at
    // the end.
    if (type == "mouseX" || type == "mouseY")
        return refuseArguments(kName,
                               "New calling convention for mouse is (\"mouse\", \"X\", ...)");
    if (type == "inlet")
        return create_handle(args.subspan(1));
    if (type == "pfbus")
        return create_pfbus_handle(args.subspan(1));
    return nullptr;  // devices belong to the host, which passes them on through the inlets
}

double bus_exists(Args args)
{
    return PFBusData::isConnected(soleBus(args, "bus_exists"));
}

double bus_link(Args args)
{
    // soleBus throws on a bad bus, so the 1 below is reached only after a link was requested.
    PFBusData::link(soleBus(args, "bus_link"));
    return 1;
}

}  // namespace vornic
