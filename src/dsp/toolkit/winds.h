// The blown models. Each tick takes the player's breath, where 1 is the pressure that noteOn set.
// Envelopes and vibrato are the caller's.
#pragma once

#include "dsp/toolkit/Instrmnt.h"
#include "dsp/toolkit/Noise.h"
#include "dsp/toolkit/delays.h"
#include "dsp/toolkit/lookups.h"

namespace vornic::toolkit {

/// A model that is silent until it is given a pressure to blow with.
class VORNIC_API Wind : public Model {
public:
    void startBlowing(double amplitude, double /*rate*/) { _peakPressure = amplitude; }
    void stopBlowing(double /*rate*/) {}

protected:
    using Model::Model;

    double _peakPressure = 0;
};

/// A reed on a bore whose far end sends the wave back inverted and dulled.
class VORNIC_API ReedWind : public Wind {
public:
    void noteOn(double frequency, double amplitude) override;
    void setNoise(double amount) { _noiseGain = 0.4 * amount; }

protected:
    ReedWind(const char* name, double lowestFrequency, double reedSlope, double outputGain);

    /// A delay of the bore, brought into what its lines can hold.
    double fitted(double delay) const;

    double breathFor(float excitation)
    {
        const double breath = excitation * _peakPressure;
        return breath + breath * _noiseGain * _noise.tick();
    }

    double reflected(double wave) { return -0.95 * _filter.tick(wave); }

    /// The part of a pressure difference that the reed sends back.
    double offReed(double difference) { return difference * _reed.tick(difference); }

    long _length;
    ReedTabl _reed;
    OneZero _filter;
    double _outputGain;

private:
    Noise _noise;
    double _noiseGain = 0.2;
};

/// A cylindrical bore, closed by the reed: it sounds the odd harmonics.
class VORNIC_API Cylinder : public ReedWind {
public:
    void setReedStiffness(double stiffness) { _reed.setSlope(-0.44 + 0.26 * stiffness); }

protected:
    Cylinder(const char* name, double lowestFrequency) : ReedWind(name, lowestFrequency, -0.3, 1) {}
};

class VORNIC_API Clarinet final : public Cylinder {
public:
    explicit Clarinet(double lowestFrequency);

    void setFrequency(double frequency) override;
    void clear();

    using Model::tick;
    double tick(float excitation)
    {
        const double breath = breathFor(excitation);
        const double difference = reflected(_bore.lastOut()) - breath;
        return _lastOut = _bore.tick(breath + offReed(difference)) * _outputGain;
    }

private:
    DelayL _bore;
};

/// A clarinet with a register vent near the reed, closed at first, and a tonehole near the bell,
/// open at first.
class VORNIC_API BlowHole final : public Cylinder {
public:
    explicit BlowHole(double lowestFrequency);

    void setFrequency(double frequency) override;

    /// Both go from closed at 0 to open at 1.
    void setVent(double opening);
    void setTonehole(double opening);

    void clear();

    using Model::tick;
    double tick(float excitation)
    {
        const double breath = breathFor(excitation);
        double pa = breath + offReed(_toVent.lastOut() - breath);

        // Two ways meet at the vent.
        double pb = _toTonehole.lastOut();
        const double vented = _vent.tick(pa + pb);
        _lastOut = _toVent.tick(vented + pb) * _outputGain;
        pa += vented;

        // Three meet under the tonehole.
        pb = _toBell.lastOut();
        const double pth = _tonehole.lastOut();
        const double scattered = kScatter * (pa + pb - 2 * pth);
        _toBell.tick(reflected(pa + scattered));
        _toTonehole.tick(pb + scattered);
        _tonehole.tick(pa + pb - pth + scattered);
        return _lastOut;
    }

private:
    static constexpr double kScatter = -2.0 / 27;

    DelayL _toVent, _toTonehole, _toBell;
    PoleZero _tonehole, _vent;
    double _openTonehole, _openVentGain;
};

/// A bore that is blown somewhere along its length: like a saxophone near an end, like a clarinet
/// in the middle.
class VORNIC_API Saxofony final : public ReedWind {
public:
    explicit Saxofony(double lowestFrequency);

    void setFrequency(double frequency) override;
    void setBlowPosition(double position);
    void setReedStiffness(double stiffness) { _reed.setSlope(0.1 + 0.4 * stiffness); }
    void setReedAperture(double aperture) { _reed.setOffset(0.4 + 0.6 * aperture); }
    void clear();

    using Model::tick;
    double tick(float excitation)
    {
        const double breath = breathFor(excitation);
        const double returning = reflected(_toBell.lastOut());
        const double pressure = returning - _toTip.lastOut();
        _toTip.tick(returning);
        _toBell.tick(breath - offReed(breath - pressure) - returning);
        return _lastOut = pressure * _outputGain;
    }

private:
    void divideBore(double delay);

    double _position = 0.2;
    DelayL _toBell, _toTip;
};

/// Buzzing lips on a tube. The lips choose among the tube's partials, and are tuned on their own.
class VORNIC_API Brass final : public Wind {
public:
    explicit Brass(double lowestFrequency);

    void noteOn(double frequency, double amplitude) override;

    /// Both set the length of the tube: to have this second partial, or in whole samples.
    void setFrequency(double frequency) override;
    void setSlide(double samples) { tune(_tube, std::trunc(samples)); }

    void setLip(double frequency);
    void clear();

    using Model::tick;
    double tick(float excitation)
    {
        const double mouth = excitation * _peakPressure * 0.3;
        const double bore = 0.85 * _tube.lastOut();
        const double lip = _lip.tick(mouth - bore);
        const double opening = std::min(1.0, lip * lip);
        return _lastOut = _tube.tick(_dcBlocker.tick(opening * mouth + (1 - opening) * bore));
    }

private:
    DelayA _tube;
    BiQuad _lip;
    PoleZero _dcBlocker;
    ReportOnce _lipReport;
};

/// A jet of air across the mouth of a bottle, which has a single resonance.
class VORNIC_API BlowBotl final : public Wind {
public:
    BlowBotl();

    void noteOn(double frequency, double amplitude) override;
    void setFrequency(double frequency) override;
    void setNoise(double amount) { _noiseGain = 30 * amount; }
    void clear() { _resonator.clear(); }

    using Model::tick;
    double tick(float excitation)
    {
        const double breath = excitation * _peakPressure;
        const double difference = breath - _resonator.lastOut();
        const double turbulence = _noise.tick() * _noiseGain * breath * (1 + difference);
        _resonator.tick(breath + turbulence - _jet.tick(difference) * difference);
        return _lastOut = 0.2 * _outputGain * _dcBlocker.tick(difference);
    }

private:
    JetTabl _jet;
    BiQuad _resonator;
    PoleZero _dcBlocker;
    Noise _noise;
    double _noiseGain = 20;
    double _outputGain = 0;
};

}  // namespace vornic::toolkit
