// The rules of an oscillator that reads one cycle of a table at a 16.16 fixed-point phase, for one
// phase or for lanes of them, and the fills that run them over a span.
#pragma once

#include "dsp/wide/phase.h"

#include <cstddef>
#include <cstdint>

namespace vornic::wide {

/// An oscillator's cycle and where it is in it: `period` is the table's length in 16.16 steps, and
/// the phase and its increment lie within it.
struct Phasor {
    const double* table;
    uint32_t period;
    uint32_t phase;
    uint32_t increment;
};

/// The lanes of P's fraction of an entry, as doubles.
template <typename P>
[[gnu::always_inline]] inline Like<double, P> fractionOf(P phase)
{
    return convert<Like<double, P>>(convert<Like<int32_t, P>>(phase % kEntry)) * (1.0 / kEntry);
}

/// The sample between the entries at `entry` and after them, in doubles, in four lanes, none of
/// which is at the last entry. A pair of neighbours comes in one load, which beats two loads of
/// one.
template <Path kPath, typename P>
[[gnu::always_inline]] inline Like<double, P> betweenNeighbours(const double* table, P entry,
                                                                P phase)
{
    if constexpr (widthOf<P>() == 8) {
        return join(betweenNeighbours<kPath>(table, lowHalf(entry), lowHalf(phase)),
                    betweenNeighbours<kPath>(table, highHalf(entry), highHalf(phase)));
    } else {
        static_assert(widthOf<P>() == 4);
        const auto even = pairs<kPath>(table + entry[0], table + entry[2]);
        const auto odd = pairs<kPath>(table + entry[1], table + entry[3]);
        const auto here = __builtin_shufflevector(even, odd, 0, 4, 2, 6);
        const auto there = __builtin_shufflevector(even, odd, 1, 5, 3, 7);
        return here + (there - here) * fractionOf(phase);
    }
}

/// Whether a lane of the phases lies in the table's last entry, whose next is the first.
template <typename P>
[[gnu::always_inline]] inline auto atLastEntry(uint32_t period, P phase)
{
    return phase / kEntry == period / kEntry - 1;
}

/// sampleAt() for lanes of phases of which none lies in the last entry.
template <Path kPath, typename P>
[[gnu::always_inline]] inline Like<float, P> sampleWithin(const double* table, P phase)
{
    return convert<Like<float, P>>(betweenNeighbours<kPath>(table, phase / kEntry, phase));
}

/// What the cycle gives at each phase of its period: the entry there and the next, the first
/// following the last, weighed by the phase's fraction in doubles.
template <Path kPath = Path::kPlain, typename P>
[[gnu::always_inline]] inline Like<float, P> sampleAt(const double* table, uint32_t period, P phase)
{
    if constexpr (kIsScalar<P>) {
        const P entry = phase / kEntry;
        const uint32_t last = period / kEntry - 1;
        const double here = table[entry], there = table[entry < last ? entry + 1 : 0];
        return static_cast<float>(here + (there - here) * fractionOf(phase));
    } else {
        if (any<kPath>(atLastEntry(period, phase))) [[unlikely]] {
            Like<float, P> samples;
            for (size_t k = 0; k < widthOf<P>(); ++k)
                samples[k] = sampleAt(table, period, phase[k]);
            return samples;
        }
        return sampleWithin<kPath>(table, phase);
    }
}

/// Fills `out` with the samples of the phasor, stepping by its increment, as a sampleAt() and a
/// wrappedSum() for each would, and leaves it at the phase after them.
void fill(Phasor& phasor, float* out, size_t frames);

/// Frequency modulation: replaces each x of `signal` by the sample at the phase, and then steps by
/// the increment of hz + x × deviation, `fixedPerHertz` to the Hz; leaves the phasor with the last
/// increment.
void fillModulated(Phasor& phasor, double fixedPerHertz, float hz, float deviation, float* signal,
                   size_t frames);

}  // namespace vornic::wide
