// The rule by which a sample enters a bus, and the mix of a span into one bus or two.
#pragma once

#include "dsp/wide/lanes.h"

#include <cstddef>

namespace vornic::wide {

/// What a sample adds to a bus, in each lane. One that is not finite would spoil every note on the
/// bus and every effect after it, so it goes in as silence: x - x is 0 for every finite x and NaN
/// otherwise.
template <typename L>
[[gnu::always_inline]] inline L audible(L x)
{
    const L zero{};
    return x - x == zero ? x : zero;  // NOLINT(misc-redundant-expression): the point of it
}

/// Adds each frame of `mono` times its gain to `first`, the gain being `amp`, or with `gains` its
/// own there. With `second`, channel 0 gets the share `pan` of that and `second` the rest.
void addPanned(float* first, float* second, const float* mono, const float* gains, size_t frames,
               float amp, float pan);

}  // namespace vornic::wide
