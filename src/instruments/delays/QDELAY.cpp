/*
 * Runs one input channel through a feedback delay, mixes it with the undelayed signal, filters the
 * mixture and pans it. The filters sit after the delay's loop, so repeats do not get duller each
 * time round, and the dry part is filtered too. Setup fixes the place of the amplitude and which
 * filters run for the whole note; doupdate() moves the remaining controls.
 */
#include "instruments/common/Processor.h"
#include "instruments/delays/lines.h"

namespace vornic {
namespace {

/// A regenerating delay with a wet/dry mix, an optional one-pole lowpass and a DC blocker on its
/// output, and the amplitude applied before or after the line.
class QDELAY final : public Processor {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kDelay,
        kRegeneration,
        kRingdown,
        kCutoff,
        kMix,
        kChannel,
        kPan,
        kAmpAfter,
        kBlockDC
    };

    int init(double* p, int n) override
    {
        _ampAfter = n >= 12 && p[kAmpAfter] != 0;
        _blockDC = n < 13 || p[kBlockDC] != 0;
        if (!setInput(p[kInskip]) || !setOutputWithRingDown(p[kStart], p[kDuration], p[kRingdown]))
            return kRefused;
        if (!selectChannel(fieldOr(p, kChannel, 0)))
            return kRefused;
        if (!(p[kRegeneration] >= -1 && p[kRegeneration] <= 1))
            return refuse("Regeneration multiplier must be between -1 and 1.");
        if (!(p[kCutoff] >= 0))
            return refuse("Cutoff freq. should be positive (or zero to disable filter).");
        // Decided once for the note: a cutoff that starts at 0 leaves the filter off even if the
        // field rises later.
        _filtered = p[kCutoff] != 0;
        if (_filtered)
            setCutoff(p[kCutoff]);
        else
            vornic_advise(name(), "Low-pass filter disabled.");
        if (!(p[kMix] >= 0 && p[kMix] <= 1))
            return refuse("Wet/dry mix must be between 0 and 1 inclusive.");
        if (!(p[kDelay] > 0))
            return refuse("Illegal delay time (%g seconds)", p[kDelay]);
        auto line = makeLine(SR, p[kDelay], largestOf(*this, kDelay, p[kDelay]));
        if (!line)
            return refuse("Can't allocate delay line memory.");
        _delay = FeedbackDelay(std::move(*line));
        // An amplitude applied after the line must also shape the tail, so its span includes the
        // ring-down; applied before, it needs only the input's duration.
        _amp.init(*this, static_cast<float>(p[kDuration] + (_ampAfter ? p[kRingdown] : 0)));
        return nSamps();
    }

    void setCutoff(double hz)
    {
        // Puts the half-power point of a one-pole lowpass at hz, with a gain of 1 at DC. At a
        // quarter of the sampling rate c is 0, the coefficient about 0.268 and the gain about
        // 0.732.
        const double c = std::cos(hz * 6.2831853 / SR);
        _coefficient = 2 - c - std::sqrt((2 - c) * (2 - c) - 1);
        _gain = 1 - _coefficient;
    }

    void doupdate()
    {
        const auto p = _ampAfter ? read<kAmp, kDelay, kRegeneration, kCutoff, kMix, kPan>()
                                 : read<kDelay, kRegeneration, kCutoff, kMix, kPan>();
        _amp.update(_ampAfter ? p[kAmp] : readOverInput(kAmp), currentFrame());
        _lag = p[kDelay] * SR;
        _regeneration = confine(static_cast<float>(p[kRegeneration]), -1, 1);
        _mix = confine(static_cast<float>(p[kMix]), 0, 1);
        // At 0 Hz the coefficient would be 1 and the gain 0, shutting out the input, so 0.1 Hz
        // stands in for cutoffs of 0 or less.
        if (_filtered && _cutoff.changesTo(p[kCutoff]))
            setCutoff(_cutoff > 0 ? _cutoff : 0.1f);
        _pan = given(kPan) ? static_cast<float>(p[kPan]) : 0.5f;
    }

    float filter(float y)
    {
        if (_filtered)
            y = static_cast<float>(_previous = _gain * y + _coefficient * _previous);
        if (_blockDC) {
            const float in = y;
            // A steady input of 1 comes out as 1, 0.99, 0.9801 and so on towards 0, while quick
            // changes pass.
            y = (in - _dcIn) + 0.99f * _dcOut;
            _dcIn = in;
            _dcOut = y;
        }
        return y;
    }

    int run() override
    {
        return processSpans([&] { doupdate(); },
                            [&](std::span<float> mono) {
                                const float amp = _amp.value();
                                const float before = _ampAfter ? 1 : amp,
                                            after = _ampAfter ? amp : 1;
                                // The scaled input is copied first because the delay overwrites
                                // mono in place.
                                std::array<float, kMaxSpan> dry;
                                for (size_t i = 0; i < mono.size(); ++i)
                                    dry[i] = mono[i] *= before;
                                _delay.run(mono, _lag, _regeneration);
                                for (size_t i = 0; i < mono.size(); ++i)
                                    mono[i] =
                                        filter((mono[i] * _mix + (1 - _mix) * dry[i]) * after);
                                addPanned(mono, 1, _pan);
                            });
    }

    Amplitude _amp;
    FeedbackDelay _delay;
    Watched<> _cutoff;
    double _lag = 0, _coefficient = 0, _gain = 1, _previous = 0;
    float _regeneration = 0, _mix = 0, _pan = 0.5f, _dcIn = 0, _dcOut = 0;
    bool _ampAfter = false, _blockDC = true, _filtered = false;
};

}  // namespace

VORNIC_INSTRUMENT(QDELAY)

}  // namespace vornic
