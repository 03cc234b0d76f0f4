#pragma once

#include "dsp/firstOrder.h"

namespace vornic {

/// A one-pole lowpass with its cutoff in Hz, or a highpass if the cutoff is negative. Until one is
/// set, the pole is at 0.9.
class Oonepole {
public:
    explicit Oonepole(float rate) : _rate(rate) {}
    Oonepole(float rate, float frequency) : _rate(rate) { setfreq(frequency); }

    void setfreq(float frequency) { _section.setPole(poleForCutoff(frequency, _rate)); }

    /// A lag from 0 to 1 lowers the cutoff from 500 Hz by up to twelve octaves.
    void setlag(float lag)
    {
        setfreq(static_cast<float>(std::min(500 * std::pow(2.0, -12.0 * lag), _rate * 0.5)));
    }

    /// Sets the last output, from which the filter goes on.
    void sethist(float value) { _section.output = value; }
    void clear() { sethist(0); }

    float next(float x) { return _section.step(x); }
    float last() const { return _section.output; }

private:
    float _rate;
    OnePoleSection<float> _section;
};

/// An Oonepole for settings that come often but seldom change. Each setter compares only with its
/// own last value.
class OonepoleTrack : public Oonepole {
public:
    explicit OonepoleTrack(float rate) : Oonepole(rate) {}

    void setfreq(float frequency)
    {
        if (frequency != _frequency)
            Oonepole::setfreq(_frequency = frequency);
    }

    void setlag(float lag)
    {
        if (lag != _lag)
            Oonepole::setlag(_lag = lag);
    }

private:
    float _frequency = std::numeric_limits<float>::lowest();
    float _lag = std::numeric_limits<float>::lowest();
};

}  // namespace vornic
