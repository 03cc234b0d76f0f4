// The shapes that maketable, makegen and the waveform names have in common. Each takes any numbers
// and any table, and writes nothing outside it. Those that can fail return 0, or -1 after a fatal
// error under the name `caller`.
#pragma once

#include "base/numeric.h"

#include <cstdint>
#include <span>

namespace vornic {

using Numbers = std::span<const double>;

/// A missing number reads as 0.
inline double numberAt(Numbers numbers, size_t index)
{
    return index < numbers.size() ? numbers[index] : 0;
}

/// Whether none of the times, which stand at every `stride`th place, lies below the one before it.
bool timesAscend(Numbers points, size_t stride);

/// The part of the `count` slots from `start` (0 or more) on that lies inside the table.
std::span<double> slotsFrom(std::span<double> table, int64_t start, int64_t count);

/// A straight line over `count` slots, which would reach `to` in the slot after them.
void fillRamp(std::span<double> table, int64_t start, int64_t count, double from, double to);

/// An exponential curve that would reach `to` after `steps` slots. An end at or below 0 counts as
/// 0.00001.
void fillExponential(std::span<double> slots, double steps, double from, double to);

/// Straight lines from value, slot count, value, ...; the last number fills what remains.
int fill_linebrk_table(Numbers breakpoints, std::span<double> table);

/// The same with exponential segments.
int fillExpbrk(Numbers breakpoints, std::span<double> table);

/// What the two callers of fillCurve() call its mishaps.
struct CurveTexts {
    const char *caller, *disorder, *tooShort;
};

/// Curved segments from time, value, curvature, ..., time, value, worked out in the precision of
/// `Real`. There must be two points or more.
template <std::floating_point Real>
int fillCurve(Numbers points, std::span<double> table, const CurveTexts& texts);

/// Sines with the amplitudes of partials 1, 2, 3, ... Each period is cut to a whole number of
/// slots, which scores rely on.
void fill_wave_table(Numbers amplitudes, std::span<double> table, double twoPi = kTwoPi);

/// Sines from triplets of partial number, amplitude and phase in degrees, last triplet first.
void fillPartials(Numbers triplets, std::span<double> table, double twoPi = kTwoPi);

/// A sum of Chebyshev polynomials from a divisor and the weights of degrees 1, 2, 3, ...
int fillChebyshev(Numbers numbers, std::span<double> table, const char* caller);

enum WindowType { kHanning = 1, kHamming = 2 };

/// False if there is no such window.
bool fillWindow(int type, std::span<double> table);

}  // namespace vornic
