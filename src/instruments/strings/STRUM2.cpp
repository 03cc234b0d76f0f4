// Strings that each note plucks for itself, with a pitch that may move; STRUMFB adds a soft clipper
// and a feedback delay tuned to a second pitch.
#include "dsp/oclass/Odelay.h"
#include "dsp/oclass/Ostrum.h"
#include "instruments/common/Generator.h"
#include "instruments/strings/StringFeedback.h"

#include <optional>

namespace vornic {
namespace {

constexpr const char* kMonoOrStereo = "Use mono or stereo output only.";

/// No decay is shorter, in seconds.
constexpr float kShortestDecay = 0.001f;

float decayOf(double field)
{
    return std::max(kShortestDecay, static_cast<float>(field));
}

/// A plucked string at a pitch that may move; its Nyquist decay is a tenth of its decay.
class STRUM2 final : public Generator {
    enum Field { kStart, kDuration, kAmp, kPitch, kSquish, kDecay, kPan };

    int init(double* p, int) override
    {
        if (!setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo(kMonoOrStereo))
            return kRefused;
        _pitch = Pitch(p[kPitch]);
        _decay = decayOf(p[kDecay]);
        _string.emplace(SR, _pitch.hz(), saturate(p[kSquish]), _decay, _decay * 0.1f);
        return nSamps();
    }

    void doupdate()
    {
        const auto p = read<kAmp, kPitch, kPan>();
        _amp = static_cast<float>(p[kAmp]);
        if (_pitch.changesTo(p[kPitch]))
            _string->sset(_pitch.hz(), _decay, _decay * 0.1f);
        _pan = static_cast<float>(fieldOr(p.data(), kPan, 0.5));
    }

    int run() override
    {
        return renderSpans([&] { doupdate(); },
                           [&](std::span<float> mono) {
                               for (float& x : mono)
                                   x = _string->next(0) * _amp;
                               _runaway.guard(mono, name());
                               addPanned(mono, 1, _pan);
                           });
    }

    std::optional<Ostrum> _string;
    Pitch _pitch;
    float _decay = kShortestDecay, _amp = 0, _pan = 0.5f;
    Runaway _runaway;
};

/// A plucked string fed back to itself through a soft clipper and a delay, both of which may move.
class STRUMFB final : public Generator {
    enum Field {
        kStart,
        kDuration,
        kAmp,
        kPitch,
        kFeedbackPitch,
        kSquish,
        kFundamentalDecay,
        kNyquistDecay,
        kDistortion,
        kFeedbackGain,
        kClean,
        kDistorted,
        kPan
    };

    /// The delay line is made for this pitch, or for the first feedback pitch if that is lower.
    static constexpr float kLowestLinePitch = 20;
    /// But it holds no more than a second: lower feedback pitches are held there.
    static constexpr float kLongestLineSeconds = 1;

    int init(double* p, int) override
    {
        if (!setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo(kMonoOrStereo))
            return kRefused;
        _pitch = Pitch(p[kPitch]);
        _feedbackPitch = Pitch(p[kFeedbackPitch]);
        _lag = SR * (1 / _feedbackPitch.hz());
        const float longest =
            std::min(std::max(SR / kLowestLinePitch, _lag), SR * kLongestLineSeconds);
        _line = Odelayi(static_cast<long>(longest + 1.5f));
        _fundamentalDecay = decayOf(p[kFundamentalDecay]);
        _nyquistDecay = decayOf(p[kNyquistDecay]);
        _string.emplace(SR, _pitch.hz(), saturate(p[kSquish]), _fundamentalDecay, _nyquistDecay);
        return nSamps();
    }

    void doupdate()
    {
        const auto p = read<kAmp, kPitch, kFeedbackPitch, kFundamentalDecay, kNyquistDecay,
                            kDistortion, kFeedbackGain, kClean, kDistorted, kPan>();
        _amp = static_cast<float>(p[kAmp]);
        const auto fundamental = static_cast<float>(p[kFundamentalDecay]);
        const auto nyquist = static_cast<float>(p[kNyquistDecay]);
        if (fundamental != _fundamentalDecay || nyquist != _nyquistDecay) {
            _fundamentalDecay = decayOf(fundamental);
            _nyquistDecay = decayOf(nyquist);
            _pitch.changesTo(p[kPitch]);
            _string->sset(_pitch.hz(), _fundamentalDecay, _nyquistDecay);
        } else if (_pitch.changesTo(p[kPitch])) {
            _string->sset(_pitch.hz(), _fundamentalDecay, _nyquistDecay);
        }
        if (_feedbackPitch.changesTo(p[kFeedbackPitch]))
            _lag = SR * (1 / _feedbackPitch.hz());

        _feedback.set(static_cast<float>(p[kDistortion]), static_cast<float>(p[kFeedbackGain]),
                      static_cast<float>(p[kClean]), static_cast<float>(p[kDistorted]));
        _pan = static_cast<float>(fieldOr(p.data(), kPan, 0.5));
    }

    void render(std::span<float> mono)
    {
        // The line never grows: a lag beyond it is held at its end.
        const double lag = confine<double>(_lag, 0, _line.length() - 1);
        for (float& out : mono)
            out = _feedback.next(*_string, [&](float clipped) {
                _line.putsamp(clipped);
                return _line.getsamp(lag);
            }) * _amp;
        _runaway.guard(mono, name());
        addPanned(mono, 1, _pan);
    }

    int run() override
    {
        return renderSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    std::optional<Ostrum> _string;
    Odelayi _line;
    Pitch _pitch, _feedbackPitch;
    float _lag = 0;  // samples
    float _fundamentalDecay = kShortestDecay, _nyquistDecay = kShortestDecay;
    float _amp = 0, _pan = 0.5f;
    StringFeedback _feedback;
    Runaway _runaway;
};

}  // namespace

VORNIC_INSTRUMENT(STRUM2)
VORNIC_INSTRUMENT(STRUMFB)

}  // namespace vornic
