// The rule of a line that feeds back into itself, for one frame or for lanes of frames.
#pragma once

#include "dsp/wide/lanes.h"

#include <cstddef>

namespace vornic::wide {

/// A regeneration above 1 grows without end; what enters the line is held within this.
constexpr float kLoudest = 1e12f;

/// One frame of a feedback delay in each lane: `delayed` left the line and `x` is the input.
/// Returns what enters the line, and writes to `out` the echo, or with kAddInput the input scaled
/// by `gain` and the echo. What enters is held to ±limit, and NaN enters as -limit.
template <bool kAddInput, typename L>
[[gnu::always_inline]] inline L regenerate(L delayed, L x, L& out, float regeneration, float gain,
                                           float limit = kLoudest)
{
    const L input = kAddInput ? x * gain : x;
    const L echo = delayed * regeneration;
    const L sum = echo + input;
    out = kAddInput ? sum : echo;
    const L low = L{} - limit, high = L{} + limit;  // in every lane
    const L above = low < sum ? sum : low;
    return above < high ? above : high;
}

/// The frames of a run that Odelayi::recirculateSpan() hands over, from the pairs of neighbours at
/// `older`, weighed with `fraction`: each writes what enters the line at `entering` and its echo
/// at `out`, which may be `in`.
template <bool kAddInput>
void recirculate(const float* older, double fraction, float* entering, const float* in, float* out,
                 size_t frames, float regeneration, float gain);

}  // namespace vornic::wide
