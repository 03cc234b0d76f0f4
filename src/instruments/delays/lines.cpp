#include "instruments/delays/lines.h"

#include "base/numeric.h"
#include "dsp/wideInstructions.h"

#include <algorithm>
#include <array>

namespace vornic {
namespace {

/// One frame of a feedback delay: `delayed` left the line and `x` is the input. Returns what enters
/// the line, and leaves in `x` the echo, or with kAddInput the input scaled by `gain` and the echo.
template <bool kAddInput>
[[gnu::always_inline]] inline float regenerate(float delayed, float& x, float regeneration,
                                               float gain)
{
    constexpr float kLoudest = 1e12f;
    const float input = kAddInput ? x * gain : x;
    const float echo = delayed * regeneration;
    const float sum = echo + input;
    x = kAddInput ? sum : echo;
    // A regeneration above 1 grows without end; this keeps it finite, and NaN out.
    const float above = -kLoudest < sum ? sum : -kLoudest;
    return above < kLoudest ? above : kLoudest;
}

/// regenerate() of each frame, which vectorises as a loop that also writes the line does not.
template <bool kAddInput>
[[gnu::always_inline]] inline void regenerateSpan(const float* __restrict delayed,
                                                  float* __restrict x, float* __restrict entering,
                                                  size_t count, float regeneration, float gain)
{
    for (size_t i = 0; i < count; ++i)
        entering[i] = regenerate<kAddInput>(delayed[i], x[i], regeneration, gain);
}

template <bool kAddInput>
void regeneratePlain(const float* delayed, float* x, float* entering, size_t count,
                     float regeneration, float gain)
{
    regenerateSpan<kAddInput>(delayed, x, entering, count, regeneration, gain);
}

#ifdef __x86_64__
template <bool kAddInput>
[[gnu::target("avx2")]] void regenerateWithAvx2(const float* delayed, float* x, float* entering,
                                                size_t count, float regeneration, float gain)
{
    regenerateSpan<kAddInput>(delayed, x, entering, count, regeneration, gain);
}
#endif

}  // namespace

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
void FeedbackDelay::runAs(std::span<float> block, double lag, float regeneration, float gain)
{
    // A block that is shorter than the line reads none of the samples that it puts, so it can read
    // them all, work out what enters and put that.
    constexpr size_t kLongestAhead = 256;
    const size_t count = block.size();
    if (count <= kLongestAhead && _line.setSpanDelay(lag, count)) {
        std::array<float, kLongestAhead> delayed;
        _line.readSpan(std::span(delayed).first(count));
        // All is read, so what enters can go straight into the line.
        _line.putSpan(count, [&](float* entering, size_t first, size_t frames) {
#ifdef __x86_64__
            if (useAvx2())
                return regenerateWithAvx2<kAddInput>(&delayed[first], &block[first], entering,
                                                     frames, regeneration, gain);
#endif
            regeneratePlain<kAddInput>(&delayed[first], &block[first], entering, frames,
                                       regeneration, gain);
        });
        return;
    }
    float* x = block.data();
    _line.recirculate(lag, count, [&](float sample) {
        return regenerate<kAddInput>(sample, *x++, regeneration, gain);
    });
}

void FeedbackDelay::run(std::span<float> block, double lag, float regeneration)
{
    runAs<false>(block, lag, regeneration, 1);
}

void FeedbackDelay::addEchoes(std::span<float> block, float gain, double lag, float regeneration)
{
    runAs<true>(block, lag, regeneration, gain);
}

}  // namespace vornic
