#include "dsp/oclass/Ooscili.h"

#include "base/functionTables.h"
#include "dsp/wide/path.h"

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

using wide::wrappedSum;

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
/// neighbour come in one load, which beats two gathers.
[[gnu::target("avx2")]] inline bool interpolate(const double* table, uint32_t period, Phases phases,
                                                __m256& samples)
{
    const Phases i = phases / Ooscili::kFracShift;
    if (_mm256_movemask_epi8(__m256i(i == period / Ooscili::kFracShift - 1))) [[unlikely]]
        return false;
    const __m256i fractions = __m256i(phases % Ooscili::kFracShift);
    __m128 halves[2];
    for (int half = 0, k = 0; half < 2; ++half, k += 4) {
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
    using FourSteps = int32_t __attribute__((vector_size(4 * sizeof(int32_t))));
    wrapped = __m128i(wide::wrappedSteps(FourSteps(_mm256_cvttpd_epi32(values)), period));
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

/// hz + x × deviation for up to eight x, times the fixed-point increment of 1 Hz. A short block
/// reads zeros into its idle lanes, which come after the others.
[[gnu::target("avx2")]] inline void fixedFrequencies(std::span<const float> x, __m256 hz,
                                                     __m256 deviation, __m256d fixedPerHertz,
                                                     __m256d& low, __m256d& high)
{
    const __m256 hzs = _mm256_add_ps(hz, _mm256_mul_ps(loadUpTo8(x), deviation));
    low = _mm256_cvtps_pd(_mm256_castps256_ps128(hzs)) * fixedPerHertz;
    high = _mm256_cvtps_pd(_mm256_extractf128_ps(hzs, 1)) * fixedPerHertz;
}

/// Whether every frequency hz + x × deviation, for the x of `signal`, is certain to come to less
/// than an eighth of a period a sample: then each increment is its plain truncation, which needs
/// neither wrapping nor checking. The bound is worked out with the very float and double
/// operations of each sample, on the largest magnitudes; rounding keeps their order, so no sample
/// can exceed it. Not a number anywhere fails.
[[gnu::target("avx2")]] inline bool withinAnEighth(std::span<const float> signal, float hz,
                                                   float deviation, double fixedPerHertz,
                                                   uint32_t period)
{
    // Without their signs, floats order as their bits do, and every NaN lies above infinity: the
    // largest in integers is the largest magnitude, or a NaN, which then fails the comparison.
    const __m256i magnitude = _mm256_set1_epi32(0x7FFFFFFF);
    __m256i peaks = _mm256_setzero_si256();
    const auto take = [&](__m256 x) __attribute__((target("avx2")))
    {
        peaks = _mm256_max_epu32(peaks, _mm256_and_si256(_mm256_castps_si256(x), magnitude));
    };
    size_t k = 0;
    for (; k + kLanes <= signal.size(); k += kLanes)
        take(_mm256_loadu_ps(&signal[k]));
    // The last few, or the eight up to the end again: a second look changes no maximum.
    if (k < signal.size())
        take(k >= kLanes ? _mm256_loadu_ps(&signal[signal.size() - kLanes])
                         : loadUpTo8(signal.subspan(k)));
    __m128i peak = _mm_max_epu32(_mm256_castsi256_si128(peaks), _mm256_extracti128_si256(peaks, 1));
    peak = _mm_max_epu32(peak, _mm_unpackhi_epi64(peak, peak));
    peak = _mm_max_epu32(peak, _mm_srli_epi64(peak, 32));
    const float reach = std::abs(hz) + _mm_cvtss_f32(_mm_castsi128_ps(peak)) * std::abs(deviation);
    return static_cast<double>(reach) * fixedPerHertz < period / kLanes;
}

/// The eight phases that follow `phases` by `lanes` (1 to 7) frames, where `next` holds the eight
/// after `phases`.
[[gnu::target("avx2")]] inline Phases laterBy(Phases phases, Phases next, uint32_t lanes)
{
    const __m256i from = __m256i((kLane + lanes) & uint32_t(kLanes - 1));
    const __m256i ahead = __m256i(kLane >= uint32_t(kLanes) - lanes);
    return Phases(_mm256_blendv_epi8(_mm256_permutevar8x32_epi32(__m256i(phases), from),
                                     _mm256_permutevar8x32_epi32(__m256i(next), from), ahead));
}

}  // namespace

// Eight frames at a time. A span that does not end on a block ends with the eight frames up to its
// end, of which the first few are written again with the same samples.
[[gnu::target("avx2")]] void Ooscili::fillWithAvx2(std::span<float> out)
{
    const uint32_t period = _period;

    // Lane k runs k increments ahead. That leaves a stride of eight increments. Below an eighth of
    // a period, as most frequencies are, no lane passes a period and the offsets are products;
    // otherwise they are summed bit by bit.
    Phases phases = Phases{} + _phase;
    uint32_t increments = _increment;
    if (increments < period / kLanes) [[likely]] {
        phases = wrappedSum(phases, kLane * increments, period);
        increments *= uint32_t(kLanes);
    } else {
        for (uint32_t bit = 1; bit < kLanes; bit *= 2) {
            phases = wrappedSum(phases, Phases((kLane & bit) != 0) & increments, period);
            increments = sum(increments, increments);
        }
    }
    const Phases stride = Phases{} + increments;

    const double* const table = _table.data();
    const auto write = [&](float* to, Phases at) __attribute__((target("avx2")))
    {
        __m256 samples;
        if (interpolate(table, period, at, samples)) [[likely]] {
            _mm256_storeu_ps(to, samples);
        } else {
            for (size_t k = 0; k < kLanes; ++k)
                to[k] = sampleAt(at[k]);
        }
    };

    const size_t blocks = out.size() / kLanes, rest = out.size() % kLanes;
    Phases last = phases;
    for (size_t block = 0; block < blocks; ++block) {
        write(&out[block * kLanes], phases);
        last = phases;
        phases = wrappedSum(phases, stride, period);
    }
    if (rest > 0)
        write(&out[out.size() - kLanes], laterBy(last, phases, rest));
    _phase = phases[rest];
}

// In two passes over up to 64 frames: first the phases, eight at a time, which are the first one
// plus the sums of the increments before each; in one period the sum does not depend on the order
// of the terms, so they are the very phases that next() reaches. Then the samples at those phases,
// as fill() finds them. Apart, the passes keep short chains from one block to the next.
[[gnu::target("avx2")]] void Ooscili::fillModulatedWithAvx2(std::span<float> signal, float hz,
                                                            float deviation)
{
    constexpr size_t kChunk = 64;
    const uint32_t period = _period;
    const __m256 center = _mm256_set1_ps(hz), depth = _mm256_set1_ps(deviation);
    const __m256d fixedPerHertz = _mm256_set1_pd(_fixedPerHertz);
    const double* const table = _table.data();
    alignas(32) uint32_t phases[kChunk + kLanes];
    while (!signal.empty()) {
        const std::span<float> chunk = signal.first(std::min(signal.size(), kChunk));
        signal = signal.subspan(chunk.size());

        Phases start = Phases{} + _phase;  // before the block, in every lane
        Phases increments = Phases{} + _increment;
        size_t lastLane = 0;  // of `increments`, for the last sample so far
        if (withinAnEighth(chunk, hz, deviation, _fixedPerHertz, period)) {
            // The usual case, in which the steps are the truncations themselves and need no
            // check. The phase after each frame is the one before the next, so one sum per lane
            // gives both: it goes one place further on, after the phase before the chunk.
            phases[0] = _phase;
            __m256i steps{};
            const auto advance = [&](size_t done, size_t count) __attribute__((target("avx2")))
            {
                __m256d low, high;
                fixedFrequencies(chunk.subspan(done, count), center, depth, fixedPerHertz, low,
                                 high);
                steps = _mm256_set_m128i(_mm256_cvttpd_epi32(high), _mm256_cvttpd_epi32(low));
                lastLane = count - 1;
                const Phases after =
                    wrappedSum(start, wrapSteps(runningSums(steps), period), period);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(&phases[done + 1]), __m256i(after));
                const __m256i last = _mm256_set1_epi32(static_cast<int>(lastLane));
                start = Phases(_mm256_permutevar8x32_epi32(__m256i(after), last));
            };
            size_t done = 0;
            for (; done + kLanes <= chunk.size(); done += kLanes)
                advance(done, kLanes);
            if (done < chunk.size())
                advance(done, chunk.size() - done);
            increments = wrapSteps(steps, period);
        } else {
            for (size_t done = 0; done < chunk.size(); done += kLanes) {
                const size_t count = std::min(chunk.size() - done, kLanes);
                __m256d low, high;
                fixedFrequencies(chunk.subspan(done, count), center, depth, fixedPerHertz, low,
                                 high);
                __m128i lowIncrements, highIncrements;
                if (!wrapWithinPeriod(low, period, lowIncrements) ||
                    !wrapWithinPeriod(high, period, highIncrements)) [[unlikely]] {
                    _phase = start[0];
                    phasesOneByOne(chunk.subspan(done, count), hz, deviation, &phases[done]);
                    start = Phases{} + _phase;
                    increments = Phases{} + _increment;
                    lastLane = 0;
                    continue;
                }
                increments = Phases(_mm256_set_m128i(highIncrements, lowIncrements));
                lastLane = count - 1;
                Phases before, through;
                sumIncrements(increments, period, before, through);
                _mm256_store_si256(reinterpret_cast<__m256i*>(&phases[done]),
                                   __m256i(wrappedSum(start, before, period)));
                const __m256i last = _mm256_set1_epi32(static_cast<int>(lastLane));
                start = wrappedSum(
                    start, Phases(_mm256_permutevar8x32_epi32(__m256i(through), last)), period);
            }
        }
        _phase = start[0];
        _increment = increments[lastLane];
        std::fill_n(&phases[chunk.size()], kLanes, 0);  // idle lanes of a short last block

        // Whole blocks, then the few frames after them.
        const auto block = [&](size_t k) __attribute__((target("avx2")))
        {
            return Phases(_mm256_load_si256(reinterpret_cast<const __m256i*>(&phases[k])));
        };
        size_t k = 0;
        for (; k + kLanes <= chunk.size(); k += kLanes) {
            __m256 samples;
            if (interpolate(table, period, block(k), samples)) [[likely]] {
                _mm256_storeu_ps(&chunk[k], samples);
            } else {
                for (size_t lane = k; lane < k + kLanes; ++lane)
                    chunk[lane] = sampleAt(phases[lane]);
            }
        }
        if (k < chunk.size()) {
            // The eight frames up to the end, if there are as many; some are written again with
            // the same samples.
            const size_t from = chunk.size() >= kLanes ? chunk.size() - kLanes : k;
            const Phases at =
                Phases(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(&phases[from])));
            __m256 samples;
            if (!interpolate(table, period, at, samples)) {
                for (size_t lane = k; lane < chunk.size(); ++lane)
                    chunk[lane] = sampleAt(phases[lane]);
            } else if (from < k) {
                _mm256_storeu_ps(&chunk[from], samples);
            } else {
                alignas(32) float last[kLanes];
                _mm256_store_ps(last, samples);
                std::copy(last, last + (chunk.size() - k), &chunk[k]);
            }
        }
    }
}

#endif

void Ooscili::fill(std::span<float> out)
{
#ifdef __x86_64__
    if (out.size() >= kLanes && wide::path() == wide::Path::kAvx2)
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
    if (signal.size() >= kLanes && wide::path() == wide::Path::kAvx2)
        return fillModulatedWithAvx2(signal, hz, deviation);
#endif
    fillModulatedOneByOne(signal, hz, deviation);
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
