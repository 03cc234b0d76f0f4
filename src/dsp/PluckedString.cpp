#include "dsp/PluckedString.h"

namespace vornic {
namespace {

/// A two-point tuning filter (p, q) convolved with a three-point loss filter (e, m, e). `omega` is
/// the fundamental, `lag` the delay in samples that is left to the tuning filter, and the gains are
/// those wanted of one trip round the loop.
std::array<float, 4> designLoopFilter(double omega, float lag, double fundamentalGain,
                                      double nyquistGain)
{
    const auto t = static_cast<float>(std::tan(omega * -lag));
    const auto s = static_cast<float>(std::sin(omega)), c = static_cast<float>(std::cos(omega));
    const double p = (-s - t * c) / (t * (1.0 - c) - s), q = 1 - p;

    // What the loss filter must give, after the tuning filter has taken its share.
    const double atFundamental = fundamentalGain / std::hypot((1.0 - c) * p + c, q * s);
    const double atNyquist = 2 * p != 1 ? nyquistGain / std::abs(2 * p - 1) : 1e10;

    double atDc = (2 * atFundamental - (1.0 - c) * atNyquist) / (c + 1.0);
    double centre = (atNyquist / atDc + 1) * 0.5;
    if (centre < 0.5) {
        centre = 0.5;
        atDc = atFundamental / (0.5 * c + 0.5);
    } else if (centre > 1) {
        centre = 1;
        atDc = atFundamental;
    }

    const double e = (1 - centre) * 0.5 * atDc, m = centre * atDc;
    if (!std::isfinite(static_cast<float>(p * (e + m))))  // as when both gains are 0
        return {};
    return {float(e * p), float(p * m + q * e), float(m * q + e * p), float(q * e)};
}

}  // namespace

PluckedString::PluckedString(int longestLoop) : _line(std::max(longestLoop, 1) + (kTaps - 1.0)) {}

bool PluckedString::tune(float rate, float frequency, float fundamentalDecay, float nyquistDecay)
{
    const int longest = _line.size() - (kTaps - 1);
    float period = rate / frequency;
    float whole = std::floor(period - 1);
    // A pitch too low for the loop, or none at all, becomes the lowest that fits: tuning filter
    // and loss are worked out for the period that the loop can hold.
    const bool fits = period >= 0 && !(whole > longest);
    if (!fits) {
        period = static_cast<float>(longest + 1);
        frequency = rate / period;
        whole = static_cast<float>(longest);
    }
    _length = static_cast<int>(confine<double>(whole, 1, longest));

    const auto gainPerPeriod = [&](float decay) {
        return std::pow(0.1, 1.0 / (decay * frequency));
    };
    _taps = designLoopFilter(kTwoPi * frequency / rate, period - _length - 1,
                             gainPerPeriod(fundamentalDecay), gainPerPeriod(nyquistDecay));

    // The DC blocker turns over at an 18th of the fundamental.
    const auto corner = static_cast<float>(frequency / 18.0 / rate * kPi);
    _dcGain = 1 / (corner + 1);
    _dcPole = (1 - corner) * _dcGain;
    return fits;
}

void PluckedString::squish(int passes, float limit)
{
    constexpr int kMostPasses = 10000;  // keeps an absurd count from stalling a parse
    const std::span<float> samples = loop();
    const float k =
        std::min(static_cast<float>(std::abs(1 / (2 * std::cos(kTwoPi / _length) + 1))), limit);
    for (int pass = 0; pass < std::min(passes, kMostPasses); ++pass) {
        int older = std::max(_length - 2, 0), old = _length - 1;
        for (int j = 0; j < _length; older = old, old = j++)
            samples[j] = k * (samples[older] + samples[j] + samples[old]);
    }
}

}  // namespace vornic
