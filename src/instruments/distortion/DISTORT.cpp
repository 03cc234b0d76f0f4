/*
 * Distorts one input channel sample by sample and blends it with the dry signal. init() fixes the
 * transfer function and decides whether there is a lowpass; run() then has processSpans() call
 * doupdate() for the moving p-fields and render() for the audio. The amplitude and pan apply after
 * the blend, so they scale the dry part as well.
 */
#include "dsp/oclass/Odistort.h"
#include "instruments/common/ButterCascade.h"
#include "instruments/common/Processor.h"
#include "instruments/common/readers.h"

#include <array>

namespace vornic {
namespace {

/// Waveshapes one input channel through one of four transfer functions, then an optional
/// lowpass, and mixes the result with the dry input.
class DISTORT final : public Processor {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kType,
        kGain,
        kCutoff,
        kChannel,
        kPan,
        kBypass,
        kParameter,
        kMix
    };
    // The order is that of the type p-field, which counts from 1: type 1 is SoftClip and type 4
    // WaveShape. The range check in init() has to agree with the length of this array.
    static constexpr std::array<Odistort::Function, 4> kFunctions = {
        Odistort::SoftClip, Odistort::SimpleTube, Odistort::VariableClip, Odistort::WaveShape};

    int init(double* p, int) override
    {
        if (!setInput(p[kInskip]) || !setOutput(p[kStart], p[kDuration]) ||
            !selectChannel(fieldOr(p, kChannel, 0)))
            return kRefused;
        const int type = saturate(p[kType]);
        if (type < 1 || type > 4)
            return refuse("Distortion type must be 1-4.");
        _distort = Odistort(kFunctions[static_cast<size_t>(type - 1)]);
        if (const double cutoff = fieldOr(p, kCutoff, 0); cutoff > 0) {
            _lowpass = ButterCascade(SR, 1);
            _cutoff.changesTo(cutoff);
            _lowpass.design(_cutoff);
        }
        if (!requireOneShotTable(_envelope, name(), kEnvelopeSlot, SR, p[kDuration]))
            return kRefused;
        return nSamps();
    }

    void doupdate()
    {
        // The type is not read again, so it holds for the whole note.
        const auto p = read<kAmp, kGain, kCutoff, kPan, kBypass, kParameter, kMix>();
        _amp = static_cast<float>(_envelope ? _envelope->tick(currentFrame(), p[kAmp]) : p[kAmp]);
        _gain = static_cast<float>(p[kGain]);
        // The section itself keeps a cutoff beyond half the rate just inside it.
        if (_lowpass.sections() > 0 && _cutoff.changesTo(p[kCutoff]))
            _lowpass.design(_cutoff);
        _pan = static_cast<float>(fieldOr(p.data(), kPan, 0.5));
        _bypass = p[kBypass] == 1;
        // Without this field the parameter stays at 1, which is also the least it can be.
        if (given(kParameter))
            _parameter = static_cast<float>(std::max(p[kParameter], 1.0));
        if (given(kMix))
            _mix = confine(static_cast<float>(p[kMix]), 0.0f, 1.0f);
    }

    void render(std::span<float> signal)
    {
        // Bypass leaves the shaper and the filter untouched, so their state waits until it ends.
        if (!_bypass) {
            for (float& x : signal) {
                // The function works on samples relative to full scale, so the input is divided by
                // it and the result multiplied back.
                float y = static_cast<float>(kFullScale) *
                          _distort.next(_gain * x / static_cast<float>(kFullScale), _parameter);
                if (_lowpass.sections() > 0)
                    y = _lowpass.tick(y);
                // A mix of 0.25 gives three quarters of the dry sample and one quarter of the
                // shaped and filtered one.
                x = x * (1 - _mix) + y * _mix;
            }
        }
        addPanned(signal, _amp, _pan);
    }

    int run() override
    {
        return processSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    Odistort _distort;
    ButterCascade _lowpass;
    std::optional<TableL> _envelope;
    Watched<> _cutoff;
    float _amp = 0, _gain = 0, _pan = 0.5f, _parameter = 1, _mix = 1;
    bool _bypass = false;
};

}  // namespace

VORNIC_INSTRUMENT(DISTORT)

}  // namespace vornic
