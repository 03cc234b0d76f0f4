#include "dsp/objlib/Butter.h"

#include "base/numeric.h"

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

}  // namespace vornic
