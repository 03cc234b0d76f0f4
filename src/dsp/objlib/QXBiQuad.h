#pragma once

#include "base/numeric.h"
#include "dsp/objlib/QXFilter.h"

#include <array>

namespace vornic {

/// Two poles and two zeros, set by their coefficients. It starts by passing its input unchanged.
class QXBiQuad : public QXFilter {
public:
    explicit QXBiQuad(double rate) : _rate(rate) {}

    /// What the two delayed states add to the input, and to the output.
    void setPoleCoeffs(std::array<double, 2> coefficients) { _poles = coefficients; }
    void setZeroCoeffs(std::array<double, 2> coefficients) { _zeros = coefficients; }
    void setEqualGainZeroes() { _zeros = {0, -1}; }
    void setGain(double gain) { _gain = gain; }

    void setFreqAndReson(double frequency, double radius)
    {
        _poles = {2 * radius * std::cos(kTwoPi * frequency / _rate), -radius * radius};
    }

    void setFreqBandwidthAndGain(double frequency, double bandwidth, double gain)
    {
        const double radius = std::exp(-kPi * bandwidth / _rate);
        setFreqAndReson(frequency, radius);
        _zeros = {0, -radius};
        _gain = (1 - radius + std::sin(kTwoPi * frequency / _rate)) * gain;
    }

    void clear() { _s1 = _s2 = _lastOut = 0; }

    double tick(double x)
    {
        const double w = _gain * x + _poles[0] * _s1 + _poles[1] * _s2;
        _lastOut = w + _zeros[0] * _s1 + _zeros[1] * _s2;
        _s2 = _s1;
        _s1 = w;
        return _lastOut;
    }

private:
    double _rate;
    double _gain = 1;
    std::array<double, 2> _poles{}, _zeros{};
    double _s1 = 0, _s2 = 0;
};

}  // namespace vornic
