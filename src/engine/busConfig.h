// How an instrument name comes by its buses. Both run on the parsing thread and throw a status.
#pragma once

#include "engine/BusSlot.h"

namespace vornic {

/// The score function: bus_config("NAME", "in 0", "aux 0-1 out", ...).
double bus_config(float p[], int n, double pp[]);

/// The configuration of a name. One that has none gets the current input and all outputs, and
/// keeps them.
Ref<BusSlot> get_bus_config(const char* name);

}  // namespace vornic
