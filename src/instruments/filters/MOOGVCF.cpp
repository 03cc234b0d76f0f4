#include "instruments/common/Processor.h"

namespace vornic {
namespace {

/// A four-pole resonant lowpass after the transistor ladder, in the well-known digital form
/// with a cubic soft clip in its last stage.
class MOOGVCF final : public Processor {
    enum Field { kStart, kInskip, kDuration, kAmp, kChannel, kPan, kBypass, kCutoff, kResonance };
    static constexpr int kCutoffSlot = 2, kResonanceSlot = 3;
    // A cutoff above half the rate can put the stages' poles outside the unit circle. The cubic
    // shrinks a last stage of up to sqrt(12) and swells a larger one, which is how the ladder runs
    // away; stable settings stay below it with a full-scale input, and bounded there, no
    // resonance drives the ladder to infinity.
    static constexpr float kLargestStage = 3.46410162f;

    int init(double* p, int) override
    {
        if (!setOutput(p[kStart], p[kDuration] + 0.2) || !setInput(p[kInskip]) ||
            !selectChannel(fieldOr(p, kChannel, 0)))
            return kRefused;
        const auto seconds = static_cast<float>(p[kDuration]);
        _amp.init(*this, seconds);
        if (!given(kCutoff) &&
            !require(static_cast<bool>(_cutoffCurve = {kCutoffSlot, SR, seconds}),
                     "Either use the cutoff frequency pfield (p7) or make an old-style gen "
                     "function in slot 2."))
            return kRefused;
        if (!given(kResonance) &&
            !require(static_cast<bool>(_resonanceCurve = {kResonanceSlot, SR, seconds}),
                     "Either use the resonance pfield (p8) or make an old-style gen function in "
                     "slot 3."))
            return kRefused;
        return nSamps();
    }

    void doupdate()
    {
        const auto p = read<kAmp, kPan, kBypass, kCutoff, kResonance>();
        const int frame = currentFrame();
        _amp.update(p[kAmp], frame);
        _pan = static_cast<float>(fieldOr(p.data(), kPan, 0.5));
        _bypass = given(kBypass) && p[kBypass] != 0;
        const double cutoff = given(kCutoff) ? p[kCutoff] : _cutoffCurve.at(frame);
        const double resonance = given(kResonance) ? p[kResonance] : _resonanceCurve.at(frame);
        const bool moved = _cutoff.changesTo(cutoff) | _resonance.changesTo(resonance);
        if (moved)
            design(confine(static_cast<float>(_cutoff), 0.0f, SR / 2), _resonance);
    }

    void design(float cutoff, float resonance)
    {
        const float f = 2 * cutoff / SR, q1 = 1 - f;
        _p = f + 0.8f * f * q1;
        _k = 2 * _p - 1;
        _q = resonance * (1 + 0.5f * q1 * (1 - q1 + 5.6f * q1 * q1));
    }

    float tick(float x)
    {
        const float in = x * 3.0517578125e-05f - _q * _b4;
        const float b1 = (in + _b0) * _p - _b1 * _k;
        const float b2 = (_b1 + b1) * _p - _b2 * _k;
        const float b3 = (_b2 + b2) * _p - _b3 * _k;
        float b4 = confine((_b3 + b3) * _p - _b4 * _k, -kLargestStage, kLargestStage);
        b4 -= b4 * b4 * b4 * 0.166667f;
        _b0 = in;
        _b1 = b1;
        _b2 = b2;
        _b3 = b3;
        return _b4 = b4;
    }

    void render(std::span<float> signal)
    {
        if (_bypass)
            return addPanned(signal, 1, _pan);
        for (float& x : signal)
            x = tick(x) * _amp.value() * 32768;
        addPanned(signal, 1, _pan);
    }

    int run() override
    {
        return processSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    Amplitude _amp;
    SpreadCurve _cutoffCurve, _resonanceCurve;
    Watched<> _cutoff, _resonance;
    float _p = 0, _k = 0, _q = 0;
    float _b0 = 0, _b1 = 0, _b2 = 0, _b3 = 0, _b4 = 0;
    float _pan = 0.5f;
    bool _bypass = false;
};

}  // namespace

VORNIC_INSTRUMENT(MOOGVCF)

}  // namespace vornic
