// How an instrument name comes by its buses. Both run on the parsing thread and throw a status.
#pragma once

#include "engine/BusSlot.h"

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

/// While one of these lives, the first note to ask for its buses takes them from `known` if the
/// name it asks for is the one they were found for, and is still good, and otherwise finds them by
/// name and keeps them there. On the parsing thread.
class BusSlotFromCaller {
public:
    explicit BusSlotFromCaller(KnownBusSlot* known);
    ~BusSlotFromCaller();
    BusSlotFromCaller(const BusSlotFromCaller&) = delete;
    BusSlotFromCaller& operator=(const BusSlotFromCaller&) = delete;

private:
    KnownBusSlot* const _outer;
};

/// The configuration of a note of that name: what get_bus_config() answers, or what the caller
/// knew already.
Ref<BusSlot> busSlotFor(const char* name);

}  // namespace vornic
