#pragma once

#include "dsp/firstOrder.h"

namespace vornic {

/// A one-pole filter whose response peaks at its gain. It starts with gain 1 and the pole at 0.9.
class QXOnePole {
public:
    explicit QXOnePole(double rate) : _rate(rate) {}

    void setPole(double pole) { _section.setPole(pole, _gain); }

    /// The cutoff of a lowpass, or if negative of a highpass. At 0 the output holds.
    void setFreq(double frequency) { setPole(poleForCutoff(frequency, _rate)); }

    void setGain(double gain)
    {
        _gain = gain;
        setPole(_section.pole);
    }

    void clear() { _section.output = 0; }

    double tick(double x) { return _section.step(x); }
    double lastOut() const { return _section.output; }

private:
    double _rate;
    double _gain = 1;
    OnePoleSection<double> _section;
};

}  // namespace vornic
