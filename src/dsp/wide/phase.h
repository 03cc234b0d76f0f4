// The rules of a fixed-point phase within one period, for one phase or for lanes of them.
#pragma once

#include "dsp/wide/lanes.h"

#include <cstdint>

namespace vornic::wide {

/// a + b wrapped into one period, for a and b within it: the smaller of the sum and the sum less a
/// period, as unsigned numbers, in each lane.
template <typename L>
[[gnu::always_inline]] inline L wrappedSum(L a, L b, uint32_t period)
{
    const L whole = a + b, less = whole - period;
    return less < whole ? less : whole;
}

/// A whole number of steps less than a period either way, as a phase within the period: a period
/// more where it is negative, in each lane. The sum is unsigned, since the lanes that do not take
/// it work it out too.
template <typename L>
[[gnu::always_inline]] inline auto wrappedSteps(L steps, uint32_t period)
{
    using Phases = Like<uint32_t, L>;
    Phases phases;
    if constexpr (kIsScalar<L>)
        phases = static_cast<uint32_t>(steps);
    else
        phases = (Phases)steps;  // the same bits
    return steps < 0 ? phases + period : phases;
}

}  // namespace vornic::wide
