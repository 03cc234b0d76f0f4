// The delay lines of the echo, comb and placement instruments. A line is sized in init() for the
// longest delay that its p-field can ask for, so that the audio thread does not allocate.
#pragma once

#include "dsp/oclass/Odelay.h"
#include "engine/Instrument.h"

#include <optional>
#include <span>

namespace vornic {

/// The largest value of a p-field: its table's maximum if it is a table, else `value`.
double largestOf(const Instrument& note, int field, double value);
/// The smallest value above 0 in the same way, or `value`.
double smallestPositiveOf(const Instrument& note, int field, double value);

/// An interpolating line of (long)(seconds × rate + 0.5) samples, but at least `minimum`, with room
/// to grow to `longestSeconds`. Nothing if that length is 0, or either is beyond the longest line
/// there is.
std::optional<Odelayi> makeLine(float rate, double seconds, double longestSeconds,
                                long minimum = 0);

/// A line that feeds back into itself: what leaves it, times the regeneration, enters again with
/// the new input. The lag is in samples, held to -1 and the longest line (see Odelayi).
class FeedbackDelay {
public:
    FeedbackDelay() = default;
    explicit FeedbackDelay(Odelayi line) : _line(std::move(line)) {}

    /// Replaces each sample of a block by the regenerated sample, which goes back into the line
    /// with the input.
    void run(std::span<float> block, double lag, float regeneration);

    /// Writes each sample of `input` scaled by `gain`, with the regenerated sample added, to `out`
    /// (which may be `input` itself); what goes back into the line is the same as run() gives it
    /// for the scaled input.
    void addEchoes(std::span<const float> input, std::span<float> out, float gain, double lag,
                   float regeneration);

private:
    template <bool kAddInput>
    void runAs(std::span<const float> input, std::span<float> out, double lag, float regeneration,
               float gain);

    Odelayi _line;
};

}  // namespace vornic
