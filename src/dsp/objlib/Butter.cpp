#include "dsp/objlib/Butter.h"

#include "base/numeric.h"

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
    // Below this many frames, the ends of the skewed cascade cost more than its middle saves.
    constexpr size_t kFewestSkewed = 24;
    size_t k = 0;
    if (signal.size() >= kFewestSkewed)
        for (; k + 4 <= sections.size(); k += 4)
            wide::fourInSeries(sections.subspan(k).first<4>(), signal);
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
