// How an instrument name comes by its buses. Both run on the parsing thread and throw a status.
#pragma once

#include "engine/BusGraph.h"
#include "engine/BusSlot.h"

#include <utility>

namespace vornic {

/// The score function: bus_config("NAME", "in 0", "aux 0-1 out", ...).
double bus_config(float p[], int n, double pp[]);

/// The configuration of a name. One that has none gets the current input and all outputs, and
/// keeps them.
Ref<BusSlot> get_bus_config(const char* name);

/// What a caller that makes note after note of one instrument keeps of the configuration that its
/// last note took, so that the next finds it without comparing names. It is stale once any bus
/// configuration is bound or forgotten; the caller forgets it with the instrument it was for.
struct KnownBusSlot {
    const char* name = nullptr;  // the name that the factory asked for
    Ref<BusSlot> slot;
    unsigned changes = ~0u;  // BusGraph::changes() when it was found
};

/// What the caller of the note that is being made knows, while a BusSlotFromCaller lives; else
/// null. The parsing thread's.
extern KnownBusSlot* sKnownBusSlot;

/// While one of these lives, the first note to ask for its buses takes them from `known` if the
/// name it asks for is the one they were found for, and is still good, and otherwise finds them by
/// name and keeps them there. On the parsing thread.
class BusSlotFromCaller {
public:
    explicit BusSlotFromCaller(KnownBusSlot* known) : _outer(std::exchange(sKnownBusSlot, known)) {}
    ~BusSlotFromCaller() { sKnownBusSlot = _outer; }
    BusSlotFromCaller(const BusSlotFromCaller&) = delete;
    BusSlotFromCaller& operator=(const BusSlotFromCaller&) = delete;

private:
    KnownBusSlot* const _outer;
};

/// What busSlotFor() does for a name that the caller did not know, or knew no longer: what
/// get_bus_config() answers, kept in `known` if there is one.
Ref<BusSlot> findBusSlot(const char* name, KnownBusSlot* known);

/// The configuration of a note of that name: what get_bus_config() answers, or what the caller
/// knew already. Each note asks it once, as it is made, so what it knows it answers in place.
inline Ref<BusSlot> busSlotFor(const char* name)
{
    // Only the first note that asks: the note of the caller, made by its factory.
    KnownBusSlot* const known = std::exchange(sKnownBusSlot, nullptr);
    if (known && known->name == name && known->changes == BusGraph::changes())
        return known->slot;
    return findBusSlot(name, known);
}

}  // namespace vornic
