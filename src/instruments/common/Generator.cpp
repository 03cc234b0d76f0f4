#include "instruments/common/Generator.h"

#include "base/Option.h"
#include "dsp/oclass/Ooscili.h"
#include "dsp/wideInstructions.h"
#include "engine/BusBuffers.h"
#include "fields/PField.h"

#include <cstdarg>

#ifdef __x86_64__
#include <immintrin.h>
#endif

namespace vornic {
namespace {

void complain(const char* name, const char* format, va_list arguments)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    die(name, "%s", text);
}

/// Writes two channels of interleaved frames. With a constant `channels` the loop vectorises.
inline void interleave(float* __restrict out, size_t channels, size_t frames, auto left, auto right)
{
    for (size_t i = 0; i < frames; ++i) {
        out[i * channels] = left(i);
        out[i * channels + 1] = right(i);
    }
}

void writeFrames(std::span<float> out, size_t channels, size_t frames, auto mono, auto left,
                 auto right)
{
    if (channels == 1)
        for (size_t i = 0; i < frames; ++i)
            out[i] = mono(i);
    else if (channels == 2)
        interleave(out.data(), 2, frames, left, right);
    else if (channels > 2)
        interleave(out.data(), channels, frames, left, right);
}

/// Adds frames to one bus, or to two, as addToBus() would add them from the note buffer.
inline void addFrames(float* __restrict bus, size_t frames, auto sample)
{
    for (size_t i = 0; i < frames; ++i)
        bus[i] += audible(sample(i));
}

inline void addFrames(float* __restrict first, float* __restrict second, size_t frames, auto left,
                      auto right)
{
    for (size_t i = 0; i < frames; ++i) {
        first[i] += audible(left(i));
        second[i] += audible(right(i));
    }
}

#ifdef __x86_64__
/// The same loops, eight frames at a time.
[[gnu::target("avx2")]] void addFramesWithAvx2(float* bus, size_t frames, auto sample)
{
    addFrames(bus, frames, sample);
}

[[gnu::target("avx2")]] void addFramesWithAvx2(float* first, float* second, size_t frames,
                                               auto left, auto right)
{
    addFrames(first, second, frames, left, right);
}

/// addFrames() to one bus, where `second` is null, or to two, with AVX2 where the processor has
/// it; else false.
bool addFramesWide(float* first, float* second, size_t frames, auto mono, auto left, auto right)
{
    if (!useAvx2())
        return false;
    if (second)
        addFramesWithAvx2(first, second, frames, left, right);
    else
        addFramesWithAvx2(first, frames, mono);
    return true;
}
#else
bool addFramesWide(float*, float*, size_t, auto, auto, auto)
{
    return false;
}
#endif

#ifdef __x86_64__
/// audible() in each lane.
[[gnu::target("avx2")]] inline __m256 audibleLanes(__m256 x)
{
    return _mm256_and_ps(x, _mm256_cmp_ps(_mm256_sub_ps(x, x), _mm256_setzero_ps(), _CMP_EQ_OQ));
}

/// What eight frames of `mono` add to two buses: `gain` times each, then shares of that.
struct PannedSums {
    __m256 first, second;
};

[[gnu::target("avx2")]] inline PannedSums panned(__m256 first, __m256 second, __m256 mono,
                                                 __m256 gain, __m256 share, __m256 rest)
{
    const __m256 sample = _mm256_mul_ps(mono, gain);
    return {_mm256_add_ps(first, audibleLanes(_mm256_mul_ps(sample, share))),
            _mm256_add_ps(second, audibleLanes(_mm256_mul_ps(sample, rest)))};
}

/// addFrames() for two buses of `mono` times a gain, panned, eight frames at a time; the last few
/// go through a mask. The gain is `amp`, or with kEachFrame the frame's own in `gains`.
template <bool kEachFrame>
[[gnu::target("avx2")]] void addPannedWithAvx2(float* first, float* second, const float* mono,
                                               const float* gains, size_t frames, float amp,
                                               float pan)
{
    const __m256 gain = _mm256_set1_ps(amp), share = _mm256_set1_ps(pan);
    const __m256 rest = _mm256_set1_ps(1 - pan);
    size_t i = 0;
    for (; i + 8 <= frames; i += 8) {
        const __m256 scale = kEachFrame ? _mm256_loadu_ps(gains + i) : gain;
        const PannedSums sums = panned(_mm256_loadu_ps(first + i), _mm256_loadu_ps(second + i),
                                       _mm256_loadu_ps(mono + i), scale, share, rest);
        _mm256_storeu_ps(first + i, sums.first);
        _mm256_storeu_ps(second + i, sums.second);
    }
    if (i == frames)
        return;
    const __m256i present = _mm256_cmpgt_epi32(_mm256_set1_epi32(static_cast<int>(frames - i)),
                                               _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256 scale = kEachFrame ? _mm256_maskload_ps(gains + i, present) : gain;
    const PannedSums sums =
        panned(_mm256_maskload_ps(first + i, present), _mm256_maskload_ps(second + i, present),
               _mm256_maskload_ps(mono + i, present), scale, share, rest);
    _mm256_maskstore_ps(first + i, present, sums.first);
    _mm256_maskstore_ps(second + i, present, sums.second);
}
#endif

}  // namespace

int Generator::refuse(const char* format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    complain(reportingName(), format, arguments);
    va_end(arguments);
    return kRefused;
}

bool Generator::require(bool condition, const char* format, ...) const
{
    if (condition)
        return true;
    va_list arguments;
    va_start(arguments, format);
    complain(reportingName(), format, arguments);
    va_end(arguments);
    return false;
}

std::span<const double> Generator::tableFrom(int field, int slot) const
{
    const std::span<const double> table = getPFieldTable(field);
    return table.empty() ? functionTable(slot) : table;
}

std::span<const double> Generator::wavetableFrom(int field, int slot, const char* advice) const
{
    if (const std::span<const double> table = tableFrom(field, slot); !table.empty())
        return table;
    vornic_advise(name(), "%s", advice);
    return defaultSine();
}

std::span<const double> Generator::defaultSine()
{
    static const auto sine = [] {
        std::array<double, 1024> table;
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = std::sin(kTwoPi * static_cast<double>(i) / table.size());
        return table;
    }();
    return sine;
}

bool Generator::requireOscillatorTable(std::span<const double> table) const
{
    return require(Ooscili::accepts(table), "wavetable must have fewer than 32768 samples.");
}

std::span<const double> Generator::requireWavetableField(int field) const
{
    const std::span<const double> table = getPFieldTable(field);
    if (!require(!table.empty(), "p%d must be wavetable (use maketable)", field) ||
        !requireOscillatorTable(table))
        return {};
    return table;
}

bool Generator::isSteady(int field) const
{
    const PField* const moving = getPField(field);
    return !moving || dynamic_cast<const ConstPField*>(moving);
}

int Generator::currentControlPeriod() const
{
    return saturate(SR / static_cast<float>(resetval));
}

bool Generator::mixSpan(size_t frames, auto mono, auto left, auto right)
{
    const int channels = outputChannels();
    if (!directBus(0) || framesMixed() != _spanStart)
        return false;
    float* const first = directBus(0) + _spanStart;
    float* const second = channels == 1 ? nullptr : directBus(1) + _spanStart;
    if (!addFramesWide(first, second, frames, mono, left, right)) {
        if (second)
            addFrames(first, second, frames, left, right);
        else
            addFrames(first, frames, mono);
    }
    mixedDirectly(static_cast<int>(frames));
    return true;
}

void Generator::addPanned(std::span<const float> mono, float amp, float pan)
{
#ifdef __x86_64__
    if (outputChannels() == 2 && directBus(0) && framesMixed() == _spanStart && useAvx2()) {
        addPannedWithAvx2<false>(directBus(0) + _spanStart, directBus(1) + _spanStart, mono.data(),
                                 nullptr, mono.size(), amp, pan);
        mixedDirectly(static_cast<int>(mono.size()));
        return;
    }
#endif
    const auto sample = [=](size_t i) { return mono[i] * amp; };
    const auto left = [=](size_t i) { return sample(i) * pan; };
    const auto right = [=](size_t i) { return sample(i) * (1 - pan); };
    if (!mixSpan(mono.size(), sample, left, right))
        writeFrames(output(), outputChannels(), mono.size(), sample, left, right);
}

void Generator::addPannedRun(std::span<const float> mono, std::span<const float> gains, float pan)
{
    _spanStart = 0;
    _spanFrames = static_cast<int>(mono.size());
#ifdef __x86_64__
    if (outputChannels() == 2 && directBus(0) && framesMixed() == 0 && useAvx2()) {
        addPannedWithAvx2<true>(directBus(0), directBus(1), mono.data(), gains.data(), mono.size(),
                                0, pan);
        mixedDirectly(static_cast<int>(mono.size()));
        return;
    }
#endif
    const auto sample = [=](size_t i) { return mono[i] * gains[i]; };
    const auto left = [=](size_t i) { return sample(i) * pan; };
    const auto right = [=](size_t i) { return sample(i) * (1 - pan); };
    if (!mixSpan(mono.size(), sample, left, right))
        writeFrames(output(), outputChannels(), mono.size(), sample, left, right);
}

void Generator::addStereo(std::span<const float> left, std::span<const float> right)
{
    const auto first = [=](size_t i) { return left[i]; };
    const auto second = [=](size_t i) { return right[i]; };
    if (!mixSpan(left.size(), first, first, second))
        writeFrames(output(), outputChannels(), left.size(), first, first, second);
}

}  // namespace vornic
