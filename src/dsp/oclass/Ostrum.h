#pragma once

#include "dsp/PluckedString.h"
#include "dsp/oclass/Orand.h"

namespace vornic {

/// A string that is plucked as it is made, always with the same noise. The frequency is held
/// between 20 Hz and a third of the rate. The decay times are the seconds in which the fundamental
/// and the Nyquist frequency fall by 20 dB; `squish` is the number of passes that dull the pluck.
class Ostrum {
public:
    Ostrum(float rate, float frequency, int squish, float fundamentalDecay, float nyquistDecay)
        : _rate(rate), _string(saturate(rate * (1.0 / kLowestHz) + 0.5))
    {
        sset(frequency, fundamentalDecay, nyquistDecay);
        randfill();
        squisher(squish);
    }

    /// Retunes the string as it rings.
    void sset(float frequency, float fundamentalDecay, float nyquistDecay)
    {
        const auto highest = static_cast<float>(_rate * 0.333333);
        _string.tune(_rate, confine(frequency, kLowestHz, highest), fundamentalDecay, nyquistDecay);
    }

    void randfill()
    {
        _string.pluck([noise = Orand()]() mutable { return noise.rand(); });
    }

    void squisher(int passes) { _string.squish(passes, 0.5f); }

    /// The excitation is added inside the loop.
    float next(float excitation = 0) { return _string.next(excitation); }

private:
    static constexpr float kLowestHz = 20;

    float _rate;
    PluckedString _string;
};

}  // namespace vornic
