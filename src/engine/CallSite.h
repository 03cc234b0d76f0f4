// What one place that calls the engine by name keeps from one call to the next. The parsing thread.
#pragma once

#include "engine/InstrumentList.h"
#include "engine/busConfig.h"

namespace vornic {

/// The instrument that a call site's name found, having been sought among the score functions in
/// vain. A site calls one name all its life, so until a registry changes, the name finds the same
/// again, and neither is searched for it; nor, until a bus configuration changes, are the buses of
/// its notes (see KnownBusSlot).
struct CallSite {
    const InstrumentRow* row = nullptr;
    unsigned changes = ~0u;  // registryChanges when it was found
    KnownBusSlot buses;      // of the last note made of the row

    /// The row, unless a registry has changed since it was found.
    const InstrumentRow* current() const { return changes == registryChanges ? row : nullptr; }

    /// What the name found, while it is current; a site calls one name alone, so keeps none.
    const InstrumentRow* find(const char* /*name*/) const { return current(); }

    /// Keeps `found`, which the name `name` found; a site keeps no name, as it calls one alone.
    void remember(const char* /*name*/, const InstrumentRow* found)
    {
        *this = {found, registryChanges, {}};
    }
};

}  // namespace vornic
