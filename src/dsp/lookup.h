// The ways of reading a borrowed table that all the unit generators share. Positions are in
// entries.
#pragma once

#include "base/numeric.h"

#include <span>

namespace vornic {

/// What an oscillator plays in place of a table that it cannot use.
inline constexpr double kSilentTable[1] = {};

inline std::span<const double> orSilence(std::span<const double> table)
{
    return table.empty() ? kSilentTable : table;
}

/// The entry at or before any position, the end values beyond the ends; 0 from an empty table.
inline double entryAt(std::span<const double> table, double position)
{
    if (table.empty())
        return 0;
    return table[static_cast<std::ptrdiff_t>(confine(position, 0, std::ssize(table) - 1))];
}

/// Like entryAt, but along the straight line between two entries.
inline double interpolateAt(std::span<const double> table, double position)
{
    if (!(position > 0 && position < std::ssize(table) - 1))
        return entryAt(table, position);
    const auto i = static_cast<std::ptrdiff_t>(position);
    return table[i] + (position - i) * (table[i + 1] - table[i]);
}

/// Interpolates in one cycle of a wave, where the first entry follows the last. The phase must lie
/// in [0, size).
inline double interpolateCycle(std::span<const double> table, double phase)
{
    const auto i = static_cast<std::ptrdiff_t>(phase);
    return table[i] + (phase - i) * (table[i + 1 < std::ssize(table) ? i + 1 : 0] - table[i]);
}

}  // namespace vornic
