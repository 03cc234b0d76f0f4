#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>

namespace vornic {

/// Where the seeds that differ from run to run come from. Any thread may read it; a test that needs
/// a score which draws from the clock to play the same every time fixes it first.
struct SeedClock {
    static constexpr int64_t kRunning = -1;
    std::atomic<int64_t> fixed{kRunning};
};

inline SeedClock seedClock;

/// From now on every clock seed is `value`, or, with SeedClock::kRunning, the clock again.
inline void fixSeedClock(int64_t value)
{
    seedClock.fixed.store(value, std::memory_order_relaxed);
}

/// A seed that differs from run to run: the microseconds within the current second.
inline uint32_t timeSeed()
{
    using namespace std::chrono;
    if (const int64_t fixed = seedClock.fixed.load(std::memory_order_relaxed); fixed >= 0)
        return static_cast<uint32_t>(fixed);
    const auto now = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    return static_cast<uint32_t>((now % seconds(1)).count());
}

/// Another such seed: the seconds since 1970.
inline int64_t timeSeedSeconds()
{
    if (const int64_t fixed = seedClock.fixed.load(std::memory_order_relaxed); fixed >= 0)
        return fixed;
    return static_cast<int64_t>(std::time(nullptr));
}

}  // namespace vornic
