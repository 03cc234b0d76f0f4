#include "dsp/objlib/Butter.h"

#include "base/numeric.h"
#include "dsp/wideInstructions.h"

#include <algorithm>

namespace vornic {
namespace {

/// The highpass for a prewarped cutoff k. The lowpass is its mirror image, for 1 ÷ k.
BiquadCoefficients<double> highPass(double k)
{
    constexpr double kRoot2 = std::numbers::sqrt2;
    const double gain = 1 / (1 + kRoot2 * k + k * k);
    return {gain, -2 * gain, gain, 2 * (k * k - 1) * gain, (1 - kRoot2 * k + k * k) * gain};
}

}  // namespace

double Butter::prewarp(double frequency) const
{
    constexpr double kNextToZero = 1e-100;  // below this the coefficients overflow
    constexpr double kLowestHz = 0.001;
    constexpr double kHighestShare = 0.4999;
    if (!(frequency > kNextToZero))
        frequency = kLowestHz;
    else if (frequency >= _rate / 2)
        frequency = _rate * kHighestShare;
    return std::tan(kPi * frequency / _rate);
}

double Butter::twiceCosine(double centre) const
{
    const double omega = kTwoPi * centre / _rate;
    return std::isfinite(omega) ? 2 * std::cos(omega) : 2;
}

void Butter::setLowPass(double cutoff)
{
    _type = EqType::kLowPass;
    _c = highPass(1 / prewarp(cutoff));
    _c.b1 = -_c.b1;
    _c.a1 = -_c.a1;
}

void Butter::setHighPass(double cutoff)
{
    _type = EqType::kHighPass;
    _c = highPass(prewarp(cutoff));
}

void Butter::setBandPass(double centre, double bandwidth)
{
    _type = EqType::kBandPass;
    const double k = 1 / prewarp(_bandwidth = bandwidth), d = twiceCosine(_centre = centre);
    const double gain = 1 / (1 + k);
    _c = {gain, 0, -gain, -k * d * gain, (k - 1) * gain};
}

void Butter::setBandReject(double centre, double bandwidth)
{
    _type = EqType::kNotch;
    const double k = prewarp(_bandwidth = bandwidth), d = twiceCosine(_centre = centre);
    const double gain = 1 / (1 + k);
    _c = {gain, -d * gain, gain, -d * gain, (1 - k) * gain};
}

void Butter::setBandPassFreq(double centre)
{
    if (_type == EqType::kBandPass)
        setBandPass(centre, _bandwidth);
}

void Butter::setBandPassBandwidth(double bandwidth)
{
    if (_type == EqType::kBandPass)
        setBandPass(_centre, bandwidth);
}

void Butter::setBandRejectFreq(double centre)
{
    if (_type == EqType::kNotch)
        setBandReject(centre, _bandwidth);
}

void Butter::setBandRejectBandwidth(double bandwidth)
{
    if (_type == EqType::kNotch)
        setBandReject(_centre, bandwidth);
}

namespace {

using Floats = float __attribute__((vector_size(4 * sizeof(float))));
using Doubles = double __attribute__((vector_size(4 * sizeof(double))));

}  // namespace

// A section's recurrence waits on its last sample at every sample, so a cascade that goes sample
// by sample, or a section at a time, waits on one chain. Here section k runs k * kLag samples
// behind the first, in lane k of a vector: each lane takes a sample that the lane before it gave
// kLag samples ago, and the four chains run side by side. Each lane does what tick() does, in its
// order. Where the lanes are not all inside the signal, at its ends, they go one by one.
[[gnu::always_inline]] inline void skewedInSeries(std::span<Butter, 4> sections,
                                                  std::span<float> signal)
{
    constexpr size_t kLanes = 4, kLag = 4, kSpread = (kLanes - 1) * kLag;
    const size_t frames = signal.size();
    float* const x = signal.data();
    const auto oneByOne = [&](size_t from, size_t to) {
        for (size_t step = from; step < to; ++step)
            for (size_t k = 0; k < kLanes; ++k)
                if (step >= k * kLag && step - k * kLag < frames) {
                    float& sample = x[step - k * kLag];
                    sample = static_cast<float>(sections[k].tick(sample));
                }
    };
    const size_t lead = std::min(kSpread, frames + kSpread);
    oneByOne(0, lead);
    if (lead < frames) {
        Doubles b0, b1, b2, a1, a2, s1, s2, last{};
        for (size_t k = 0; k < kLanes; ++k) {
            const Butter& section = sections[k];
            b0[k] = section._c.b0;
            b1[k] = section._c.b1;
            b2[k] = section._c.b2;
            a1[k] = section._c.a1;
            a2[k] = section._c.a2;
            s1[k] = section._s1;
            s2[k] = section._s2;
        }
        for (size_t step = lead; step < frames; ++step) {
            const Floats in = {x[step], x[step - kLag], x[step - 2 * kLag], x[step - 3 * kLag]};
            const Doubles w = __builtin_convertvector(in, Doubles) - a1 * s1 - a2 * s2;
            last = b0 * w + b1 * s1 + b2 * s2;
            s2 = s1;
            s1 = w;
            const Floats out = __builtin_convertvector(last, Floats);
            for (size_t k = 0; k < kLanes; ++k)
                x[step - k * kLag] = out[k];
        }
        for (size_t k = 0; k < kLanes; ++k) {
            sections[k]._s1 = s1[k];
            sections[k]._s2 = s2[k];
            sections[k]._lastOut = last[k];
        }
    }
    oneByOne(std::max(lead, frames), frames + kSpread);
}

namespace {

void fourInSeriesPlain(std::span<Butter, 4> sections, std::span<float> signal)
{
    skewedInSeries(sections, signal);
}

#ifdef __x86_64__
[[gnu::target("avx2")]] void fourInSeriesWithAvx2(std::span<Butter, 4> sections,
                                                  std::span<float> signal)
{
    skewedInSeries(sections, signal);
}
#endif

void fourInSeries(std::span<Butter, 4> sections, std::span<float> signal)
{
#ifdef __x86_64__
    if (useAvx2())
        return fourInSeriesWithAvx2(sections, signal);
#endif
    fourInSeriesPlain(sections, signal);
}

/// Two sections sample by sample, on copies that stay in registers: the two chains run side by
/// side, and there are no ends to go one by one.
void pairInSeries(Butter& first, Butter& second, std::span<float> signal)
{
    Butter a = first, b = second;
    for (float& x : signal)
        x = static_cast<float>(b.tick(static_cast<float>(a.tick(x))));
    first = a;
    second = b;
}

}  // namespace

void Butter::inSeries(std::span<Butter> sections, std::span<float> signal)
{
    // Below this many frames, the ends of skewedInSeries() cost more than its middle saves.
    constexpr size_t kFewestSkewed = 24;
    size_t k = 0;
    if (signal.size() >= kFewestSkewed)
        for (; k + 4 <= sections.size(); k += 4)
            fourInSeries(sections.subspan(k).first<4>(), signal);
    for (; k + 1 < sections.size(); k += 2)
        pairInSeries(sections[k], sections[k + 1], signal);
    if (k < sections.size()) {
        Butter last = sections[k];
        for (float& x : signal)
            x = static_cast<float>(last.tick(x));
        sections[k] = last;
    }
}

}  // namespace vornic
