// A bank of oscillators over one table, read at the entry at or before each position, that run
// side by side, one to a lane.
#pragma once

#include "base/numeric.h"
#include "dsp/wide/lanes.h"

#include <cmath>
#include <cstddef>

namespace vornic::wide {

/// Up to eight oscillators: each sample, each adds its amp times the table's entry at its
/// position, steps its position by its frequency, and its amp and frequency by their steps.
/// Positions and frequencies are in entries.
struct Bank {
    alignas(32) float amp[kLanes], freq[kLanes], position[kLanes], ampStep[kLanes],
        freqStep[kLanes];
};

/// A position brought back into a table of `length` entries after a step of up to one length
/// either way, in each lane; farther steps, and NaN, take the remainder one by one. Both
/// corrections are chosen from the sum at once, which keeps the chain from one sample to the next
/// short: a sum at or past the end, less the length, is never below 0.
template <Path kPath = Path::kPlain, typename L>
[[gnu::always_inline]] inline L wrappedPosition(L position, float length)
{
    const L sum = position;
    position = sum >= length ? sum - length : sum < 0 ? sum + length : sum;
    const auto inside = (position >= 0) & (position < length);
    if constexpr (kIsScalar<L>) {
        if (inside) [[likely]]
            return position;
        return wrapPhase(position, length);
    } else {
        if (all<kPath>(inside)) [[likely]]
            return position;
        for (size_t k = 0; k < widthOf<L>(); ++k)
            position[k] = wrappedPosition(position[k], length);
        return position;
    }
}

/// Adds to each of `frames` outputs the samples of the first `voices` oscillators of the bank in
/// their order, and leaves them where the frames do. The table has `length` entries.
void addBank(const float* table, float length, float* out, size_t frames, Bank& bank,
             size_t voices);

}  // namespace vornic::wide
