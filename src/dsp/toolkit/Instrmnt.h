#pragma once

#include "dsp/toolkit/Toolkit.h"

namespace vornic::toolkit {

/// What every model answers to. Frequencies are in Hz; amplitudes and most settings are meant to
/// lie from 0 to 1.
///
/// A model that is blown, bowed or struck sounds through an inline tick of its own, which takes the
/// excitation; its plain tick() is silent. The models are final, so that a caller who knows which
/// one it holds makes no virtual call.
class VORNIC_API Instrmnt {
public:
    virtual ~Instrmnt() = default;

    virtual void noteOn(double frequency, double amplitude) = 0;
    virtual void noteOff(double amplitude) = 0;
    virtual void setFrequency(double frequency);
    virtual double tick() = 0;
    virtual void controlChange(int /*number*/, double /*value*/) {}

    double lastOut() const { return _lastOut; }

    /// Fills a run of samples from tick().
    std::span<double> tick(std::span<double> samples);

protected:
    double _lastOut = 0;
};

/// The checks that the models share. Settings may move all through a note, so each check reports
/// only the first time that it fails.
class VORNIC_API Model : public Instrmnt {
public:
    /// Most models stop only when their excitation does.
    void noteOff(double /*amplitude*/) override {}

    using Instrmnt::tick;
    double tick() override { return 0; }

    /// Reports a value outside 0 to 128, and changes nothing: each setting has its own setter.
    void controlChange(int number, double value) override;

protected:
    static constexpr double kDefaultFrequency = 220;

    /// The loop delay that stands in for one of 0 or less, in samples.
    static constexpr double kShortestLoop = 0.3;

    explicit Model(const char* name) : _name(name) {}

    /// The samples of delay that a line needs to go down to a frequency.
    static long lengthFor(double lowestFrequency);

    /// `value`, clamped from 0 to 1 with one advisory or the other.
    static double checkedFraction(double value, const char* name, const char* tooLow,
                                  const char* tooHigh);

    /// The frequency if it is above 0, else the default.
    double checkedFrequency(double frequency)
    {
        return frequency > 0 ? frequency : refuseFrequency("setFrequency", _frequencyReport);
    }

    /// Reports a setter's frequency as too low, and returns the default.
    double refuseFrequency(const char* setter, ReportOnce& once) const;

    template <class Line>
    void tune(Line& line, double delay)
    {
        line.setDelay(delay, &_delayReport);
    }

    const char* _name;

private:
    ReportOnce _frequencyReport, _delayReport;
};

}  // namespace vornic::toolkit
