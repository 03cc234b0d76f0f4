#pragma once

#include <chrono>
#include <cstdint>

namespace vornic {

/// A seed that differs from run to run: the microseconds within the current second.
inline uint32_t timeSeed()
{
    using namespace std::chrono;
    const auto now = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    return static_cast<uint32_t>((now % seconds(1)).count());
}

}  // namespace vornic
