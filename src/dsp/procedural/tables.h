// Tables read by a note's frame count or by a signal, and the filler of straight lines. No reader
// leaves its table, whatever the arguments; an empty table reads as 0.
#pragma once

#include "dsp/lookup.h"

#include <vornic/vornic.h>

#include <algorithm>

namespace vornic {

/// Spreads a table over a note, from its first entry at the first frame to its last at the last.
struct TableState {
    float lastFrame = 0;
    float lastIndex = 0;

    float position(long frame) const
    {
        return std::min(static_cast<float>(frame) / lastFrame * lastIndex, lastIndex);
    }
};

inline void tableset(float rate, float duration, int size, TableState& state)
{
    state = {static_cast<float>(std::trunc(rate * duration - 0.9999)),
             static_cast<float>(size - 1.0)};
}

inline float vornic_table(long frame, std::span<const double> table, const TableState& state)
{
    return static_cast<float>(entryAt(table, state.position(frame)));
}

inline float tablei(long frame, std::span<const double> table, const TableState& state)
{
    return static_cast<float>(interpolateAt(table, state.position(frame)));
}

/// A rise, a plateau at 1 and a decay. The places are fractions of the note.
struct EnvelopeState {
    float frames = 0;
    float decayStart = 0;
    float riseEnd = 0;
    float tableLength = 0;
    float decayLength = 0;
};

/// Times are in seconds; a negative rise or decay is that fraction of the duration. The tables are
/// as long as the one in the numbered slot.
VORNIC_API void evset(float rate, float duration, float rise, float decay, int slot,
                      EnvelopeState& state);

/// The decay table is read backwards, so one rising table can serve as both.
inline float evp(long frame, std::span<const double> rise, std::span<const double> decay,
                 const EnvelopeState& state)
{
    const auto read = [&](std::span<const double> table, float position) {
        return static_cast<float>(entryAt(table, std::min(position, state.tableLength - 1)));
    };
    const float place = static_cast<float>(frame) / state.frames;
    if (place > state.decayStart)
        return read(decay,
                    state.tableLength * (1 - (place - state.decayStart) / state.decayLength));
    if (place < state.riseEnd)
        return read(rise, place * state.tableLength / state.riseEnd);
    return 1;
}

/// A transfer function over inputs from -1 to 1.
inline float wshape(float x, std::span<const double> table)
{
    const auto position = static_cast<float>((x + 1.0) * ((std::ssize(table) - 1) * 0.5));
    return static_cast<float>(interpolateAt(table, position));
}

/// Fills a table with straight lines through time, value pairs. Times are scaled to the table but
/// not shifted: slots before a positive first time are 0. Returns 0, or -1 after a complaint on
/// standard error if a value is missing or the times run backwards.
VORNIC_API int setline(std::span<const float> pairs, std::span<double> table);

}  // namespace vornic
