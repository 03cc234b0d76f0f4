// A fixed delay line read in seconds, and a reverberator of combs. Only the set-up routines
// allocate, and only when a length changes.
#pragma once

#include "dsp/Ring.h"
#include "dsp/procedural/History.h"

#include <vornic/vornic.h>

#include <array>

namespace vornic {

struct DelayState {
    Ring<float> line;
    float rate = 0;  ///< truncated to whole hertz
};

/// Makes a cleared line.
VORNIC_API void delset(float rate, float longestDelay, DelayState& state);

inline void delput(float x, DelayState& state)
{
    state.line.put(x);
}

/// A delay of one sample period gives the sample last put, and one of 0 (or less) the oldest. A
/// delay beyond the line wraps once, and from there on gives 0.
inline float delget(float delay, const DelayState& state)
{
    const int age = std::max(saturate(state.rate * delay + 0.5), 0);
    const int slot = state.line.slotOf(age);
    return slot < 0 ? 0 : state.line[slot];
}

struct CombState {
    Ring<float> line;
    float gain = 0;
};

/// Times are in seconds. The line is cleared in any case if its length changes.
VORNIC_API void combset(float rate, float loopTime, float reverbTime, History history,
                        CombState& state);

struct ReverbState {
    std::array<CombState, 4> combs;
    std::array<CombState, 2> allpasses;
};

VORNIC_API void rvbset(float rate, float reverbTime, History history, ReverbState& state);

/// Four combs side by side, into two allpasses in a row.
inline float reverb(float x, ReverbState& state)
{
    const auto comb = [x](CombState& section) {
        const float delayed = section.line.oldest();
        section.line.put(section.gain * delayed + x);
        return delayed;
    };
    auto& [a, b, c, d] = state.combs;
    const float sum = comb(a) + (comb(b) + comb(c) + comb(d));

    CombState &first = state.allpasses[0], &second = state.allpasses[1];
    const float diffused =
        allpassStep(sum, first.gain, first.line.oldest(), [&](float v) { first.line.put(v); });

    const float delayed = second.line.oldest();
    const auto entering = static_cast<float>(diffused * 0.25 + double(second.gain) * delayed);
    second.line.put(entering);
    return delayed - second.gain * entering;
}

}  // namespace vornic
