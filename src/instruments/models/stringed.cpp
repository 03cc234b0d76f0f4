// The string instruments among the toolkit's models.
#include "dsp/oclass/Orand.h"
#include "dsp/toolkit/Bowed.h"
#include "dsp/toolkit/Sitar.h"
#include "instruments/models/ModelNote.h"

namespace vornic {
namespace {

using namespace toolkit;

/// A sitar string, fed with noise for as long as its excitation lasts.
struct MSITAR final : ModelNote<MSITAR, Sitar> {
    enum Field { kPluck = kFrequency + 1, kPan, kExcitation };
    static constexpr double kGain = 1;
    static constexpr Setting kSettings[] = {{kFrequency, &Sitar::setFrequency}};

    bool start(const double* p)
    {
        _model.emplace(kLowestFrequency).noteOn(p[kFrequency], p[kPluck]);
        return true;
    }
};

/// A bowed string, with a vibrato that draws a new rate about once per cycle.
class MBOWED final : public ModelNote<MBOWED, Bowed> {
public:
    enum Field {
        kLowRate = kFrequency + 1,
        kHighRate,
        kDepth,
        kPan,
        kExcitation,
        kPressure,
        kPosition,
        kWaveform
    };
    static constexpr double kGain = 3;
    static constexpr int kFollowed[] = {kFrequency, kDepth, kPressure, kPosition};

    bool start(const double* p)
    {
        const auto waveform = tableFrom(kWaveform, kWaveformSlot);
        if (!require(!waveform.empty(), "no vibrato waveform in function slot 4 or p11") ||
            !requirePlayableTable(waveform) ||
            !findSource(_pressureCurve, "pressure", kPressure, kPressureSlot) ||
            !findSource(_positionCurve, "position", kPosition, kPositionSlot))
            return false;

        _lowRate = p[kLowRate];
        _highRate = p[kHighRate];
        _vibrato = Ooscili(SR, _random.range(_lowRate, _highRate), waveform);

        // The highest vibrato rate doubles as the bow's speed, and scores are balanced for that.
        _model.emplace(kLowestFrequency).noteOn(p[kFrequency], p[kHighRate]);
        return true;
    }

    void follow(const double* p)
    {
        _base = p[kFrequency] - p[kFrequency] * p[kDepth];
        _span = 2 * p[kFrequency] * p[kDepth];
        const int frame = currentFrame();
        _model->setBowPressure(_pressureCurve ? _pressureCurve->next(frame) : p[kPressure]);
        _model->setBowPosition(_positionCurve ? _positionCurve->next(frame) : p[kPosition]);
    }

    double tick(double velocity, int)
    {
        if (_framesAtRate > 0) {
            --_framesAtRate;
        } else {
            const float rate = _random.range(_lowRate, _highRate);
            _vibrato.setfreq(rate);
            _framesAtRate = saturate(SR / rate);
        }
        const double sample = _model->tick(velocity);

        // The vibrato lies above the written pitch, not around it.
        _model->setFrequency(_base + _span * ((_vibrato.next() + 2.0) / 2));
        return sample;
    }

private:
    enum Slot { kPressureSlot = 2, kPositionSlot, kWaveformSlot };

    /// A bow setting whose p-field is left out must have its numbered table.
    bool findSource(std::optional<Ooscili>& curve, const char* setting, int field, int slot)
    {
        if (given(field))
            return true;
        curve = oscillatorCurve(slot, SR, _applied[kDuration]);
        return require(curve.has_value(), "no bow %s in function slot %d or p%d", setting, slot,
                       field);
    }

    std::optional<Ooscili> _pressureCurve, _positionCurve;
    Ooscili _vibrato;
    Orand _random;
    float _lowRate = 0, _highRate = 0;
    int _framesAtRate = 0;
    float _base = 0, _span = 0;
};

}  // namespace

VORNIC_INSTRUMENT(MBOWED)
VORNIC_INSTRUMENT(MSITAR)

}  // namespace vornic
