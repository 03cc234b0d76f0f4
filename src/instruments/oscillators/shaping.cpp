// A waveform played in steps, and one bent through a transfer function.
#include "dsp/oclass/Ooscili.h"
#include "dsp/procedural/amplitude.h"
#include "dsp/procedural/oscillators.h"
#include "instruments/common/Generator.h"

namespace vornic {
namespace {

/// Plays the waveform in numbered table 2 as a row of equal steps, each at its own frequency
/// (table 3, in Hz) and level (table 4, in dB, where -60 is the amplitude p-field itself). Table 1,
/// if there is one, shapes the whole phrase. Nothing moves within a step.
class SCULPT final : public Generator {
    enum Field { kStart, kStepSeconds, kAmp, kSteps, kPan };
    static constexpr int kWaveformSlot = 2, kFrequencySlot = 3, kLevelSlot = 4;
    /// Scores write levels relative to -60 dB.
    static constexpr float kLevelOffset = 60;

    int init(double* p, int) override
    {
        const double seconds = p[kStepSeconds] * p[kSteps];
        if (!setOutput(p[kStart], seconds))
            return kRefused;
        _stepFrames = saturate(SR * p[kStepSeconds]);
        _waveform = functionTable(kWaveformSlot);
        if (!require(!_waveform.empty(), "You need to store a waveform in function 2."))
            return kRefused;
        _envelope = SpreadCurve(kEnvelopeSlot, SR, seconds);
        if (!_envelope)
            vornic_advise(name(), "Setting phrase curve to all 1's.");
        _frequencies = functionTable(kFrequencySlot);
        _levels = functionTable(kLevelSlot);
        if (!require(!_frequencies.empty(),
                     "You haven't made the table of frequency points (table 3).") ||
            !require(!_levels.empty(), "You haven't made the table of amplitude points (table 4)."))
            return kRefused;
        _amp = p[kAmp];
        _pan = p[kPan];
        return nSamps();
    }

    /// The last point holds if the tables are shorter than the note.
    void nextStep(int frame)
    {
        _increment = static_cast<float>(std::ssize(_waveform) * entryAt(_frequencies, _step) / SR);
        const double level = _amp * _envelope.stepAt(frame, 1) *
                             ampdb(static_cast<float>(entryAt(_levels, _step)) + kLevelOffset);
        _stepAmp = std::isfinite(level) ? static_cast<float>(level) : 0;
        _step = std::min(_step + 1, std::max(std::ssize(_frequencies), std::ssize(_levels)));
        _countdown = _stepFrames;
    }

    void render(std::span<float> mono)
    {
        for (size_t i = 0; i < mono.size(); ++i) {
            if (_countdown-- <= 1)
                nextStep(currentFrame() + static_cast<int>(i));
            mono[i] = oscil(_stepAmp, _increment, _waveform, _phase);
        }
        addPanned(mono, 1, _pan);
    }

    int run() override
    {
        return renderSpans([] {}, [&](std::span<float> mono) { render(mono); });
    }

    std::span<const double> _waveform, _frequencies, _levels;
    SpreadCurve _envelope;
    float _amp = 0, _pan = 0, _stepAmp = 0;
    float _phase = 0, _increment = 0;  // in entries of the waveform
    int _stepFrames = 0, _countdown = 0;
    std::ptrdiff_t _step = 0;
};

/// Distorts a wave through a transfer function, by an index that moves between p3 and p4 as the
/// guide (p9, else numbered table 4) moves from 0 to 1. A one-pole high-pass at the pitch takes out
/// the offset that the distortion leaves.
class WAVESHAPE final : public Generator {
    enum Field {
        kStart,
        kDuration,
        kPitch,
        kMinIndex,
        kMaxIndex,
        kAmp,
        kPan,
        kWavetable,
        kTransfer,
        kGuide,
        kNormalise
    };
    static constexpr int kWavetableSlot = 2, kTransferSlot = 3, kGuideSlot = 4;

    int init(double* p, int n) override
    {
        _pitch = Pitch(p[kPitch]);
        _normalise = n <= kNormalise || p[kNormalise] != 0;
        if (!setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo())
            return kRefused;
        const auto wavetable = tableFrom(kWavetable, kWavetableSlot);
        if (!require(!wavetable.empty(), kFieldOrSlot, "wavetable", kWavetable, kWavetableSlot) ||
            !requirePlayableTable(wavetable))
            return kRefused;
        _oscillator = Ooscili(SR, _pitch.hz(), wavetable);
        _transfer = tableFrom(kTransfer, kTransferSlot);
        if (!require(!_transfer.empty(), kFieldOrSlot, "transfer function", kTransfer,
                     kTransferSlot))
            return kRefused;
        _guideFromField = n > kGuide;
        if (!_guideFromField) {
            _guideCurve = SpreadCurve(kGuideSlot, SR, p[kDuration]);
            if (!require(bool(_guideCurve), kFieldOrSlot, "index", kGuide, kGuideSlot))
                return kRefused;
        }
        _amp.init(*this, p[kDuration]);
        tuneBlocker(_pitch.hz());
        return nSamps();
    }

    void tuneBlocker(float hz)
    {
        const auto a = static_cast<float>(hz * 0.5 / SR * kPi);
        const float g = 1 / (a + 1);
        _b0 = g;
        _b1 = -g;
        _a1 = (1 - a) * g;
    }

    void doupdate()
    {
        const auto p = read<kPitch, kMinIndex, kMaxIndex, kAmp, kPan, kGuide>();
        if (_pitch.changesTo(p[kPitch])) {
            _oscillator.setfreq(_pitch.hz());
            tuneBlocker(_pitch.hz());
        }
        _amp.update(p[kAmp], currentFrame());
        _pan = p[kPan];
        const double guide = _guideFromField ? p[kGuide] : _guideCurve.at(currentFrame());
        const double top = std::max(p[kMinIndex], p[kMaxIndex]);
        _index = p[kMinIndex] + (top - p[kMinIndex]) * guide;
        _level = _amp.value();
        if (_normalise)
            _level = _index != 0 ? _level / _index : 0;
        if (!std::isfinite(_level))  // an index too small to divide by
            _level = 0;
    }

    void render(std::span<float> mono)
    {
        _oscillator.fill(mono);
        for (float& sample : mono) {
            const float w = wshape(sample * _index, _transfer) + _a1 * _z;
            sample = _b0 * w + _b1 * _z;
            _z = w;
        }
        addPanned(mono, _level, _pan);
    }

    int run() override
    {
        return renderSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    Pitch _pitch;
    Amplitude _amp;
    SpreadCurve _guideCurve;
    Ooscili _oscillator;
    std::span<const double> _transfer;
    float _index = 0, _level = 0, _pan = 0;
    float _b0 = 1, _b1 = 0, _a1 = 0, _z = 0;  // the offset blocker
    bool _normalise = true, _guideFromField = false;
};

}  // namespace

VORNIC_INSTRUMENT(SCULPT)
VORNIC_INSTRUMENT(WAVESHAPE)

}  // namespace vornic
