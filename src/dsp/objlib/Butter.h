#pragma once

#include "dsp/Biquad.h"
#include "dsp/objlib/QXFilter.h"
#include "dsp/wide/butter.h"

#include <span>

namespace vornic {

/// A second-order Butterworth section, which starts by passing its input unchanged. A cutoff or a
/// bandwidth that is not between 0 and half the rate is brought just inside, to keep it stable.
class VORNIC_API Butter : public QXFilter {
public:
    explicit Butter(double rate) : _rate(rate) {}

    void setLowPass(double cutoff);
    void setHighPass(double cutoff);
    void setBandPass(double centre, double bandwidth);
    void setBandReject(double centre, double bandwidth);

    // These change one setting of a filter of their own kind, and leave any other kind alone.
    void setBandPassFreq(double centre);
    void setBandPassBandwidth(double bandwidth);
    void setBandRejectFreq(double centre);
    void setBandRejectBandwidth(double bandwidth);

    /// Takes the design of another section at the same rate, and keeps its own history.
    void copyDesign(const Butter& other)
    {
        _type = other._type;
        _centre = other._centre;
        _bandwidth = other._bandwidth;
        _c = other._c;
    }

    void clear() { _s1 = _s2 = _lastOut = 0; }

    double tick(double x)
    {
        const double w = x - _c.a1 * _s1 - _c.a2 * _s2;
        _lastOut = _c.b0 * w + _c.b1 * _s1 + _c.b2 * _s2;
        _s2 = _s1;
        _s1 = w;
        return _lastOut;
    }

    /// Runs a signal through sections in series, with the same result as tick() of each in turn
    /// on each sample, the signal being a float between them.
    static void inSeries(std::span<Butter> sections, std::span<float> signal);

private:
    friend struct wide::SkewedCascade;

    double prewarp(double frequency) const;
    double twiceCosine(double centre) const;

    double _rate;
    EqType _type = EqType::kLowPass;
    double _centre = 0, _bandwidth = 0;
    BiquadCoefficients<double> _c{.b0 = 1};
    double _s1 = 0, _s2 = 0;
};

}  // namespace vornic
