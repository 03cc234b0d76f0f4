// How much faster than real time a score renders.
#pragma once

#include "support/Host.h"

#include <chrono>

namespace vornic::test {

/// Whether the build is one whose speed means something: not under a sanitizer.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kTimedBuild = false;
#else
inline constexpr bool kTimedBuild = true;
#endif

/// The seconds of sound that a score makes per second of rendering, the best of three tries.
inline double realTimeFactor(const std::string& score, const Sound& input, double seconds)
{
    double best = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        Host host({.printLevel = 0});
        host.setInput(input);
        const auto start = std::chrono::steady_clock::now();
        host.play(score, seconds);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::max(best, seconds / took.count());
    }
    return best;
}

}  // namespace vornic::test
