#pragma once

#include "dsp/toolkit/Instrmnt.h"
#include "dsp/toolkit/filters.h"

#include <vector>

namespace vornic::toolkit {

/// A struck object as a bank of resonators behind a low-pass filter, which opens as the strike gets
/// harder. A mode's ratio is to the base frequency; a negative one is a fixed frequency in Hz.
class VORNIC_API Modal : public Model {
public:
    /// Throws a ToolkitError for fewer than one mode.
    explicit Modal(int modes, const char* name = "Modal");

    void setFrequency(double frequency) override;

    /// A mode beyond the Nyquist frequency is dropped by octaves, from its next retuning on.
    void setRatioAndRadius(int index, double ratio, double radius);

    void setModeGain(int index, double gain);
    void setMasterGain(double gain) { _masterGain = gain; }

    /// The share of the output that is the strike itself.
    void setDirectGain(double gain) { _directGain = gain; }

    void strike(double amplitude);
    void noteOn(double frequency, double amplitude) override;
    void noteOff(double amplitude) override { damp(1 - 0.03 * amplitude); }

    /// Scales every radius, until the next retuning.
    void damp(double factor);

    using Model::tick;
    double tick(double gain, double input)
    {
        const double blow = _masterGain * _strikeFilter.tick(gain * input);
        double sum = 0;
        for (Mode& mode : _modes)
            sum += mode.resonator.tick(blow);
        return _lastOut = (sum - sum * _directGain) + _directGain * blow;
    }

private:
    struct Mode {
        BiQuad resonator;
        double ratio = 0, radius = 0;
    };

    bool hasMode(int index, const char* setter) const;
    double frequencyOf(double ratio) const { return ratio < 0 ? -ratio : ratio * _baseFrequency; }

    std::vector<Mode> _modes;
    OnePole _strikeFilter;
    double _masterGain = 1, _directGain = 0;
    double _baseFrequency = 440;
};

/// A bar of four modes, in nine presets.
class VORNIC_API ModalBar final : public Modal {
public:
    ModalBar();

    /// Counts round the presets, in either direction.
    void setPreset(int preset);

    void setStickHardness(double hardness) { setMasterGain(0.1 + 1.8 * hardness); }

    /// Sets the gains of the first three modes. A position outside 0 to 1 is reported, but used.
    void setStrikePosition(double position);
};

}  // namespace vornic::toolkit
