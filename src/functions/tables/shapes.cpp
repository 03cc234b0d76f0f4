/*
 * Computes the values of tables from lists of numbers and writes them into slots that the caller
 * owns, without resizing. Breakpoint shapes share one walker, which moves a start position along
 * the table and leaves each segment to a ramp or an exponential. Curves convert times to slots by
 * themselves. Segments are clipped to the table through slotsFrom, while their slopes still follow
 * the full count. Waves, partials and Chebyshev sums add into a table that they first clear.
 */
#include "functions/tables/shapes.h"

#include "base/messages.h"

#include <algorithm>
#include <utility>

namespace vornic {
namespace {

/// Walks value, slot count, value, ... and has `draw(start, count, from, to)` fill each segment.
template <class Draw>
int fillBreakpoints(Numbers breakpoints, std::span<double> table, const char* caller,
                    int leastCount, Draw draw)
{
    // 64 bits wide, so that adding a count as large as an int can hold does not overflow.
    int64_t start = 0;
    for (size_t i = 1; i < breakpoints.size(); i += 2) {
        const int count = saturate(breakpoints[i]);
        if (count < leastCount)
            return die(caller, "Bad time argument.");
        draw(start, breakpoints[i], breakpoints[i - 1], numberAt(breakpoints, i + 1));
        start += count;
        // The segment has been drawn already, clipped to the table. Stopping here also keeps
        // `start` within the table for the subspan below.
        if (start > std::ssize(table)) {
            vornic_warn(caller, "The number of points requested exceeds the table size..."
                                "ignoring the excess.");
            return 0;
        }
    }
    // The last value holds to the end: with lines, 0, 4, 1 in 6 slots gives 0, 0.25, 0.5, 0.75, 1,
    // 1.
    std::ranges::fill(table.subspan(start), breakpoints.empty() ? 0 : breakpoints.back());
    return 0;
}

/// Step `j` of the `steps` that lead from one value to another.
template <class Real>
Real curveAt(Real j, Real steps, Real from, Real to, Real curvature)
{
    const Real whole = 1 - std::exp(curvature);
    if (whole == 0)  // also a curvature too slight to show in this precision
        return from + j * (to - from) / steps;
    if (std::isinf(whole))  // the same curve, in a form that does not overflow
        return from + (to - from) * std::exp((j - steps) * curvature / steps);
    return from + (to - from) * (1 - std::exp(j * curvature / steps)) / whole;
}

}  // namespace

bool timesAscend(Numbers points, size_t stride)
{
    // `stride` is the distance between times in the list. Equal times pass; the negated test makes
    // a NaN fail.
    for (size_t i = stride; i < points.size(); i += stride)
        if (!(points[i] >= points[i - stride]))
            return false;
    return true;
}

std::span<double> slotsFrom(std::span<double> table, int64_t start, int64_t count)
{
    // `start` must not be negative, but it may lie past the end, which gives no slots. In a table
    // of 8, start 6 and count 5 give the last 2.
    const std::span<double> rest = table.subspan(std::min<int64_t>(start, std::ssize(table)));
    return rest.first(std::clamp<int64_t>(count, 0, std::ssize(rest)));
}

void fillRamp(std::span<double> table, int64_t start, int64_t count, double from, double to)
{
    // Divides by the full count, so clipping does not change the slope. The end value is left to
    // whatever comes next, and a count of 0 has no slots, so the division is not reached.
    for (int k = 0; double& slot : slotsFrom(table, start, count))
        slot = from + k++ * (to - from) / count;
}

void fillExponential(std::span<double> slots, double steps, double from, double to)
{
    // A ratio needs positive ends, so zero and negative values become a tiny positive one.
    const auto positive = [](double value) { return value <= 0 ? 0.00001 : value; };
    double value = positive(from);
    // The factor that reaches `to` after `steps` multiplications: from 1 to 16 in 4 steps it is 2,
    // which fills 1, 2, 4, 8.
    const double ratio = std::pow(positive(to) / value, 1 / steps);
    for (double& slot : slots) {
        slot = value;
        value *= ratio;
    }
}

int fill_linebrk_table(Numbers breakpoints, std::span<double> table)
{
    // A count of 0 is allowed here and makes a jump between two values.
    return fillBreakpoints(breakpoints, table, "maketable (linebrk)", 0,
                           [&](int64_t start, double count, double from, double to) {
                               fillRamp(table, start, saturate(count), from, to);
                           });
}

int fillExpbrk(Numbers breakpoints, std::span<double> table)
{
    // At least 1, because the count becomes the divisor in the exponent.
    return fillBreakpoints(breakpoints, table, "maketable (expbrk)", 1,
                           [&](int64_t start, double count, double from, double to) {
                               const auto slots = slotsFrom(table, start, saturate(count));
                               fillExponential(slots, count, from, to);
                           });
}

template <std::floating_point Real>
int fillCurve(Numbers points, std::span<double> table, const CurveTexts& texts)
{
    // Needs at least two points, laid out as time, value, curvature, with no curvature after the
    // last.
    const Real lastTime = points[points.size() - 2];
    if (!(lastTime > 0) || !timesAscend(points, 3))
        return die(texts.caller, "%s", texts.disorder);

    // Puts the last time on the last slot, provided that the first is zero.
    const Real scale = (std::ssize(table) - 1) / lastTime;
    const auto slotOf = [scale](Real time) -> int64_t {
        return saturate(std::floor(time * scale + Real(0.5)));
    };
    int64_t start = 0;
    for (size_t i = 0; i + 3 < points.size(); i += 3) {
        const Real from = points[i + 1], curvature = points[i + 2], to = points[i + 4];
        const int64_t steps = std::max<int64_t>(slotOf(points[i + 3]) - slotOf(points[i]), 0);
        if (steps == 0)
            vornic_warn(texts.caller, "%s", texts.tooShort);
        // Takes one slot more than the steps, so that the end value is written too. The next
        // segment starts on that same slot with the same value. With 5 slots and times 0, 1, 2,
        // the segments cover slots 0 to 2 and 2 to 4.
        for (int j = 0; double& slot : slotsFrom(table, start, steps + 1))
            slot = steps == 0 ? from : curveAt<Real>(j++, steps, from, to, curvature);
        start += steps;
    }
    return 0;
}

// The template's body is in this file, so the versions that other files call have to be
// instantiated here.
template int fillCurve<float>(Numbers, std::span<double>, const CurveTexts&);
template int fillCurve<double>(Numbers, std::span<double>, const CurveTexts&);

void fill_wave_table(Numbers amplitudes, std::span<double> table, double twoPi)
{
    std::ranges::fill(table, 0);
    // A partial above the table's length has no period, and is left out.
    for (size_t partial = std::min(amplitudes.size(), table.size()); partial > 0; --partial) {
        const double amplitude = amplitudes[partial - 1];
        // Whole-number division: partial 3 in 1000 slots repeats after 333 slots, not 333.33.
        const size_t period = table.size() / partial;
        if (amplitude != 0)
            for (size_t i = 0; i < table.size(); ++i)
                table[i] += amplitude * std::sin(twoPi * i / period);
    }
}

void fillPartials(Numbers triplets, std::span<double> table, double twoPi)
{
    std::ranges::fill(table, 0);
    for (size_t end = triplets.size(); end >= 3; end -= 3) {
        const double partial = triplets[end - 3], amplitude = triplets[end - 2];
        // Here the period may be fractional, and the phase turns from degrees into a part of a
        // cycle. Partial 0 has an infinite period, so i / period stays 0 and the phase alone sets
        // the value.
        const double period = table.size() / partial, phase = triplets[end - 1] / 360;
        if (amplitude != 0)
            for (size_t i = 0; i < table.size(); ++i)
                table[i] += amplitude * std::sin(twoPi * (i / period + phase));
    }
}

int fillChebyshev(Numbers numbers, std::span<double> table, const char* caller)
{
    std::ranges::fill(table, 0);
    if (numbers.size() < 2)
        return 0;
    // The first number narrows the range of x, and the rest are weights from the first harmonic
    // up. A divisor of 2 makes x run from -0.5 to 0.5.
    const double divisor = numbers[0];
    if (divisor == 0)
        return die(caller, "The divisor cannot be zero.");

    // Makes x symmetrical for an even length: 1024 slots give 511.5, so slot 0 is -1 and slot 1023
    // is 1, before the divisor.
    const double middle = table.size() / 2 - 0.5;
    for (size_t i = 0; i < table.size(); ++i) {
        const double x = (i / middle - 1) / divisor;
        double previous = 1, current = x;
        for (double weight : numbers.subspan(1)) {
            table[i] += weight * current;
            // The Chebyshev recurrence. The new term is computed from the old `previous` before
            // exchange returns the old `current` to replace it.
            previous = std::exchange(current, 2 * x * current - previous);
        }
    }
    return 0;
}

bool fillWindow(int type, std::span<double> table)
{
    if (type != kHanning && type != kHamming)
        return false;
    const double offset = type == kHanning ? 0.5 : 0.54, depth = type == kHanning ? 0.5 : 0.46;
    // Dividing by the length, not by one less, makes the window periodic: the low point at slot 0
    // is not repeated in the last slot.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = offset - depth * std::cos(kTwoPi * i / table.size());
    return true;
}

}  // namespace vornic
