// What goes back to the host at the end of a tick, besides sound. The polling functions that raise
// the callbacks are in vornic.h.
#pragma once

#include <vornic/vornic.h>

#include <span>

namespace vornic {

inline constexpr int kMaxHostValues = 1024;

/// From run(): the host gets one bang for this tick, however many are posted.
VORNIC_API void postBang();

/// From run(): the host gets the list that was posted last in this tick, unless it is empty.
VORNIC_API void postValues(std::span<const float> values);

}  // namespace vornic
