#include "dsp/oclass/Ooscili.h"

#include "base/functionTables.h"
#include "dsp/wideInstructions.h"

#include <cmath>

#ifdef __x86_64__
#include <immintrin.h>
#endif

namespace vornic {

Ooscili::Ooscili(float rate, float frequency, std::span<const double> table)
    : _table(accepts(table) ? table : kSilentTable),
      _envelope(table.empty() ? kSilentTable : table), _rate(rate),
      _period(getlength() * kFracShift)
{
    init(frequency);
}

Ooscili::Ooscili(float rate, float frequency, int slot)
    : Ooscili(rate, frequency, fsize(slot) > 0 ? functionTable(slot) : std::span<double>())
{
}

void Ooscili::init(float frequency)
{
    _fixedPerHertz = static_cast<double>(getlength()) / _rate * kFracShift;
    _envelopeIncrement = (_envelope.size() - 1.0) / (_rate / frequency);
    setfreq(frequency);
    _phase = 0;
}

void Ooscili::setPhaseRadians(double radians)
{
    if (radians < 0)
        radians += kTwoPi;
    setphase(wrapPhase(radians / kTwoPi * getlength(), getlength()));
}

#ifdef __x86_64__
namespace {

constexpr size_t kLanes = 8;
using Phases = uint32_t __attribute__((vector_size(kLanes * sizeof(uint32_t))));
constexpr Phases kLane = {0, 1, 2, 3, 4, 5, 6, 7};

/// Ooscili::sum in each lane.
[[gnu::target("avx2")]] inline Phases wrappedSum(Phases a, Phases b, uint32_t period)
{
    const Phases whole = a + b;
    return Phases(_mm256_min_epu32(__m256i(whole), __m256i(whole - period)));
}

/// Moves each lane `lanes` up, and fills the lowest with 0.
[[gnu::target("avx2")]] inline Phases shiftUp(Phases phases, uint32_t lanes)
{
    const __m256i moved = _mm256_permutevar8x32_epi32(__m256i(phases), __m256i(kLane - lanes));
    return Phases(moved) & Phases(kLane >= lanes);
}

/// Turns a sum of steps, less than a period either way, into a phase of one period.
[[gnu::target("avx2")]] inline Phases wrapSteps(__m256i sum, uint32_t period)
{
    const __m256i negative = _mm256_cmpgt_epi32(__m256i{}, sum);
    return Phases(
        _mm256_add_epi32(sum, _mm256_and_si256(negative, _mm256_set1_epi32(int(period)))));
}

/// In each lane, the plain sum of the lanes through it: within each half, then the lower half's
/// total onto the upper half.
[[gnu::target("avx2")]] inline __m256i runningSums(__m256i steps)
{
    __m256i sums = _mm256_add_epi32(steps, _mm256_slli_si256(steps, 4));
    sums = _mm256_add_epi32(sums, _mm256_slli_si256(sums, 8));
    const __m256i lastOfHalf = _mm256_shuffle_epi32(sums, 0xFF);
    return _mm256_add_epi32(sums, _mm256_permute2x128_si256(lastOfHalf, lastOfHalf, 0x08));
}

/// In each lane, the sums of the increments before it and through it, each wrapped into one period.
///
/// An increment stands for a step forwards or backwards by less than half a period. Eight steps of
/// less than an eighth each sum, as plain integers, to less than a period either way, and need to
/// wrap only at the end; the usual case takes that short way.
[[gnu::target("avx2")]] inline void sumIncrements(Phases increments, uint32_t period,
                                                  Phases& before, Phases& through)
{
    const __m256i backwards =
        _mm256_cmpgt_epi32(__m256i(increments), _mm256_set1_epi32(int(period / 2 - 1)));
    const __m256i steps = _mm256_sub_epi32(
        __m256i(increments), _mm256_and_si256(backwards, _mm256_set1_epi32(int(period))));
    const __m256i bound = _mm256_set1_epi32(int(period / kLanes));
    const __m256i small =
        _mm256_and_si256(_mm256_cmpgt_epi32(bound, steps),
                         _mm256_cmpgt_epi32(steps, _mm256_sub_epi32(__m256i{}, bound)));
    if (_mm256_movemask_epi8(small) == -1) [[likely]] {
        const __m256i sums = runningSums(steps);
        through = wrapSteps(sums, period);
        before = wrapSteps(_mm256_sub_epi32(sums, steps), period);
        return;
    }
    before = shiftUp(increments, 1);
    for (uint32_t lanes = 1; lanes < kLanes; lanes *= 2)
        before = wrappedSum(before, shiftUp(before, lanes), period);
    through = wrappedSum(before, increments, period);
}

/// Interpolates at eight phases of one period, as Ooscili::sampleAt does, unless one of them lies
/// on the last entry, whose neighbour is not next to it; then it returns false. An entry and its
/// neighbour come in one load, which beats two gathers. With `kHalves` 1, only the first four lanes
/// are interpolated, and the others are 0.
template <int kHalves = 2>
[[gnu::target("avx2")]] inline bool interpolate(const double* table, uint32_t period, Phases phases,
                                                __m256& samples)
{
    const Phases i = phases / Ooscili::kFracShift;
    if (_mm256_movemask_epi8(__m256i(i == period / Ooscili::kFracShift - 1))) [[unlikely]]
        return false;
    const __m256i fractions = __m256i(phases % Ooscili::kFracShift);
    __m128 halves[2] = {};
    for (int half = 0, k = 0; half < kHalves; ++half, k += 4) {
        const __m256d even = _mm256_loadu2_m128d(table + i[k + 2], table + i[k]);
        const __m256d odd = _mm256_loadu2_m128d(table + i[k + 3], table + i[k + 1]);
        const __m256d here = _mm256_unpacklo_pd(even, odd);
        const __m256d there = _mm256_unpackhi_pd(even, odd);
        const __m256d fraction = _mm256_cvtepi32_pd(half ? _mm256_extracti128_si256(fractions, 1)
                                                         : _mm256_castsi256_si128(fractions));
        halves[half] =
            _mm256_cvtpd_ps(here + (there - here) * (fraction * (1.0 / Ooscili::kFracShift)));
    }
    samples = _mm256_set_m128(halves[1], halves[0]);
    return true;
}

/// Converts four fixed-point values as Ooscili::wrapFixed does, where all lie within one period of
/// 0; false if one does not, or is not a number.
[[gnu::target("avx2")]] inline bool wrapWithinPeriod(__m256d values, uint32_t period,
                                                     __m128i& wrapped)
{
    const __m256d magnitudes = _mm256_andnot_pd(_mm256_set1_pd(-0.0), values);
    const __m256d inside = _mm256_cmp_pd(magnitudes, _mm256_set1_pd(period), _CMP_LT_OQ);
    if (_mm256_movemask_pd(inside) != 0xF) [[unlikely]]
        return false;
    const __m128i whole = _mm256_cvttpd_epi32(values);
    const __m128i below = _mm_cmpgt_epi32(_mm_setzero_si128(), whole);
    wrapped = _mm_add_epi32(whole, _mm_and_si128(below, _mm_set1_epi32(int(period))));
    return true;
}

/// Up to eight floats, and zeros in the lanes after them.
[[gnu::target("avx2")]] inline __m256 loadUpTo8(std::span<const float> x)
{
    if (x.size() == kLanes) [[likely]]
        return _mm256_loadu_ps(x.data());
    const __m256i present = _mm256_cmpgt_epi32(_mm256_set1_epi32(int(x.size())), __m256i(kLane));
    return _mm256_maskload_ps(x.data(), present);
}

/// hz + x × deviation for eight x, times the fixed-point increment of 1 Hz, as setfreq() works it
/// out: in float, then in double.
[[gnu::target("avx2")]] inline void fixedFrequencies(__m256 x, __m256 hz, __m256 deviation,
                                                     __m256d fixedPerHertz, __m256d& low,
                                                     __m256d& high)
{
    const __m256 hzs = _mm256_add_ps(hz, _mm256_mul_ps(x, deviation));
    low = _mm256_cvtps_pd(_mm256_castps256_ps128(hzs)) * fixedPerHertz;
    high = _mm256_cvtps_pd(_mm256_extractf128_ps(hzs, 1)) * fixedPerHertz;
}

/// Whether all eight values lie within `bound` of 0; not a number fails.
[[gnu::target("avx2")]] inline bool allWithin(__m256d low, __m256d high, __m256d bound)
{
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d inside =
        _mm256_and_pd(_mm256_cmp_pd(_mm256_andnot_pd(sign, low), bound, _CMP_LT_OQ),
                      _mm256_cmp_pd(_mm256_andnot_pd(sign, high), bound, _CMP_LT_OQ));
    return _mm256_movemask_pd(inside) == 0xF;
}

/// Writes the first `count` of eight samples.
[[gnu::target("avx2")]] inline void storeUpTo8(float* out, size_t count, __m256 samples)
{
    if (count == kLanes) [[likely]] {
        _mm256_storeu_ps(out, samples);
        return;
    }
    // Through a copy: a masked store is slow on some processors.
    alignas(32) float last[kLanes];
    _mm256_store_ps(last, samples);
    std::copy_n(last, count, out);
}

/// The x of a modulated span, read from the span itself.
struct SignalBlocks {
    const float* signal;

    [[gnu::target("avx2")]] __m256 next(size_t done) const
    {
        return _mm256_loadu_ps(signal + done);
    }
    [[gnu::target("avx2")]] __m256 last(size_t done, size_t count) const
    {
        return loadUpTo8(std::span(signal + done, count));
    }
    void finish(size_t) const {}
};

}  // namespace

// Eight frames at a time.
[[gnu::target("avx2")]] void Ooscili::fillWithAvx2(std::span<float> out)
{
    const uint32_t period = _period;

    // Lane k runs k increments ahead, summed bit by bit. That leaves a stride of eight increments.
    Phases phases = Phases{} + _phase;
    uint32_t stride = _increment;
    for (uint32_t bit = 1; bit < kLanes; bit *= 2) {
        phases = wrappedSum(phases, Phases((kLane & bit) != 0) & stride, period);
        stride = sum(stride, stride);
    }

    for (;; out = out.subspan(kLanes)) {
        const size_t count = std::min(out.size(), kLanes);
        __m256 samples;
        if (!interpolate(_table.data(), period, phases, samples)) {
            for (size_t k = 0; k < count; ++k)
                out[k] = sampleAt(phases[k]);
        } else if (count == kLanes) {
            _mm256_storeu_ps(out.data(), samples);
        } else {
            // Through a copy: a masked store is slow on some processors.
            alignas(32) float last[kLanes];
            _mm256_store_ps(last, samples);
            std::copy_n(last, count, out.data());
        }
        if (count < kLanes)
            break;
        phases = wrappedSum(phases, Phases{} + stride, period);
    }
    _phase = phases[out.size()];
}

/// An oscillator's own samples, eight at a time, as the x of a span that it modulates.
struct Ooscili::Blocks {
    Ooscili& oscillator;
    const double* table;
    uint32_t period;
    Phases phases;    // of the block to come, lane k at its k-th frame
    uint32_t stride;  // eight increments

    [[gnu::target("avx2")]] explicit Blocks(Ooscili& source)
        : oscillator(source), table(source._table.data()), period(source._period),
          phases(Phases{} + source._phase), stride(source._increment)
    {
        // Lane k runs k increments ahead, summed bit by bit, as fillWithAvx2() does.
        for (uint32_t bit = 1; bit < kLanes; bit *= 2) {
            phases = wrappedSum(phases, Phases((kLane & bit) != 0) & stride, period);
            stride = source.sum(stride, stride);
        }
    }

    template <int kHalves = 2>
    [[gnu::target("avx2")]] __m256 samples(size_t count) const
    {
        __m256 samples;
        if (!interpolate<kHalves>(table, period, phases, samples)) [[unlikely]] {
            alignas(32) float each[kLanes] = {};
            for (size_t k = 0; k < count; ++k)
                each[k] = oscillator.sampleAt(phases[k]);
            samples = _mm256_load_ps(each);
        }
        return samples;
    }

    [[gnu::target("avx2")]] __m256 next(size_t)
    {
        const __m256 x = samples(kLanes);
        phases = wrappedSum(phases, Phases{} + stride, period);
        return x;
    }
    [[gnu::target("avx2")]] __m256 last(size_t, size_t count) const
    {
        return count <= kLanes / 2 ? samples<1>(count) : samples(count);
    }

    /// Leaves the oscillator after the frames given, of which the last block had `count`.
    void finish(size_t count) const { oscillator._phase = phases[count]; }
};

/// The carrier's phases in modulateWithAvx2(), a block of eight frames at a time.
struct Ooscili::Steps {
    Ooscili& oscillator;
    const float hz, deviation;
    const uint32_t period;
    const __m256 center, depth;
    const __m256d fixedPerHertz, eighth;
    Phases start;  // before the block, in every lane

    [[gnu::target("avx2")]] Steps(Ooscili& carrier, float hz, float deviation)
        : oscillator(carrier), hz(hz), deviation(deviation), period(carrier._period),
          center(_mm256_set1_ps(hz)), depth(_mm256_set1_ps(deviation)),
          fixedPerHertz(_mm256_set1_pd(carrier._fixedPerHertz)),
          eighth(_mm256_set1_pd(period / kLanes)), start(Phases{} + carrier._phase)
    {
    }

    /// The phases of a block's first `count` frames, as setfreq(hz + x × deviation) and next()
    /// reach them; `start` moves past them. After the last block, the oscillator is left as those
    /// calls would leave it.
    [[gnu::target("avx2"), gnu::always_inline]] Phases next(__m256 x, size_t count, bool last)
    {
        const __m256i lastLane = _mm256_set1_epi32(static_cast<int>(count - 1));
        __m256d low, high;
        fixedFrequencies(x, center, depth, fixedPerHertz, low, high);
        Phases phases;
        __m128i lowIncrements, highIncrements;
        if (allWithin(low, high, eighth)) [[likely]] {
            // Each step within an eighth of a period either way is its plain truncation, and
            // eight of them sum to less than a period.
            const __m256i steps =
                _mm256_set_m128i(_mm256_cvttpd_epi32(high), _mm256_cvttpd_epi32(low));
            const __m256i sums = runningSums(steps);
            phases = wrappedSum(start, wrapSteps(_mm256_sub_epi32(sums, steps), period), period);
            start = wrappedSum(
                start, wrapSteps(_mm256_permutevar8x32_epi32(sums, lastLane), period), period);
            if (last)
                oscillator._increment = wrapSteps(steps, period)[count - 1];
        } else if (wrapWithinPeriod(low, period, lowIncrements) &&
                   wrapWithinPeriod(high, period, highIncrements)) {
            const Phases increments = Phases(_mm256_set_m128i(highIncrements, lowIncrements));
            Phases before, through;
            sumIncrements(increments, period, before, through);
            phases = wrappedSum(start, before, period);
            start = wrappedSum(
                start, Phases(_mm256_permutevar8x32_epi32(__m256i(through), lastLane)), period);
            if (last)
                oscillator._increment = increments[count - 1];
        } else [[unlikely]] {
            phases = oneByOne(x, count);
        }
        if (last)
            oscillator._phase = start[0];
        return phases;
    }

    /// The same through phasesOneByOne(), for steps that wrap or are not numbers.
    [[gnu::target("avx2")]] Phases oneByOne(__m256 x, size_t count)
    {
        alignas(32) float each[kLanes];
        alignas(32) uint32_t phases[kLanes] = {};
        _mm256_store_ps(each, x);
        oscillator._phase = start[0];
        oscillator.phasesOneByOne(std::span(each, count), hz, deviation, phases);
        start = Phases{} + oscillator._phase;
        return Phases(_mm256_load_si256(reinterpret_cast<const __m256i*>(phases)));
    }
};

// Eight frames at a time, in one pass: the phases of a block are the first one plus the sums of
// the increments before each; in one period the sum does not depend on the order of the terms, so
// they are the very phases that next() reaches. Then the samples at those phases, as fill() finds
// them.
template <class Source>
[[gnu::target("avx2"), gnu::always_inline]] inline void
Ooscili::modulateWithAvx2(std::span<float> out, float hz, float deviation, Source blocks)
{
    Steps steps(*this, hz, deviation);
    const double* const table = _table.data();
    const uint32_t period = _period;
    const auto sample = [&]<int kHalves = 2>(Phases phases, float* samples, size_t count)
        __attribute__((target("avx2"), always_inline))
    {
        __m256 eight;
        if (!interpolate<kHalves>(table, period, phases, eight)) [[unlikely]] {
            for (size_t lane = 0; lane < count; ++lane)
                samples[lane] = sampleAt(phases[lane]);
        } else {
            storeUpTo8(samples, count, eight);
        }
    };
    // The last block, whole or not, leaves the oscillators as they must be.
    const size_t before = (out.size() - 1) / kLanes * kLanes, rest = out.size() - before;
    for (size_t done = 0; done < before; done += kLanes)
        sample(steps.next(blocks.next(done), kLanes, false), &out[done], kLanes);
    if (rest == kLanes) {
        sample(steps.next(blocks.next(before), kLanes, true), &out[before], kLanes);
        blocks.finish(0);
        return;
    }
    // A short block interpolates only the half that it needs, if it can.
    const Phases phases = steps.next(blocks.last(before, rest), rest, true);
    if (rest <= kLanes / 2)
        sample.template operator()<1>(phases, &out[before], rest);
    else
        sample(phases, &out[before], rest);
    blocks.finish(rest);
}

[[gnu::target("avx2")]] void Ooscili::fillModulatedWithAvx2(std::span<float> signal, float hz,
                                                            float deviation)
{
    modulateWithAvx2(signal, hz, deviation, SignalBlocks{signal.data()});
}

[[gnu::target("avx2")]] void
Ooscili::fillModulatedWithAvx2(Ooscili& modulator, std::span<float> out, float hz, float deviation)
{
    modulateWithAvx2(out, hz, deviation, Blocks(modulator));
}

#endif

void Ooscili::fill(std::span<float> out)
{
#ifdef __x86_64__
    if (out.size() >= kLanes && useAvx2())
        return fillWithAvx2(out);
#endif
    Ooscili local = *this;
    for (float& sample : out)
        sample = local.next();
    _phase = local._phase;
}

void Ooscili::fillModulated(std::span<float> signal, float hz, float deviation)
{
#ifdef __x86_64__
    if (signal.size() >= kLanes && useAvx2())
        return fillModulatedWithAvx2(signal, hz, deviation);
#endif
    fillModulatedOneByOne(signal, hz, deviation);
}

void Ooscili::fillModulatedPlainly(Ooscili& modulator, std::span<float> out, float hz,
                                   float deviation)
{
    modulator.fill(out);
    fillModulatedOneByOne(out, hz, deviation);
}

void Ooscili::phasesOneByOne(std::span<const float> signal, float hz, float deviation,
                             uint32_t* phases)
{
    for (const float sample : signal) {
        setfreq(hz + sample * deviation);
        *phases++ = _phase;
        _phase = sum(_phase, _increment);
    }
}

void Ooscili::fillModulatedOneByOne(std::span<float> signal, float hz, float deviation)
{
    Ooscili local = *this;  // kept in registers through the loop
    for (float& sample : signal) {
        local.setfreq(hz + sample * deviation);
        sample = local.next();
    }
    _phase = local._phase;
    _increment = local._increment;
}

}  // namespace vornic
