#pragma once

#include "dsp/toolkit/Instrmnt.h"
#include "dsp/toolkit/Noise.h"
#include "dsp/toolkit/delays.h"

namespace vornic::toolkit {

/// A bright string that starts up to 5 % out of tune and glides to its pitch. Each tick takes the
/// level of the noise that excites it, so a pluck is a short burst.
class VORNIC_API Sitar final : public Model {
public:
    explicit Sitar(double lowestFrequency);

    void noteOn(double frequency, double amplitude) override;

    /// Damps the string: each trip along it loses this fraction.
    void noteOff(double amplitude) override;

    void setFrequency(double frequency) override;
    void controlChange(int /*number*/, double /*value*/) override {}
    void pluck(double /*amplitude*/) {}
    void clear();

    using Model::tick;
    double tick(float excitation)
    {
        if (std::abs(_targetDelay - _delay) > 0.001) {
            _delay *= _delay > _targetDelay ? 0.99999 : 1.00001;
            tune(_string, _delay);
        }
        const double loop = _loopFilter.tick(_string.lastOut() * _loopGain);
        return _lastOut = _string.tick(loop + excitation * _excitationGain * _noise.tick());
    }

private:
    double _delay, _targetDelay;
    DelayA _string;
    OneZero _loopFilter{0.01};
    Noise _noise;
    double _loopGain = 0.999;
    double _excitationGain = 0;
};

}  // namespace vornic::toolkit
