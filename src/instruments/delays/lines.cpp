#include "instruments/delays/lines.h"

#include "base/numeric.h"

#include <algorithm>

namespace vornic {

double largestOf(const Instrument& note, int field, double value)
{
    const std::span<const double> table = note.getPFieldTable(field);
    return table.empty() ? value : std::max(value, std::ranges::max(table));
}

double smallestOf(const Instrument& note, int field, double value)
{
    const std::span<const double> table = note.getPFieldTable(field);
    return table.empty() ? value : std::min(value, std::ranges::min(table));
}

std::optional<Odelayi> makeLine(float rate, double seconds, double longestSeconds, long minimum)
{
    const std::optional<int> length = checkedSize(rate * seconds + 0.5, kMaxDelay);
    if (!length || std::max<long>(*length, minimum) == 0)
        return std::nullopt;
    Odelayi line(std::max<long>(*length, minimum));
    line.reserve(confine(rate * longestSeconds + 1, 0, kMaxDelay));
    return line;
}

}  // namespace vornic
