#pragma once

#include "dsp/toolkit/Instrmnt.h"
#include "dsp/toolkit/delays.h"
#include "dsp/toolkit/lookups.h"

namespace vornic::toolkit {

/// A string that the bow divides in two, heard through a body resonance. Each tick takes the bow's
/// velocity, where 1 is the velocity that noteOn set.
class VORNIC_API Bowed final : public Model {
public:
    explicit Bowed(double lowestFrequency);

    void noteOn(double frequency, double amplitude) override;
    void startBowing(double amplitude, double /*rate*/) { _peakVelocity = 0.03 + 0.2 * amplitude; }
    void stopBowing(double /*rate*/) {}

    /// Cheap enough to call on every sample, for vibrato.
    void setFrequency(double frequency) override
    {
        const double delay = Toolkit::sampleRate() / checkedFrequency(frequency) - 4;
        _stringDelay = delay > 0 ? delay : kShortestLoop;
        divideString();
    }

    void setBowPressure(double pressure) { _bow.setSlope(5 - 4 * pressure); }

    /// From next to the bridge at 0 to nearly a quarter of the string at 1.
    void setBowPosition(double position);

    void clear();

    using Model::tick;
    double tick(double excitation)
    {
        const double fromBridge = -_stringFilter.tick(_bridge.lastOut());
        const double fromNut = -_neck.lastOut();
        const double difference = excitation * _peakVelocity - (fromBridge + fromNut);
        const double push = difference * _bow.tick(difference);
        _neck.tick(fromBridge + push);
        return _lastOut = _body.tick(_bridge.tick(fromNut + push));
    }

private:
    void divideString()
    {
        tune(_bridge, _stringDelay * _beta);
        tune(_neck, _stringDelay * (1 - _beta));
    }

    DelayL _neck, _bridge;
    BowTabl _bow{3};
    OnePole _stringFilter;
    BiQuad _body;
    double _peakVelocity = 0;
    double _stringDelay = 0;
    double _beta = 0.127236;  // the share of the string between bridge and bow
};

}  // namespace vornic::toolkit
