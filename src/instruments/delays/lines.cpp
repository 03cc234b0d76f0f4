#include "instruments/delays/lines.h"

#include "base/numeric.h"
#include "dsp/wide/delays.h"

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

template <bool kAddInput>
void FeedbackDelay::runAs(std::span<const float> input, std::span<float> out, double lag,
                          float regeneration, float gain)
{
    const size_t count = out.size();
    // A span that is shorter than the line reads none of the samples that it puts, so it can be
    // worked out a block at a time; a longer one, in pieces as long as that, if they are blocks.
    const size_t ahead = _line.setSpanDelay(lag);
    if (ahead >= std::min<size_t>(count, 8)) {
        for (size_t done = 0; done < count; done += ahead)
            _line.recirculateSpan(
                std::min(ahead, count - done),
                [&](const float* older, double fraction, float* entering, size_t first, size_t n) {
                    wide::recirculate<kAddInput>(older, fraction, entering, &input[done + first],
                                                 &out[done + first], n, regeneration, gain);
                });
        return;
    }
    const float* x = input.data();
    float* y = out.data();
    _line.recirculate(lag, count, [&](float sample) {
        return wide::regenerate<kAddInput>(sample, *x++, *y++, regeneration, gain);
    });
}

void FeedbackDelay::run(std::span<float> block, double lag, float regeneration)
{
    runAs<false>(block, block, lag, regeneration, 1);
}

void FeedbackDelay::addEchoes(std::span<const float> input, std::span<float> out, float gain,
                              double lag, float regeneration)
{
    runAs<true>(input, out, lag, regeneration, gain);
}

}  // namespace vornic
