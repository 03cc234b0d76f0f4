#include "dsp/wide/oscillator.h"

#include "dsp/wide/path.h"

namespace vornic::wide {
namespace {

/// Phases that lane k starts k increments ahead of `phase`, and the increment of a whole block of
/// lanes. Below an increment of a period over the lanes, as most are, no lane passes a period and
/// the offsets are products; otherwise they are doubled step by step.
template <typename Phases>
[[gnu::always_inline]] inline Phases spread(uint32_t phase, uint32_t& increment, uint32_t period)
{
    constexpr uint32_t kWidth = widthOf<Phases>();
    const Phases lanes = laneNumbers<Phases>();
    Phases phases = Phases{} + phase;
    if (increment < period / kWidth) [[likely]] {
        phases = wrappedSum(phases, lanes * increment, period);
        increment *= kWidth;
        return phases;
    }
    for (uint32_t bit = 1; bit < kWidth; bit *= 2) {
        phases = wrappedSum(phases, (Phases)((lanes & bit) != 0) & increment, period);
        increment = wrappedSum(increment, increment, period);
    }
    return phases;
}

/// In each lane, the sum of the lanes through it, as plain integers or wrapped into `period`: each
/// sum of a step doubles the lanes that it holds.
template <bool kWrapped, typename L>
[[gnu::always_inline]] inline L runningSums(L x, uint32_t period)
{
    const auto add = [&](L a, L b) {
        if constexpr (kWrapped)
            return wrappedSum(a, b, period);
        else
            return a + b;
    };
    x = add(x, shiftedUp<1>(x));
    x = add(x, shiftedUp<2>(x));
    if constexpr (widthOf<L>() > 4)
        x = add(x, shiftedUp<4>(x));
    return x;
}

/// The increment of each frequency `hz` in each lane: single-precision frequencies, stepped in
/// doubles. Eight lanes of doubles go in two halves, and where one of them is not within a period,
/// or not a number, all go one by one.
template <Path kPath, typename L>
[[gnu::always_inline]] inline Like<uint32_t, L> incrementsOf(L hz, double fixedPerHertz,
                                                             uint32_t period)
{
    if constexpr (kIsScalar<L>) {
        return fixedPhase(hz * fixedPerHertz, period);
    } else {
        static_assert(widthOf<L>() == 8);
        using Doubles = Like<double, HalfOf<L>>;
        const Doubles low = convert<Doubles>(lowHalf(hz)) * fixedPerHertz;
        const Doubles high = convert<Doubles>(highHalf(hz)) * fixedPerHertz;
        if (all<kPath>(withinPeriod(low, period) & withinPeriod(high, period))) [[likely]]
            return join(fixedPhaseWithin(low, period), fixedPhaseWithin(high, period));
        Like<uint32_t, L> increments;
        for (size_t k = 0; k < widthOf<L>(); ++k)
            increments[k] = incrementsOf<kPath>(hz[k], fixedPerHertz, period);
        return increments;
    }
}

struct Fill {
    /// Lane k plays every kWidth-th frame from the k-th on; the frames after the last block go one
    /// by one.
    template <typename L, Path kPath>
    [[gnu::always_inline]] static void run(Phasor* phasor, float* out, size_t frames)
    {
        using Phases = Like<uint32_t, L>;
        const Phasor at = *phasor;
        uint32_t phase = at.phase;
        size_t i = 0;
        if constexpr (!kIsScalar<L>) {
            if (frames >= widthOf<L>()) {
                uint32_t stride = at.increment;
                Phases phases = spread<Phases>(phase, stride, at.period);
                for (; i + widthOf<L>() <= frames; i += widthOf<L>()) {
                    store(out + i, sampleAt<kPath>(at.table, at.period, phases));
                    phases = wrappedSum(phases, Phases{} + stride, at.period);
                }
                phase = phases[0];
            }
        }
        for (; i < frames; ++i) {
            out[i] = sampleAt(at.table, at.period, phase);
            phase = wrappedSum(phase, at.increment, at.period);
        }
        phasor->phase = phase;
    }
};

/// For a block of frequencies in their lanes: the sums of their increments before each lane, and
/// the sum of them all in every lane, each wrapped into one period.
///
/// Where every step is less than a period over the lanes either way, as most are, the steps sum to
/// less than a period either way as plain integers and wrap once; otherwise each increment is
/// wrapped, and each sum.
template <Path kPath, typename L>
[[gnu::always_inline]] inline void sumsOfIncrements(L hz, double fixedPerHertz, uint32_t period,
                                                    Like<uint32_t, L>& before,
                                                    Like<uint32_t, L>& total)
{
    using Half = Like<double, HalfOf<L>>;
    const Half low = convert<Half>(lowHalf(hz)) * fixedPerHertz;
    const Half high = convert<Half>(highHalf(hz)) * fixedPerHertz;
    const uint32_t small = period / widthOf<L>();
    if (all<kPath>(withinPeriod(low, small) & withinPeriod(high, small))) [[likely]] {
        using Steps = Like<int32_t, L>;
        const Steps steps = convert<Steps>(join(low, high));
        const Steps through = runningSums<false>(steps, period);
        before = wrappedSteps(through - steps, period);
        total = wrappedSteps(lastEverywhere(through), period);
        return;
    }
    const Like<uint32_t, L> through =
        runningSums<true>(incrementsOf<kPath>(hz, fixedPerHertz, period), period);
    before = shiftedUp<1>(through);
    total = lastEverywhere(through);
}

struct FillModulated {
    /// A block's phases are the phase before it and the sums of the increments before each lane:
    /// within one period a sum does not depend on the order of its terms, so they are the very
    /// phases that the frames reach one by one. The frames after the last block go one by one.
    template <typename L, Path kPath>
    [[gnu::always_inline]] static void run(Phasor* phasor, double fixedPerHertz, float hz,
                                           float deviation, float* signal, size_t frames)
    {
        using Phases = Like<uint32_t, L>;
        const Phasor at = *phasor;
        uint32_t phase = at.phase, increment = at.increment;
        size_t i = 0;
        if constexpr (!kIsScalar<L>) {
            if (frames >= widthOf<L>()) {
                Phases start = Phases{} + phase;
                L frequencies{};
                for (; i + widthOf<L>() <= frames; i += widthOf<L>()) {
                    frequencies = hz + load<L>(signal + i) * deviation;
                    Phases before, total;
                    sumsOfIncrements<kPath>(frequencies, fixedPerHertz, at.period, before, total);
                    store(signal + i, sampleAt<kPath>(at.table, at.period,
                                                      wrappedSum(start, before, at.period)));
                    start = wrappedSum(start, total, at.period);
                }
                phase = start[0];
                increment =
                    incrementsOf<kPath>(frequencies[widthOf<L>() - 1], fixedPerHertz, at.period);
            }
        }
        for (; i < frames; ++i) {
            increment = incrementsOf<kPath>(hz + signal[i] * deviation, fixedPerHertz, at.period);
            signal[i] = sampleAt(at.table, at.period, phase);
            phase = wrappedSum(phase, increment, at.period);
        }
        phasor->phase = phase;
        phasor->increment = increment;
    }
};

}  // namespace

void fill(Phasor& phasor, float* out, size_t frames)
{
    Dispatch<Fill, float, Floats>::run(&phasor, out, frames);
}

void fillModulated(Phasor& phasor, double fixedPerHertz, float hz, float deviation, float* signal,
                   size_t frames)
{
    Dispatch<FillModulated, float, Floats>::run(&phasor, fixedPerHertz, hz, deviation, signal,
                                                frames);
}

}  // namespace vornic::wide
