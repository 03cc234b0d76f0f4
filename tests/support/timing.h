// Speed, measured by hand: timings on a shared or sanitized machine mean nothing, so tests assert
// them only when VORNIC_TIMED is set in the environment of an optimised build.
#pragma once

#include "support/Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>

#include <time.h>

namespace vornic::test {

/// The processor time, in seconds, that this thread spends in `work`. Unlike the time on the wall
/// it does not grow when other processes share the machine, so a bound on work that must not take
/// for ever can hold in any build.
inline double threadSecondsOf(auto&& work)
{
    const auto now = [] {
        timespec time{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) * 1e-9;
    };
    const double begin = now();
    work();
    return now() - begin;
}

/// How many times slower than other builds the code of this one runs: the thread sanitizer watches
/// every access to memory, which costs about ten times the work itself, and a cross build's tests
/// run under an emulator, thirty to sixty times slower.
#if defined(__SANITIZE_THREAD__)
inline constexpr double kBuildSlowdown = 10;
#elif defined(VORNIC_EMULATED)
inline constexpr double kBuildSlowdown = 60;
#else
inline constexpr double kBuildSlowdown = 1;
#endif

/// The most processor time that one tick takes while `score` plays for `seconds`, with `input` as
/// the host buffer "input". A bound on it that only a stall could pass holds in any build.
inline double slowestTick(Settings settings, const std::string& score, const Sound& input,
                          double seconds)
{
    Host host(settings);
    if (!input.empty())
        host.setInput(input);
    EXPECT_EQ(host.parse(score), 0) << score;
    double slowest = 0;
    const auto ticks = static_cast<long>(std::ceil(seconds * settings.rate / settings.frames));
    for (long k = 0; k < ticks; ++k)
        slowest = std::max(slowest, threadSecondsOf([&] { host.tick(); }));
    return slowest;
}

/// Whether a test should hold a note to its speed.
inline bool timingsCount()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(NDEBUG)
    return false;
#else
    return std::getenv("VORNIC_TIMED") != nullptr;
#endif
}

/// The seconds of sound that `seconds` of a score make per second of rendering, in stereo at
/// 44100 Hz with `input` as the host buffer "input": the best of three tries, since the machine
/// may be busy.
inline double realTimeFactor(const std::string& score, const Sound& input, double seconds)
{
    double best = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        Host host({.printLevel = 0});
        if (!input.empty())
            host.setInput(input);
        const auto start = std::chrono::steady_clock::now();
        host.play(score, seconds);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::max(best, seconds / took.count());
    }
    return best;
}

/// Each note, after `prelude`, renders its `seconds` at least 50 times faster than real time (held
/// only when timings count), and all of them together allocate nothing in a tick.
inline void expectFastAndAllocationFree(const std::string& prelude,
                                        std::span<const char* const> notes, double seconds,
                                        const Sound& input = {})
{
    constexpr double kFasterThanRealTime = 50;
    std::string all = prelude;
    for (const char* note : notes) {
        if (timingsCount()) {
            EXPECT_GT(realTimeFactor(prelude + note, input, seconds), kFasterThanRealTime) << note;
        }
        all += note;
        all += "\n";
    }
    EXPECT_EQ(Host::tickAllocations(all, input), 0);
}

}  // namespace vornic::test
