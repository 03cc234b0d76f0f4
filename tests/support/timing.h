// Speed, measured by hand: timings on a shared or sanitized machine mean nothing, so tests assert
// them only when VORNIC_TIMED is set in the environment of an optimised build.
#pragma once

#include "support/Host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace vornic::test {

/// Whether a test should hold a note to its speed.
inline bool timingsCount()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(NDEBUG)
    return false;
#else
    return std::getenv("VORNIC_TIMED") != nullptr;
#endif
}

/// How many times faster than real time a score renders, in stereo at 44100 Hz, with `input` as
/// the host buffer "input". `seconds` is the sound that the score makes.
inline double realTimeFactor(const std::string& score, const Sound& input, double seconds)
{
    Host host({.printLevel = 0});
    if (!input.empty())
        host.setInput(input);
    const auto begin = std::chrono::steady_clock::now();
    host.play(score);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    return seconds / took.count();
}

}  // namespace vornic::test
