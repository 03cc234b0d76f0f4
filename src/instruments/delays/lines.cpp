#include "instruments/delays/lines.h"

#include "base/numeric.h"
#include "dsp/wideInstructions.h"

#include <algorithm>
#include <array>

#ifdef __x86_64__
#include <immintrin.h>
#endif

namespace vornic {
namespace {

constexpr float kLoudest = 1e12f;

/// One frame of a feedback delay: `delayed` left the line and `x` is the input. Returns what enters
/// the line, and writes to `out` the echo, or with kAddInput the input scaled by `gain` and the
/// echo.
template <bool kAddInput>
[[gnu::always_inline]] inline float regenerate(float delayed, float x, float& out,
                                               float regeneration, float gain)
{
    const float input = kAddInput ? x * gain : x;
    const float echo = delayed * regeneration;
    const float sum = echo + input;
    out = kAddInput ? sum : echo;
    // A regeneration above 1 grows without end; this keeps it finite, and NaN out.
    const float above = -kLoudest < sum ? sum : -kLoudest;
    return above < kLoudest ? above : kLoudest;
}

/// The frames of a run that Odelayi::recirculateSpan() hands over, from the pairs of neighbours at
/// `older`; `out` may be `in`. Each block is read into the stack before anything of it is written,
/// as the line allows, so that the two loops vectorise.
template <bool kAddInput>
void recirculatePlain(const float* older, double fraction, float* entering, const float* in,
                      float* out, size_t frames, float regeneration, float gain)
{
    constexpr size_t kBlock = 256;
    std::array<float, kBlock> delayed;
    for (size_t first = 0; first < frames; first += kBlock) {
        const size_t count = std::min(kBlock, frames - first);
        for (size_t i = 0; i < count; ++i)
            delayed[i] = interpolated(older[first + i], older[first + i + 1], fraction);
        for (size_t i = 0; i < count; ++i)
            entering[first + i] = regenerate<kAddInput>(delayed[i], in[first + i], out[first + i],
                                                        regeneration, gain);
    }
}

#ifdef __x86_64__
/// Eight lanes of a span: all of a block, or those of a mask that the end leaves.
struct Lanes {
    __m256i mask;
    bool all;
};

/// Four frames of interpolated(), from the five samples at `older`, in the lanes of `mask`.
[[gnu::target("avx2")]] inline __m128 interpolatedWithAvx2(const float* older, __m256d fraction,
                                                           __m128i mask, bool all)
{
    const __m128 first = all ? _mm_loadu_ps(older) : _mm_maskload_ps(older, mask);
    const __m128 second = all ? _mm_loadu_ps(older + 1) : _mm_maskload_ps(older + 1, mask);
    const __m256d before = _mm256_cvtps_pd(first), after = _mm256_cvtps_pd(second);
    return _mm256_cvtpd_ps(
        _mm256_sub_pd(after, _mm256_mul_pd(_mm256_sub_pd(after, before), fraction)));
}

/// regenerate() of eight frames: all their samples are read before any is written.
template <bool kAddInput>
[[gnu::target("avx2"), gnu::always_inline]] inline void
regenerateWithAvx2(const float* older, __m256d fraction, float* entering, const float* in,
                   float* out, __m256 regeneration, __m256 gain, Lanes lanes)
{
    const __m128i low = _mm256_castsi256_si128(lanes.mask);
    const __m128i high = _mm256_extracti128_si256(lanes.mask, 1);
    const __m256 delayed =
        _mm256_set_m128(interpolatedWithAvx2(older + 4, fraction, high, lanes.all),
                        interpolatedWithAvx2(older, fraction, low, lanes.all));
    const __m256 x = lanes.all ? _mm256_loadu_ps(in) : _mm256_maskload_ps(in, lanes.mask);
    const __m256 input = kAddInput ? _mm256_mul_ps(x, gain) : x;
    const __m256 echo = _mm256_mul_ps(delayed, regeneration);
    const __m256 sum = _mm256_add_ps(echo, input);
    // As in regenerate(): the maximum takes its second operand where the first is NaN.
    const __m256 held =
        _mm256_min_ps(_mm256_max_ps(sum, _mm256_set1_ps(-kLoudest)), _mm256_set1_ps(kLoudest));
    if (lanes.all) {
        _mm256_storeu_ps(out, kAddInput ? sum : echo);
        _mm256_storeu_ps(entering, held);
    } else {
        _mm256_maskstore_ps(out, lanes.mask, kAddInput ? sum : echo);
        _mm256_maskstore_ps(entering, lanes.mask, held);
    }
}

/// The same frames in one pass, eight at a time, and the last few under a mask.
template <bool kAddInput>
[[gnu::target("avx2")]] void recirculateWithAvx2(const float* older, double fraction,
                                                 float* entering, const float* in, float* out,
                                                 size_t frames, float regeneration, float gain)
{
    const __m256d weight = _mm256_set1_pd(fraction);
    const __m256 feedback = _mm256_set1_ps(regeneration), scale = _mm256_set1_ps(gain);
    size_t i = 0;
    for (; i + 8 <= frames; i += 8)
        regenerateWithAvx2<kAddInput>(older + i, weight, entering + i, in + i, out + i, feedback,
                                      scale, {_mm256_set1_epi32(-1), true});
    if (i < frames) {
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(frames - i)),
                                                _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        regenerateWithAvx2<kAddInput>(older + i, weight, entering + i, in + i, out + i, feedback,
                                      scale, {mask, false});
    }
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
void FeedbackDelay::runAs(std::span<const float> input, std::span<float> out, double lag,
                          float regeneration, float gain)
{
    const size_t count = out.size();
    // A span that is shorter than the line reads none of the samples that it puts, so it can be
    // worked out a block at a time; a longer one, in pieces as long as that, if they are blocks.
    const size_t ahead = _line.setSpanDelay(lag);
    if (ahead >= std::min<size_t>(count, 8)) {
#ifdef __x86_64__
        const auto frames =
            useAvx2() ? recirculateWithAvx2<kAddInput> : recirculatePlain<kAddInput>;
#else
        const auto frames = recirculatePlain<kAddInput>;
#endif
        for (size_t done = 0; done < count; done += ahead)
            _line.recirculateSpan(
                std::min(ahead, count - done),
                [&](const float* older, double fraction, float* entering, size_t first, size_t n) {
                    frames(older, fraction, entering, &input[done + first], &out[done + first], n,
                           regeneration, gain);
                });
        return;
    }
    const float* x = input.data();
    float* y = out.data();
    _line.recirculate(lag, count, [&](float sample) {
        return regenerate<kAddInput>(sample, *x++, *y++, regeneration, gain);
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
