// Table oscillators whose phase the caller keeps. Phase and increment are in table entries
// (increment = length × frequency ÷ rate) and may have any value; an empty table is silent.
#pragma once

#include "dsp/lookup.h"

#include <vornic/vornic.h>

namespace vornic {

/// Returns the phase to read at, in [0, length), and leaves `phase` one increment further on.
inline double stepPhase(float& phase, float increment, size_t length)
{
    const auto period = static_cast<float>(std::ptrdiff_t(length));
    const float now = wrapPhase(phase, period);
    phase = wrapPhase(now + increment, period);
    return now;
}

inline float oscil(float amplitude, float increment, std::span<const double> table, float& phase)
{
    table = orSilence(table);
    const auto i = static_cast<std::ptrdiff_t>(stepPhase(phase, increment, table.size()));
    return static_cast<float>(amplitude * table[i]);
}

inline float oscili(float amplitude, float increment, std::span<const double> table, float& phase)
{
    table = orSilence(table);
    const double now = stepPhase(phase, increment, table.size());
    return static_cast<float>(amplitude * interpolateCycle(table, now));
}

/// The length of the sine table of buzz and bbuzz. A shorter one gives silence.
inline constexpr int kBuzzTableLength = 1024;

/// A band-limited pulse of equal cosine harmonics. There are two pulses to a cycle of the table.
/// Silent with no harmonics.
VORNIC_API float buzz(float amplitude, float increment, float harmonics,
                      std::span<const double> sine, float& phase);
VORNIC_API void bbuzz(float amplitude, float increment, float harmonics,
                      std::span<const double> sine, float& phase, std::span<float> out);

}  // namespace vornic
