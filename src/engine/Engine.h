// The engine's parts, for its own source files.
#pragma once

#include "engine/Devices.h"
#include "engine/InputTable.h"
#include "engine/Scheduler.h"
#include "engine/Vornic.h"

namespace vornic {

/// What exists from the time the host sets the audio parameters.
struct Engine {
    explicit Engine(int buses) : busCount(buses), scheduler(buses) {}

    const int busCount;
    BusGraph graph;                                     // the parsing thread's
    Scheduler scheduler;                                // see there
    BusBuffers audioin_buffer, aux_buffer, out_buffer;  // the audio thread's
    Devices devices;
};

/// Only while rtsetparams_was_called().
Engine& engine();

}  // namespace vornic
