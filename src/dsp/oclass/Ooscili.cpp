#include "dsp/oclass/Ooscili.h"

#include "base/functionTables.h"
#include "dsp/wideInstructions.h"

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

// Eight frames at a time. An entry and its neighbour come in one load, which beats two gathers.
[[gnu::target("avx2")]] void Ooscili::fillWithAvx2(std::span<float> out)
{
    constexpr size_t kLanes = 8;
    using Phases = uint32_t __attribute__((vector_size(kLanes * sizeof(uint32_t))));
    const double* table = _table.data();
    const uint32_t period = _period;

    // Lane k runs k increments ahead, summed bit by bit. That leaves a stride of eight increments.
    constexpr Phases kLane = {0, 1, 2, 3, 4, 5, 6, 7};
    Phases phases = Phases{} + _phase;
    uint32_t stride = _increment;
    for (uint32_t bit = 1; bit < kLanes; bit *= 2) {
        phases += Phases((kLane & bit) != 0) & stride;
        phases = Phases(_mm256_min_epu32(__m256i(phases), __m256i(phases - period)));
        stride = sum(stride, stride);
    }

    for (;; out = out.subspan(kLanes)) {
        const Phases i = phases / kFracShift;
        const size_t count = std::min(out.size(), kLanes);
        if (_mm256_movemask_epi8(__m256i(i == period / kFracShift - 1))) [[unlikely]] {
            for (size_t k = 0; k < count; ++k)  // the last entry's neighbour is not next to it
                out[k] = sampleAt(phases[k]);
        } else {
            const __m256i fractions = __m256i(phases % kFracShift);
            __m128 samples[2];
            for (int half = 0, k = 0; half < 2; ++half, k += 4) {
                const __m256d even = _mm256_loadu2_m128d(table + i[k + 2], table + i[k]);
                const __m256d odd = _mm256_loadu2_m128d(table + i[k + 3], table + i[k + 1]);
                const __m256d here = _mm256_unpacklo_pd(even, odd);
                const __m256d there = _mm256_unpackhi_pd(even, odd);
                const __m256d fraction =
                    _mm256_cvtepi32_pd(half ? _mm256_extracti128_si256(fractions, 1)
                                            : _mm256_castsi256_si128(fractions));
                samples[half] =
                    _mm256_cvtpd_ps(here + (there - here) * (fraction * (1.0 / kFracShift)));
            }
            const __m256 all = _mm256_set_m128(samples[1], samples[0]);
            if (count == kLanes)
                _mm256_storeu_ps(out.data(), all);
            else
                _mm256_maskstore_ps(out.data(), __m256i(kLane < uint32_t(count)), all);
        }
        if (count < kLanes)
            break;
        phases += stride;
        phases = Phases(_mm256_min_epu32(__m256i(phases), __m256i(phases - period)));
    }
    _phase = phases[out.size()];
}

#endif

void Ooscili::fill(std::span<float> out)
{
#ifdef __x86_64__
    if (out.size() >= 8 && useAvx2())
        return fillWithAvx2(out);
#endif
    Ooscili local = *this;
    for (float& sample : out)
        sample = local.next();
    _phase = local._phase;
}

}  // namespace vornic
