#pragma once

#include "dsp/toolkit/Instrmnt.h"
#include "dsp/toolkit/delays.h"
#include "dsp/toolkit/lookups.h"

namespace vornic::toolkit {

/// Bars, glasses and bowls as banded waveguides: each mode is a delay loop through a band-pass
/// filter. It is plucked once by noteOn, or bowed at the velocity that each tick takes.
class VORNIC_API BandedWG final : public Model {
public:
    static constexpr int kMaxModes = 12;

    BandedWG();

    /// 1 is a tuned bar, 2 a glass, 3 a bowl, and any other number a uniform bar.
    void setPreset(int preset);

    /// Goes up to 1568 Hz. A mode too high for a loop of three samples is dropped, with all after
    /// it, until the next setPreset.
    void setFrequency(double frequency) override;

    /// Is recorded, and changes nothing in the sound.
    void setStrikePosition(double position);

    void setPluck(bool plucked) { _plucked = plucked; }

    /// Also chooses between plucking, at exactly 0, and bowing.
    void setBowPressure(double pressure);

    /// Its effect on the modes' gains lasts until the next setFrequency.
    void setModeResonance(double resonance);

    /// How much of the object's velocity the bow still feels one sample later.
    void setIntegration(double constant) { _integration = constant; }

    void noteOn(double frequency, double amplitude) override;
    void pluck(double amplitude);
    void startBowing(double amplitude, double /*rate*/) { _peakVelocity = 0.03 + 0.1 * amplitude; }
    void stopBowing(double /*rate*/) {}
    void clear();

    using Model::tick;
    double tick(float excitation)
    {
        const double input = _plucked ? 0 : bow(excitation * _peakVelocity);
        double sum = 0;
        for (Mode& mode : activeModes()) {
            const double band = mode.bandPass.tick(input + mode.gain * mode.line.lastOut());
            mode.line.tick(band);
            sum += band;
        }
        return _lastOut = 4 * sum;
    }

    struct PresetMode {
        double ratio, gain, excitation;
    };

private:
    struct Mode {
        BiQuad bandPass;
        DelayL line;
        double gain = 0;
    };

    std::span<Mode> activeModes() { return std::span(_modes).first(_activeCount); }

    /// What a bow at this velocity feeds into each mode.
    double bow(double bowVelocity)
    {
        _velocity = _integration == 0 ? 0 : _integration * _velocity;
        for (const Mode& mode : activeModes())
            _velocity += _baseGain * mode.line.lastOut();
        const double difference = bowVelocity - _velocity;
        return _activeCount ? difference * _bow.tick(difference) / _activeCount : 0;
    }

    std::span<const PresetMode> _preset;
    std::array<Mode, kMaxModes> _modes;
    int _activeCount = 0;
    BowTabl _bow{3};
    bool _plucked = true;
    double _frequency = kDefaultFrequency;
    double _baseGain = 0.999;
    double _peakVelocity = 0, _velocity = 0, _integration = 0;
    int _strikePosition = 0;
};

}  // namespace vornic::toolkit
