#include "dsp/oclass/Ooscili.h"
#include "instruments/common/Generator.h"

namespace vornic {
namespace {

/// Plays a wavetable at a pitch that may move.
class WAVETABLE final : public Generator {
    enum Field { kStart, kDuration, kAmp, kPitch, kPan, kWavetable };
    static constexpr int kWavetableSlot = 2;

    int init(double* p, int) override
    {
        if (!setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo())
            return kRefused;
        const auto wavetable = wavetableOrSine(kWavetable, kWavetableSlot);
        if (!requirePlayableTable(wavetable))
            return kRefused;

        _amp.initamp(*this, dur(), p, kAmp);
        _pitch = Pitch(p[kPitch]);
        _pan = p[kPan];
        _oscillator = Ooscili(SR, _pitch.hz(), wavetable);
        planPannedByAmp(_amp, {kPitch}, kPan);
        return nSamps();
    }

    /// The control point where more than the amp may move; run() makes the others itself.
    void doupdate()
    {
        if (_amp.updateFast(currentFrame()))
            return;
        const auto p = read<kAmp, kPitch, kPan>();
        _amp.update(p[kAmp], currentFrame());
        if (_pitch.changesTo(p[kPitch]))
            _oscillator.setfreq(_pitch.hz());
        _pan = p[kPan];
    }

    int run() override
    {
        const auto fill = [&](std::span<float> wave) { _oscillator.fill(wave); };
        // Where only the amp moves, the control point is that alone, made in the loop itself.
        if (readsAmpAlone())
            return playPannedByAmp(_amp, _pan, fill);
        return playPanned(
            _amp, _pan, [&] { doupdate(); }, fill);
    }

    Amplitude _amp;
    Pitch _pitch;
    Ooscili _oscillator;
    float _pan = 0;
};

}  // namespace

VORNIC_INSTRUMENT(WAVETABLE)

}  // namespace vornic
