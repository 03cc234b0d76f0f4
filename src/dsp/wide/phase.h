// The rules of a fixed-point phase within one period, for one phase or for lanes of them.
#pragma once

#include "base/numeric.h"
#include "dsp/wide/lanes.h"

#include <cmath>
#include <cstdint>

namespace vornic::wide {

/// One table entry in a 16.16 fixed-point phase.
constexpr uint32_t kEntry = 1 << 16;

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

/// Whether each lane of steps lies within a period either way; NaN does not.
template <typename D>
[[gnu::always_inline]] inline auto withinPeriod(D steps, uint32_t period)
{
    const double bound = period;
    return (-bound < steps) & (steps < bound);
}

/// Steps within a period either way, truncated and wrapped into one period, in each lane.
template <typename D>
[[gnu::always_inline]] inline Like<uint32_t, D> fixedPhaseWithin(D steps, uint32_t period)
{
    return wrappedSteps(convert<Like<int32_t, D>>(steps), period);
}

/// Any number of steps, truncated and wrapped into one period: within a period either way, as
/// nearly all are, by fixedPhaseWithin(). The result stays below 2^31, so that the sum of two
/// cannot overflow.
inline uint32_t fixedPhase(double steps, uint32_t period)
{
    if (withinPeriod(steps, period)) [[likely]]
        return fixedPhaseWithin(steps, period);
    return static_cast<uint32_t>(wrapPhase(std::trunc(steps), period));
}

}  // namespace vornic::wide
