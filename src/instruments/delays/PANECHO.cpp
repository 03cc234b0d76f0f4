/*
 * Feeds one input channel into two delay lines joined in a ring: the left line's output enters the
 * right line, and the right line's output, scaled by the regeneration, joins the input on its way
 * into the left. The left output is what enters the left line, so it includes the undelayed input.
 * Lags and regeneration are refreshed by doupdate(), while the lines keep the echoes between
 * spans.
 */
#include "instruments/common/Processor.h"
#include "instruments/delays/lines.h"

namespace vornic {
namespace {

/// Echoes that bounce between the left and the right line, losing the regeneration factor at
/// each return to the left.
class PANECHO final : public Processor {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kLeftDelay,
        kRightDelay,
        kRegeneration,
        kRingdown,
        kChannel
    };

    int init(double* p, int) override
    {
        if (!setInput(p[kInskip]) || !selectChannel(p[kChannel]))
            return kRefused;
        if (!setOutputWithRingDown(p[kStart], p[kDuration], p[kRingdown]))
            return kRefused;
        if (!require(outputChannels() == 2, "Output must be stereo."))
            return kRefused;
        // Written as a negated test so that NaN is refused along with zero and negative delays.
        if (!(p[kLeftDelay] > 0 && p[kRightDelay] > 0))
            return refuse("Illegal delay times");
        auto left = makeLine(SR, p[kLeftDelay], largestOf(*this, kLeftDelay, p[kLeftDelay]));
        auto right = makeLine(SR, p[kRightDelay], largestOf(*this, kRightDelay, p[kRightDelay]));
        if (!left || !right)
            return refuse("Can't allocate delay line memory.");
        _left = std::move(*left);
        _right = std::move(*right);
        _amp.init(*this, static_cast<float>(p[kDuration]));
        return nSamps();
    }

    void doupdate()
    {
        const auto p = read<kLeftDelay, kRightDelay, kRegeneration>();
        _amp.update(readOverInput(kAmp), currentFrame());
        if (_leftSeconds.changesTo(p[kLeftDelay]))
            _leftLag = p[kLeftDelay] * SR;
        if (_rightSeconds.changesTo(p[kRightDelay]))
            _rightLag = p[kRightDelay] * SR;
        // One that is not finite would put NaN on the buses.
        _regeneration = std::isfinite(p[kRegeneration]) ? static_cast<float>(p[kRegeneration]) : 0;
    }

    int run() override
    {
        return processSpans([&] { doupdate(); },
                            [&](std::span<float> mono) {
                                std::array<float, kMaxSpan> right;
                                for (size_t i = 0; i < mono.size(); ++i) {
                                    const float s = mono[i] * _amp.value();
                                    // Both lines are read before either is written, so each output
                                    // comes from earlier frames. With delays of 0.2 and 0.3
                                    // seconds and a regeneration of 0.5, a click sounds left at 0,
                                    // right at 0.2, left at 0.5 and right at 0.7, the last two at
                                    // half level.
                                    mono[i] = _right.getsamp(_rightLag) * _regeneration + s;
                                    right[i] = _left.getsamp(_leftLag);
                                    // Regeneration has no upper limit here, and above 1 the loop
                                    // grows at each pass; the clamp bounds what goes back into the
                                    // ring.
                                    _left.putsamp(confine(mono[i], -1e12f, 1e12f));
                                    _right.putsamp(right[i]);
                                }
                                addStereo(mono, std::span(right).first(mono.size()));
                            });
    }

    Amplitude _amp;
    Odelayi _left, _right;
    Watched<> _leftSeconds, _rightSeconds;
    double _leftLag = 0, _rightLag = 0;
    float _regeneration = 0;
};

}  // namespace

VORNIC_INSTRUMENT(PANECHO)

}  // namespace vornic
