// What the tests of the spectral processors and vocoders share.
#pragma once

#include "base/messages.h"
#include "support/Host.h"

#include <gmock/gmock.h>

#include <chrono>

namespace vornic::test {

/// How many times faster than real time a score renders, in stereo at 44100 Hz.
inline double realTimeFactor(const std::string& score, const Sound& input, double seconds)
{
    Host host({.printLevel = 0});
    host.setInput(input);
    const auto begin = std::chrono::steady_clock::now();
    const Sound sound = host.play(score);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    EXPECT_TRUE(allFinite(sound[0]) && allFinite(sound[1]));
    return seconds / took.count();
}

/// Whether timings mean anything in this build.
inline constexpr bool kTimed =
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
    false;
#else
    true;
#endif

/// A signal that is `value` at one frame and 0 elsewhere.
inline Signal click(int frames, int at, float value = 10000)
{
    Signal x(frames, 0);
    x[at] = value;
    return x;
}

}  // namespace vornic::test
