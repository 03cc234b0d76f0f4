// A resonator and an all-pole filter. The block forms filter as many samples as `in` has; `out`
// must have as many, and may be the same block.
#pragma once

#include "dsp/procedural/History.h"

#include <vornic/vornic.h>

#include <span>
#include <vector>

namespace vornic {

/// Two poles, with zeros that keep the peak gain near 1 wherever the centre is.
struct ResonatorState {
    float radius = 0, gain = 0, feedback1 = 0, feedback2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

/// Centre and bandwidth are in Hz.
VORNIC_API void rszset(float rate, float centre, float bandwidth, History history,
                       ResonatorState& state);

inline float resonz(float x, ResonatorState& s)
{
    const float y = (x - s.radius * s.x2) * s.gain + s.feedback1 * s.y1 + s.feedback2 * s.y2;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    return s.y1 = y;
}

VORNIC_API void bresonz(std::span<const float> in, ResonatorState& state, std::span<float> out);

struct AllPoleState {
    explicit AllPoleState(int poles = 0) : history(poles > 0 ? 2 * size_t(poles) : 0) {}

    /// Each output is stored twice, so that the latest always lie in one run from `position`.
    std::vector<float> history;
    size_t position = 0;
};

/// There is one coefficient to a pole, and the first weighs the oldest output. With no poles the
/// input passes unchanged.
VORNIC_API void ballpole(std::span<const float> in, AllPoleState& state,
                         std::span<const float> coefficients, std::span<float> out);

}  // namespace vornic
