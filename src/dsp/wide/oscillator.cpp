#include "dsp/wide/oscillator.h"

#include "dsp/wide/path.h"
#include <algorithm>
#include <bit>
#include <cmath>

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
/// sum of a step doubles the lanes that it holds, within each four lanes, and then the lower four's
/// total goes onto the upper four.
template <bool kWrapped, Path kPath, typename L>
[[gnu::always_inline]] inline L runningSums(L x, uint32_t period)
{
    const auto add = [&](L a, L b) {
        if constexpr (kWrapped)
            return wrappedSum(a, b, period);
        else
            return a + b;
    };
    x = add(x, shiftedUpWithinFours<1, kPath>(x));
    x = add(x, shiftedUpWithinFours<2, kPath>(x));
    if constexpr (widthOf<L>() > 4)
        x = add(x, fourthAboveFour<kPath>(x));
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
    /// Lane k plays every kWidth-th frame from the k-th on; the frames after the last block are
    /// the first lanes of one more, worked out whole at the phases that the frames reach.
    template <typename L, Path kPath>
    [[gnu::always_inline]] static void run(Phasor* phasor, float* out, size_t frames)
    {
        const Phasor at = *phasor;
        uint32_t phase = at.phase;
        if constexpr (kIsScalar<L>) {
            for (size_t i = 0; i < frames; ++i) {
                out[i] = sampleAt(at.table, at.period, phase);
                phase = wrappedSum(phase, at.increment, at.period);
            }
        } else {
            using Phases = Like<uint32_t, L>;
            constexpr size_t kWidth = widthOf<L>();
            uint32_t stride = at.increment;
            Phases phases = spread<Phases>(phase, stride, at.period);
            const Phases step = Phases{} + stride;
            size_t i = 0;
            // Two blocks a turn, which share the turn's count and branch and the test for a lane
            // in the last entry; a pair with such a lane goes block by block.
            for (; i + 2 * kWidth <= frames; i += 2 * kWidth) {
                const Phases next = wrappedSum(phases, step, at.period);
                if (any<kPath>(atLastEntry(at.period, phases) | atLastEntry(at.period, next)))
                    [[unlikely]] {
                    store(out + i, sampleAt<kPath>(at.table, at.period, phases));
                    store(out + i + kWidth, sampleAt<kPath>(at.table, at.period, next));
                } else {
                    store(out + i, sampleWithin<kPath>(at.table, phases));
                    store(out + i + kWidth, sampleWithin<kPath>(at.table, next));
                }
                phases = wrappedSum(next, step, at.period);
            }
            if (i + kWidth <= frames) {
                store(out + i, sampleAt<kPath>(at.table, at.period, phases));
                phases = wrappedSum(phases, step, at.period);
                i += kWidth;
            }
            const size_t left = frames - i;
            if (left > 0)
                storeFirst<kPath>(out + i, sampleAt<kPath>(at.table, at.period, phases), left);
            phase = phases[left];
        }
        phasor->phase = phase;
    }
};

/// For a block of frequencies in their lanes: in each lane, the sum of the increments through it,
/// wrapped into one period.
///
/// Where every step is less than a period over the lanes either way, as most are (and all are where
/// `small` says so), the steps sum to less than a period either way as plain integers and wrap
/// once; otherwise each increment is wrapped, and each sum.
template <Path kPath, typename L>
[[gnu::always_inline]] inline Like<uint32_t, L> sumsOfIncrements(L hz, double fixedPerHertz,
                                                                 uint32_t period, bool small)
{
    using Half = Like<double, HalfOf<L>>;
    const Half low = convert<Half>(lowHalf(hz)) * fixedPerHertz;
    const Half high = convert<Half>(highHalf(hz)) * fixedPerHertz;
    const uint32_t stride = period / widthOf<L>();
    if (small || all<kPath>(withinPeriod(low, stride) & withinPeriod(high, stride))) [[likely]] {
        using Steps = Like<int32_t, L>;
        return wrappedSteps(runningSums<false, kPath>(convert<Steps>(join(low, high)), period),
                            period);
    }
    return runningSums<true, kPath>(incrementsOf<kPath>(hz, fixedPerHertz, period), period);
}

/// Whether every frequency hz + x × deviation, for the x of `signal` (a block of L at least), is
/// certain to step by less than a period over the lanes: worked out on the largest magnitudes with
/// the very float and double operations of each frame, whose rounding keeps their order, so that
/// no frame can step further. Without their signs, floats order as their bits do, and every NaN
/// lies above infinity, so that NaN anywhere fails.
template <typename L>
[[gnu::always_inline]] inline bool withinAStride(const float* signal, size_t frames, float hz,
                                                 float deviation, double fixedPerHertz,
                                                 uint32_t period)
{
    using Bits = Like<uint32_t, L>;
    constexpr size_t kWidth = widthOf<L>();
    constexpr uint32_t kMagnitude = 0x7FFFFFFF;
    Bits peaks{};
    forEachOverlappingBlock<L>(frames, [&](size_t first, size_t) {
        const Bits bits = (Bits)load<L>(signal + first) & kMagnitude;
        peaks = peaks < bits ? bits : peaks;
    });
    const float reach = std::abs(hz) + std::bit_cast<float>(largest(peaks)) * std::abs(deviation);
    return static_cast<double>(reach) * fixedPerHertz < period / kWidth;
}

/// The samples at `phases`, a block of L at a time; where the frames do not end on a block, the
/// last block is the one that ends with them, and writes a few frames again with the same samples.
template <typename L, Path kPath>
[[gnu::always_inline]] inline void samplesAt(const Phasor& at, const uint32_t* phases, float* out,
                                             size_t frames)
{
    using Phases = Like<uint32_t, L>;
    constexpr size_t kWidth = widthOf<L>();
    if (kWidth == 1 || frames < kWidth) {
        for (size_t i = 0; i < frames; ++i)
            out[i] = sampleAt(at.table, at.period, phases[i]);
        return;
    }
    forEachOverlappingBlock<L>(frames, [&](size_t first, size_t) {
        store(out + first, sampleAt<kPath>(at.table, at.period, load<Phases>(phases + first)));
    });
}

/// The carrier's frequency, the deviation at a signal of 1, and the steps of a phase that 1 Hz
/// makes in a frame, within a period.
struct Modulation {
    float hz, deviation;
    double fixedPerHertz;
    uint32_t period;
};

/// The phases after each of `frames` frames (at least a block of L), into phases[1] on, from the
/// phase before them: whole blocks, then the block that ends with the frames after them, which
/// finds again the phases of those it shares with the last whole block. kSmall where
/// withinAStride() has found the steps small. Returns the phase after the last frame.
template <typename L, Path kPath, bool kSmall>
[[gnu::always_inline]] inline uint32_t phasesOfBlocks(const Modulation& m, const float* signal,
                                                      size_t frames, uint32_t phase,
                                                      uint32_t* phases)
{
    using Phases = Like<uint32_t, L>;
    constexpr size_t kWidth = widthOf<L>();
    Phases after = Phases{} + phase;
    forEachOverlappingBlock<L>(frames, [&](size_t first, size_t fresh) {
        // A block begins after the frame that the last block's lane `fresh - 1` ended.
        const Phases before = fresh == kWidth ? lastEverywhere(after) : Phases{} + after[fresh - 1];
        after = wrappedSum(before,
                           sumsOfIncrements<kPath>(m.hz + load<L>(signal + first) * m.deviation,
                                                   m.fixedPerHertz, m.period, kSmall),
                           m.period);
        store(phases + first + 1, after);
    });
    return after[kWidth - 1];
}

struct FillModulated {
    /// In two passes over up to kChunk frames: first the phases, a block at a time, each the phase
    /// before the block plus the sum of the increments through its lane, which is the phase
    /// before the next frame (within one period a sum does not depend on the order of its terms,
    /// so they are the very phases that the frames reach one by one); then the samples at those
    /// phases. Apart, the passes keep the chain from one block to the next short. Fewer frames
    /// than a block go one by one.
    template <typename L, Path kPath>
    [[gnu::always_inline]] static void run(Phasor* phasor, double fixedPerHertz, float hz,
                                           float deviation, float* signal, size_t frames)
    {
        constexpr size_t kWidth = widthOf<L>(), kChunk = 64;
        const Phasor at = *phasor;
        uint32_t phase = at.phase, increment = at.increment;
        alignas(64) uint32_t phases[kChunk + 1];  // before each frame, and after the last
        for (size_t done = 0; done < frames; done += kChunk) {
            float* const chunk = signal + done;
            const size_t count = std::min(frames - done, kChunk);
            phases[0] = phase;
            size_t i = 0;
            if constexpr (kWidth > 1) {
                if (count >= kWidth) {
                    const bool small =
                        withinAStride<L>(chunk, count, hz, deviation, fixedPerHertz, at.period);
                    const Modulation modulation{hz, deviation, fixedPerHertz, at.period};
                    phase = small ? phasesOfBlocks<L, kPath, true>(modulation, chunk, count, phase,
                                                                   phases)
                                  : phasesOfBlocks<L, kPath, false>(modulation, chunk, count, phase,
                                                                    phases);
                    i = count;
                    increment = incrementsOf<kPath>(hz + chunk[count - 1] * deviation,
                                                    fixedPerHertz, at.period);
                }
            }
            for (; i < count; ++i) {
                increment =
                    incrementsOf<kPath>(hz + chunk[i] * deviation, fixedPerHertz, at.period);
                phase = wrappedSum(phase, increment, at.period);
                phases[i + 1] = phase;
            }
            samplesAt<L, kPath>(at, phases, chunk, count);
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
