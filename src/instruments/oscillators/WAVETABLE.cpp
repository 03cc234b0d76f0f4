#include "dsp/oclass/Ooscili.h"
#include "instruments/common/Generator.h"

namespace vornic {
namespace {

/// An oscillator's samples for the frames of a run, filled ahead of the spans that play them: one
/// fill a run in place of one a span, which holds while the oscillator's frequency cannot move.
class FilledAhead {
public:
    /// Frames `start` to `start + frames` of a run of `runFrames`, asked for in order.
    std::span<const float> next(Ooscili& oscillator, int start, int frames, int runFrames)
    {
        if (start + frames > _first + _count) {
            const int kept = _first + _count - start;  // filled before, and not yet played
            std::copy_n(_wave.begin() + (start - _first), kept, _wave.begin());
            _first = start;
            _count = std::min(Generator::kMaxSpan, runFrames - start);
            oscillator.fill(std::span(_wave).subspan(kept, _count - kept));
        }
        return std::span(_wave).subspan(start - _first, frames);
    }

private:
    std::array<float, Generator::kMaxSpan> _wave;
    int _first = 0, _count = 0;  // the frames of the run that _wave holds
};

/// Plays a wavetable at a pitch that may move.
class WAVETABLE final : public Generator {
    enum Field { kStart, kDuration, kAmp, kPitch, kPan, kWavetable };
    static constexpr int kWavetableSlot = 2;

    int init(double* p, int) override
    {
        if (!setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo())
            return kRefused;
        const auto wavetable = wavetableFrom(kWavetable, kWavetableSlot);
        if (!requireOscillatorTable(wavetable))
            return kRefused;

        _amp.initamp(*this, dur(), p, kAmp);
        _pitch = Pitch(p[kPitch]);
        _pan = p[kPan];
        _oscillator = Ooscili(SR, _pitch.hz(), wavetable);
        // Under fast update the p-fields are not read again, and a constant reads the same.
        _steadyPitch = _amp.isFast() || isSteady(kPitch);
        _steadyPan = _amp.isFast() || isSteady(kPan);
        return nSamps();
    }

    void doupdate()
    {
        if (_amp.updateFast(currentFrame()))
            return;
        if (_steadyPitch && _steadyPan) {
            // Reading a constant changes nothing, so only the amplitude is read.
            _amp.update(read<kAmp>()[kAmp], currentFrame());
            return;
        }
        const auto p = read<kAmp, kPitch, kPan>();
        _amp.update(p[kAmp], currentFrame());
        if (_pitch.changesTo(p[kPitch]))
            _oscillator.setfreq(_pitch.hz());
        _pan = p[kPan];
    }

    int run() override
    {
        if (!_steadyPitch)
            return renderSpans([&] { doupdate(); },
                               [&](std::span<float> mono) {
                                   _oscillator.fill(mono);
                                   addPanned(mono, _amp.value(), _pan);
                               });
        if (_steadyPan && framesToRun() <= kMaxSpan)
            return playAtOnce();
        FilledAhead wave;
        return renderSpans([&] { doupdate(); },
                           [&](std::span<float> mono) {
                               const int frames = static_cast<int>(mono.size());
                               addPanned(wave.next(_oscillator, spanStart(), frames, framesToRun()),
                                         _amp.value(), _pan);
                           });
    }

    /// The control points first, each giving its span's amp, then the run in one pass. A span's
    /// amp is written eight at a time, into the next span's frames, which that span writes again.
    int playAtOnce()
    {
        RunGains gains;
        renderSpans(
            [&] { doupdate(); },
            [&](std::span<float> mono) { gains.hold(spanStart(), mono.size(), _amp.value()); });
        FilledAhead wave;
        addPannedRun(wave.next(_oscillator, 0, framesToRun(), framesToRun()),
                     gains.first(framesToRun()), _pan);
        return framesToRun();
    }

    Amplitude _amp;
    Pitch _pitch;
    Ooscili _oscillator;
    float _pan = 0;
    bool _steadyPitch = false;  // so that a run's frames can be filled at once
    bool _steadyPan = false;    // and then mixed at once
};

}  // namespace

VORNIC_INSTRUMENT(WAVETABLE)

}  // namespace vornic
