/*
 * Plays input together with, or followed by, delayed copies of it from a delay line. In both
 * instruments init() makes the note outlast its input by the ring-down, so that the line can sound
 * on, and run() works span by span, with doupdate() refreshing the settings at control points.
 * DELAY feeds its line back and pans the result; DEL1 keeps the dry sound and a single echo in
 * separate channels.
 */
#include "instruments/common/Processor.h"
#include "instruments/delays/lines.h"

namespace vornic {
namespace {

/// Echoes that repeat with a regeneration factor, panned. Times in seconds; the delay may move.
class DELAY final : public Processor {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kDelay,
        kRegeneration,
        kRingdown,
        kChannel,
        kPan
    };

    int init(double* p, int) override
    {
        if (!setInput(p[kInskip]) || !selectChannel(p[kChannel]))
            return kRefused;
        if (!setOutputWithRingDown(p[kStart], p[kDuration], p[kRingdown]))
            return kRefused;
        // Written as a negation so that NaN is refused along with zero and negative times.
        if (!(p[kDelay] > 0))
            return refuse("Invalid delay time (%g)", p[kDelay]);
        // The delay may move during the note, so the line is sized for its largest value and not
        // just its first.
        auto line = makeLine(SR, p[kDelay], largestOf(*this, kDelay, p[kDelay]), 100);
        if (!line)
            return refuse("Can't allocate delay line memory.");
        _delay = FeedbackDelay(std::move(*line));
        _amp.init(*this, static_cast<float>(p[kDuration]));
        // This has to follow _amp.init(), which sets what hasEnvelope() looks at. An envelope
        // moves the amplitude even when the p-fields stay put.
        planOneControlPoint(fieldsStayPut({kAmp, kDelay, kRegeneration, kPan}) &&
                            !_amp.hasEnvelope());
        return nSamps();
    }

    void doupdate()
    {
        const auto p = read<kDelay, kRegeneration, kPan>();
        // With 2 seconds of input and 3 of ring-down, a curve here spans the 2 seconds, not all 5.
        _amp.update(readOverInput(kAmp), currentFrame());
        // In samples, with the fraction kept: 0.25 seconds at 44100 is 11025.
        _lag = p[kDelay] * SR;
        // One that is not finite would put NaN on the buses.
        _regeneration = std::isfinite(p[kRegeneration]) ? static_cast<float>(p[kRegeneration]) : 0;
        _pan = static_cast<float>(p[kPan]);
    }

    int run() override
    {
        return processSpansInPlace([&] { doupdate(); },
                                   [&](std::span<const float> input, std::span<float> mono) {
                                       // With input of several channels, `input` and `mono` are
                                       // the same memory.
                                       _delay.addEchoes(input, mono, _amp.value(), _lag,
                                                        _regeneration);
                                       addPanned(mono, 1, _pan);
                                   });
    }

    Amplitude _amp;
    FeedbackDelay _delay;
    double _lag = 0;
    float _regeneration = 0, _pan = 0;
};

/// The dry input on the left and one echo of it on the right.
class DEL1 final : public Processor {
    enum Field { kStart, kInskip, kDuration, kAmp, kDelay, kDelayedAmp, kChannel, kRingdown };

    int init(double* p, int) override
    {
        if (!setInput(p[kInskip]) || !selectChannel(p[kChannel]))
            return kRefused;
        // By default the note lasts one delay longer than its input, just enough for the echo of
        // the last sample: 2 seconds with a delay of 0.5 make 2.5.
        const double ringdown = fieldOr(p, kRingdown, p[kDelay]);
        if (!setOutputWithRingDown(p[kStart], p[kDuration], ringdown))
            return kRefused;
        if (!require(outputChannels() == 2, "Output must be stereo."))
            return kRefused;
        if (!(p[kDelay] > 0))
            return refuse("Illegal delay time (%g).", p[kDelay]);
        auto line = makeLine(SR, p[kDelay], largestOf(*this, kDelay, p[kDelay]));
        if (!line)
            return refuse("Can't allocate delay line memory.");
        _line = std::move(*line);
        _amp.init(*this, static_cast<float>(p[kDuration]));
        return nSamps();
    }

    void doupdate()
    {
        const auto p = readThrough<kDelayedAmp>();
        _amp.update(p[kAmp], currentFrame());
        _lag = p[kDelay] * SR;
        _delayedAmp = static_cast<float>(p[kDelayedAmp]);
    }

    int run() override
    {
        return processSpans([&] { doupdate(); },
                            [&](std::span<float> mono) {
                                // Left unset, as only the first mono.size() entries are written
                                // and handed on.
                                std::array<float, kMaxSpan> echo;
                                for (size_t i = 0; i < mono.size(); ++i) {
                                    echo[i] = _line.getsamp(_lag) * _delayedAmp;
                                    // The line takes the sample before the amplitude scales it, so
                                    // kAmp does not touch the echo, whose level is kDelayedAmp
                                    // alone.
                                    _line.putsamp(mono[i]);
                                    mono[i] *= _amp.value();
                                }
                                addStereo(mono, std::span(echo).first(mono.size()));
                            });
    }

    Amplitude _amp;
    Odelayi _line;
    double _lag = 0;
    float _delayedAmp = 0;
};

}  // namespace

VORNIC_INSTRUMENT(DELAY)
VORNIC_INSTRUMENT(DEL1)

}  // namespace vornic
