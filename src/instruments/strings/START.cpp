// The strings that notes share. A START-type note plucks a new one and makes it the current
// string; later FRET- and BEND-type notes play that string on at their own pitches, without a new
// pluck. The "1" types add a soft clipper and a feedback delay tuned to a pitch, and the "V" types
// a vibrato whose rate is drawn anew for each of its cycles.
#include "dsp/PluckedString.h"
#include "dsp/Ring.h"
#include "dsp/procedural/oscillators.h"
#include "dsp/procedural/random.h"
#include "instruments/common/Generator.h"
#include "instruments/strings/StringFeedback.h"

namespace vornic {
namespace {

/// The name under which the string and the delay report.
constexpr const char* kFamily = "STRUM";

/// A string that any number of notes may play, each advancing it by a sample per frame. Only the
/// audio thread touches it once a note that plays it has been made.
class SharedString final : public RefCounted {
public:
    /// Samples; at 44100 Hz the lowest pitch is about 22 Hz.
    static constexpr int kLongestLoop = 2000;

    PluckedString string{kLongestLoop};
};

/// The feedback delay of the "1" types: up to 14000 samples, with a fractional part.
class FeedbackDelay final : public RefCounted {
public:
    static constexpr int kLongest = 14000;

    /// Sets the delay to rate / frequency samples, and sends the writing back to the start of the
    /// line without clearing it. False if that is longer than the line: the delay is then the
    /// longest.
    bool set(float rate, float frequency)
    {
        _line.setHead(1);
        const float lag = rate / frequency;
        if (!(lag < kLongest + 1.0f)) {
            _whole = kLongest, _fraction = 0;
            return false;
        }
        _whole = static_cast<int>(std::max(std::floor(lag), 0.0f));
        _fraction = std::max(lag - static_cast<float>(_whole), 0.0f);
        return true;
    }

    void clean() { _line.fill(0); }

    float next(float x)
    {
        _line.put(x);
        return _line.aged(_whole + 1) * (1 - _fraction) + _line.aged(_whole + 2) * _fraction;
    }

private:
    Ring<float> _line{kLongest + 2};
    int _whole = 0;
    float _fraction = 0;
};

/// The string and the delay of the latest START-type note. Only the parsing thread uses them.
struct Current {
    Ref<SharedString> string;
    Ref<FeedbackDelay> delay;
} current;

constexpr int kNo = -1;

/// Where an instrument of the family has its p-fields (kNo where it has none), and what it does.
struct Layout {
    bool plucks = false;    // makes a new string, and with feedback a new delay
    bool feedback = false;  // the "1" types
    bool glides = false;    // the BEND types
    bool vibrato = false;   // the "V" types
    int pitch = 2, endPitch = kNo, glissando = kNo, fundamental = 3, nyquist = 4;
    int pluck = kNo, squish = kNo;
    int distortion = kNo, feedbackGain = kNo, feedbackPitch = kNo, clean = kNo, distorted = kNo;
    int amp = kNo;
    int lowRate = kNo, highRate = kNo, depth = kNo, seed = kNo;
    int retune = kNo, defaultRetune = 0;
    int pan = kNo;
};

constexpr Layout kSTART{.plucks = true, .pluck = 5, .squish = 6, .pan = 7};
constexpr Layout kFRET{.pan = 5};
constexpr Layout kBEND{.glides = true,
                       .endPitch = 3,
                       .glissando = 4,
                       .fundamental = 5,
                       .nyquist = 6,
                       .retune = 7,
                       .defaultRetune = 100,
                       .pan = 8};

/// The "1" types share their p-fields from p5 on.
constexpr Layout withFeedback(Layout layout, int first)
{
    layout.feedback = true;
    layout.distortion = first;
    layout.feedbackGain = first + 1;
    layout.feedbackPitch = first + 2;
    layout.clean = first + 3;
    layout.distorted = first + 4;
    layout.amp = first + 5;
    return layout;
}

constexpr Layout kSTART1 = withFeedback({.plucks = true, .squish = 11, .pan = 12}, 5);
constexpr Layout kFRET1 = withFeedback({.pan = 11}, 5);
constexpr Layout kBEND1 = withFeedback({.glides = true,
                                        .endPitch = 3,
                                        .glissando = 4,
                                        .fundamental = 5,
                                        .nyquist = 6,
                                        .retune = 13,
                                        .defaultRetune = 100,
                                        .pan = 14},
                                       7);
constexpr Layout kVSTART1 = withFeedback({.plucks = true,
                                          .vibrato = true,
                                          .squish = 11,
                                          .lowRate = 12,
                                          .highRate = 13,
                                          .depth = 14,
                                          .seed = 15,
                                          .retune = 16,
                                          .defaultRetune = 200,
                                          .pan = 17},
                                         5);
constexpr Layout kVFRET1 = withFeedback({.vibrato = true,
                                         .lowRate = 11,
                                         .highRate = 12,
                                         .depth = 13,
                                         .retune = 14,
                                         .defaultRetune = 200,
                                         .pan = 15},
                                        5);

/// A note of the family. Pitches are octave.pitch-class, and nothing is read from the p-fields
/// after init(). Decay times are the seconds in which the string falls to a tenth.
template <Layout kLayout>
class Strum final : public Generator {
    enum Slot { kEnvelope = 1, kVibrato, kVibratoDepth };

    int init(double* p, int) override
    {
        if (!setOutput(p[0], p[1]) || !requireMonoOrStereo())
            return kRefused;
        _pitch = static_cast<float>(cpspch(p[kLayout.pitch]));
        // A negative decay time would have the string grow without end: it is taken as 0.
        _fundamentalDecay = std::max(static_cast<float>(p[kLayout.fundamental]), 0.0f);
        _nyquistDecay = std::max(static_cast<float>(p[kLayout.nyquist]), 0.0f);
        _pan = static_cast<float>(p[kLayout.pan]);
        if (kLayout.feedback)
            keepFeedback(p);
        if (!(kLayout.plucks ? pluck(p) : takeCurrent()))
            return kRefused;

        _envelope = SpreadCurve(kEnvelope, SR, dur());
        if (!_envelope)
            vornic_advise(name(), "Setting phrase curve to all 1's.");
        _ampFactor = kLayout.amp == kNo ? 1 : static_cast<float>(p[kLayout.amp]);
        _amp = _ampFactor;

        if (kLayout.glides) {
            _endPitch = static_cast<float>(cpspch(p[kLayout.endPitch]));
            const int slot = saturate(p[kLayout.glissando]);
            _glissando = SpreadCurve(slot, SR, dur());
            if (!require(static_cast<bool>(_glissando),
                         "You haven't made the glissando function (table %d).", slot))
                return kRefused;
        }
        if (kLayout.retune != kNo) {
            _period = saturate(p[kLayout.retune]);
            if (_period == 0)
                _period = kLayout.defaultRetune;
        }
        if (kLayout.vibrato && !startVibrato(p))
            return kRefused;
        return nSamps();
    }

    /// A new string, plucked, and with feedback a new delay; they become the current ones.
    bool pluck(const double* p)
    {
        current.string = _string = makeRef<SharedString>();
        tune(_pitch);
        const auto amplitude = static_cast<float>(kLayout.pluck == kNo ? 1 : p[kLayout.pluck]);
        _string->string.pluck([amplitude] { return amplitude * rrand(); });
        _string->string.squish(saturate(p[kLayout.squish]));
        if (kLayout.feedback) {
            current.delay = _delay = makeRef<FeedbackDelay>();
            tuneDelay();
            _delay->clean();
        }
        return true;
    }

    /// The string, and the delay, that the latest START-type note made.
    bool takeCurrent()
    {
        _string = current.string;
        if (kLayout.feedback)
            _delay = current.delay;
        return require(static_cast<bool>(_string),
                       "There is no string to play: start one with START, START1 or VSTART1.") &&
               require(!kLayout.feedback || _delay,
                       "There is no feedback delay to play: start one with START1 or VSTART1.");
    }

    void keepFeedback(const double* p)
    {
        _feedbackPitch = static_cast<float>(cpspch(p[kLayout.feedbackPitch]));
        _feedback.set(
            static_cast<float>(p[kLayout.distortion]), static_cast<float>(p[kLayout.feedbackGain]),
            static_cast<float>(p[kLayout.clean]), static_cast<float>(p[kLayout.distorted]));
    }

    bool startVibrato(const double* p)
    {
        _waveform = functionTable(kVibrato);
        if (!require(!_waveform.empty(), "You need to store a vibrato function in gen num. 2."))
            return false;
        const auto length = static_cast<float>(_waveform.size());
        _lowestIncrement = static_cast<float>(p[kLayout.lowRate] * length / SR);
        // Low less high, so that the rates lie below the lowest: scores are tuned to it.
        _incrementSpread = static_cast<float>(_lowestIncrement - length * p[kLayout.highRate] / SR);
        if (kLayout.seed != kNo)
            srrand(static_cast<uint32_t>(saturate<int64_t>(p[kLayout.seed])));
        _depthCurve = SpreadCurve(kVibratoDepth, SR, dur());
        _depth = static_cast<float>(p[kLayout.depth]);
        return require(static_cast<bool>(_depthCurve),
                       "You need to store a vibrato amp. envelope in gen num. 3.");
    }

    /// Pitches above a third of the rate leave too short a loop, and are held there.
    void tune(float hz)
    {
        hz = std::min(hz, SR * 0.333333f);
        if (!_string->string.tune(SR, hz, _fundamentalDecay, _nyquistDecay) && _lowPitch.first())
            vornic_warn(kFamily, "Pitch is too low.");
    }

    void tuneDelay()
    {
        if (!_delay->set(SR, _feedbackPitch))
            die(kFamily, "Too long a delay requested.");
    }

    /// The note's first frame retunes what it took: not before, since it may be sounding still.
    void begin()
    {
        if (!kLayout.glides && !kLayout.vibrato)
            tune(_pitch);
        if (kLayout.feedback)
            tuneDelay();
    }

    void doupdate()
    {
        const int frame = currentFrame();
        if (!kLayout.plucks && frame == 0)
            begin();
        if (_envelope)
            _amp = _envelope.at(frame) * _ampFactor;
        if (kLayout.glides)
            tune(_pitch + (_endPitch - _pitch) * _glissando.at(frame));
        if (kLayout.vibrato)
            vibrate(frame);
    }

    /// Draws the rates due up to this frame: one at the start of every vibrato cycle, whether a
    /// retuning falls in it or not, so that the shared sequence goes on where it should.
    void drawRates(long long frame)
    {
        for (; _nextDraw <= frame; _nextDraw += std::max(_framesAtRate, 1)) {
            _increment = _lowestIncrement + _incrementSpread * (rrand() + 1) * 0.5f;
            _framesAtRate = saturate(static_cast<float>(_waveform.size()) / _increment);
        }
    }

    void vibrate(int frame)
    {
        drawRates(frame);
        const float swing =
            oscili(_depthCurve.at(frame) * _depth, _increment, _waveform, _vibratoPhase);
        tune(_pitch + swing);
        _vibratoPhase = wrapPhase(_vibratoPhase + static_cast<float>(_period) * _increment,
                                  static_cast<float>(_waveform.size()));
    }

    void render(std::span<float> mono)
    {
        if (_runaway.ranAway()) {
            std::ranges::fill(mono, 0);
        } else if (kLayout.feedback) {
            PluckedString& string = _string->string;
            FeedbackDelay& delay = *_delay;
            for (float& out : mono)
                out = _feedback.next(string, [&](float clipped) { return delay.next(clipped); });
        } else {
            PluckedString& string = _string->string;
            for (float& out : mono)
                out = string.next(0);
        }
        for (float& out : mono)
            out *= _amp;
        if (kLayout.vibrato)
            drawRates(currentFrame() + std::ssize(mono) - 1);
        _runaway.guard(mono, name());
        addPanned(mono, 1, _pan);
    }

    int run() override
    {
        const int period = kLayout.retune == kNo ? controlPeriod() : _period;
        return renderSpans(
            period, [&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    Ref<SharedString> _string;
    Ref<FeedbackDelay> _delay;
    SpreadCurve _envelope, _glissando, _depthCurve;
    float _pitch = 0, _endPitch = 0, _fundamentalDecay = 0, _nyquistDecay = 0;
    float _amp = 1, _ampFactor = 1, _pan = 0;
    int _period = 0;  // frames between retunings, for those that glide or vibrate

    float _feedbackPitch = 0;
    StringFeedback _feedback;

    std::span<const double> _waveform;
    float _lowestIncrement = 0, _incrementSpread = 0, _depth = 0;
    float _increment = 0, _vibratoPhase = 0;
    long long _nextDraw = 0;  // the frame at which a new vibrato rate is drawn
    int _framesAtRate = 0;

    Once _lowPitch;
    Runaway _runaway;
};

}  // namespace

VORNIC_INSTRUMENT_AS(START, Strum<kSTART>)
VORNIC_INSTRUMENT_AS(FRET, Strum<kFRET>)
VORNIC_INSTRUMENT_AS(BEND, Strum<kBEND>)
VORNIC_INSTRUMENT_AS(START1, Strum<kSTART1>)
VORNIC_INSTRUMENT_AS(FRET1, Strum<kFRET1>)
VORNIC_INSTRUMENT_AS(BEND1, Strum<kBEND1>)
VORNIC_INSTRUMENT_AS(VSTART1, Strum<kVSTART1>)
VORNIC_INSTRUMENT_AS(VFRET1, Strum<kVFRET1>)

}  // namespace vornic
