/*
 * Prepares the data that the inline readers use: evset converts envelope times into fractions of
 * the note for evp, and setline draws straight lines into a table.
 */
#include "dsp/procedural/tables.h"

#include "base/functionTables.h"

#include <cstdio>

namespace vornic {

void evset(float rate, float duration, float rise, float decay, int slot, EnvelopeState& state)
{
    // With a duration of 2, a rise of -0.25 means 0.5 seconds, which makes riseEnd 0.25.
    const auto seconds = [&](float time) { return time > 0 ? time : -time * duration; };
    state = {.frames = rate * duration,
             .decayStart = (duration - seconds(decay)) / duration,
             .riseEnd = seconds(rise) / duration,
             .tableLength = static_cast<float>(fsize(slot)),
             .decayLength = seconds(decay) / duration};
}

int setline(std::span<const float> pairs, std::span<double> table)
{
    if (pairs.size() % 2 != 0) {
        std::fputs("Something wrong with phrase, check args\n", stderr);
        return -1;
    }
    std::ranges::fill(table, 0);
    // A table without slots would make timePerSlot a division by zero.
    if (pairs.empty() || table.empty())
        return 0;

    const int length = static_cast<int>(table.size());
    const float timePerSlot = (pairs[pairs.size() - 2] - pairs[0]) / length;
    const auto slots = [&](float time) { return saturate(time / timePerSlot + 0.5); };

    int end = 0;
    for (auto rest = pairs; rest.size() >= 4; rest = rest.subspan(2)) {
        const float from = rest[0], to = rest[2];
        const double value = rest[1], change = rest[3] - value;
        // Two pairs at the same time make a jump: the next line simply starts from the new value.
        if (from == to)
            continue;
        const int steps = std::max(slots(to - from), 1);
        // The whole span is `length` slots, so a longer line means that a later time goes back.
        // Lines already drawn stay in the table.
        if (!(from < to) || steps > length) {
            std::fputs(" confusion on phrase card\n", stderr);
            return -1;
        }
        const int start = slots(from);
        end = slots(to);
        for (int j = std::max(start, 0); j < end; ++j) {
            if (j >= length)
                return 0;
            // The line's end value is left to the next line's first slot. Counting from the
            // unclamped `start` keeps the slope right when a line begins before slot 0.
            table[j] = value + change * (static_cast<double>(j) - start) / steps;
        }
    }
    end = std::clamp(end, 0, length);
    // Rounding can leave slots after the last line; they repeat its last entry. If nothing was
    // drawn, as with a single pair, the table takes the last value given.
    const double held = end > 0 ? table[end - 1] : pairs.back();
    std::ranges::fill(table.subspan(end), held);
    return 0;
}

}  // namespace vornic
