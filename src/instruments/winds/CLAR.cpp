/*
 * Plays a note as a feedback loop: for each sample, what returns from two delay lines is mixed
 * with a noisy breath, bent by a cubic, smoothed and written back to both lines. init reads the
 * fields and two curves that may be absent; run then gives renderSpans doupdate, which refreshes
 * the breath and the output level, and render, which fills the span. The lines and the smoothed
 * state last from span to span, so the tone carries on unbroken.
 */
#include "dsp/procedural/random.h"
#include "instruments/common/Generator.h"
#include "instruments/winds/WindLine.h"

namespace vornic {
namespace {

/// A clarinet of two short bores, blown by breath and noise through a cubic reed.
class CLAR final : public Generator {
    enum Field { kStart, kDuration, kNoise, kLength1, kLength2, kAmp, kShare, kPan };
    enum Slot { kBreathSlot = 1, kOutputSlot };

    int init(double* p, int) override
    {
        if (!setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo())
            return kRefused;
        _breathCurve = SpreadCurve(kBreathSlot, SR, dur());
        if (!_breathCurve)
            vornic_advise(name(), "Setting noise amp curve to all 1's.");
        _output = SpreadCurve(kOutputSlot, SR, dur());
        if (!_output)
            vornic_advise(name(), "Setting output amp curve to all 1's.");
        _noise = static_cast<float>(p[kNoise]);
        _length1 = saturate(p[kLength1]);
        _length2 = saturate(p[kLength2]);
        _amp = static_cast<float>(p[kAmp]);
        _share = static_cast<float>(p[kShare]);
        _pan = static_cast<float>(p[kPan]);
        return nSamps();
    }

    void doupdate()
    {
        const int frame = currentFrame();
        // The breath is stepped, not interpolated.
        _breath = _breathCurve.stepAt(frame, _breath);
        _outputLevel = _output.at(frame, 1);
    }

    void render(std::span<float> mono)
    {
        // The span holds the noise first: the loop reads each value before it puts the sound in
        // its place.
        rrand(mono);
        // The two weights add up to 0.9: a share of 0.3 gives 0.6 to the first line and 0.3 to the
        // second, before the common factor of 0.9 below.
        const float reflected = 0.9f - _share;
        for (float& sample : mono) {
            const float breath = _breath + _breath * _noise * sample;
            const float upper = std::clamp(_line1.get(_length1), -1.0f, 1.0f);
            const float lower = std::clamp(_line2.get(_length2), -1.0f, 1.0f);
            const float x = (upper * reflected + lower * _share) * 0.9f + breath;
            const float reed = (_breath - 0.5f * x) + (0.3f * x * x - 0.8f * x * x * x);
            _state = 0.3f * _state + 0.7f * reed;
            // Written only after both reads, so that a length of 1 gives the state of the sample
            // before.
            _line2.put(_state);
            _line1.put(_state);
            sample = _state;
        }
        for (float& sample : mono)
            sample *= _amp * _outputLevel;
        _runaway.guard(mono, name());
        addPanned(mono, 1, _pan);
    }

    int run() override
    {
        return renderSpans(
            controlPeriod(), [&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    WindLine _line1, _line2;
    SpreadCurve _breathCurve, _output;
    float _breath = 1, _outputLevel = 1;
    float _noise = 0, _amp = 0, _share = 0, _pan = 0;
    int _length1 = 0, _length2 = 0;
    float _state = 0;
    Runaway _runaway;
};

}  // namespace

VORNIC_INSTRUMENT(CLAR)

}  // namespace vornic
