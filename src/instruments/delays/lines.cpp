#include "instruments/delays/lines.h"

#include "base/numeric.h"

#include <algorithm>

namespace vornic {

double largestOf(const Instrument& note, int field, double value)
{
    const std::span<const double> table = note.getPFieldTable(field);
    return table.empty() ? value : std::max(value, std::ranges::max(table));
}

double smallestPositiveOf(const Instrument& note, int field, double value)
{
    for (const double x : note.getPFieldTable(field))
        if (x > 0 && x < value)
            value = x;
    return value;
}

std::optional<Odelayi> makeLine(float rate, double seconds, double longestSeconds, long minimum)
{
    const std::optional<int> length = checkedSize(rate * seconds + 0.5, kMaxDelay);
    if (!length || std::max<long>(*length, minimum) == 0 || !(rate * longestSeconds < kMaxDelay))
        return std::nullopt;
    // Of just that length, since a lag below 2 reads the oldest sample; a lag of the whole length
    // grows the line at its first sample, into the room reserved here.
    Odelayi line(std::max<long>(*length, minimum));
    line.reserve(confine(rate * longestSeconds + 1, 0, kMaxDelay));
    return line;
}

}  // namespace vornic
