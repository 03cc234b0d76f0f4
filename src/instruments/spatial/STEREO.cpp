/*
 * Sums the input channels into two outputs with linear pan gains. When the amplitude is of the
 * fast kind, init sets the pans; otherwise doupdate renews them along with the amplitude. run
 * fetches the input once, then mix takes it channel by channel for each span and adds the two sums
 * to the output.
 */
#include "instruments/common/Processor.h"

namespace vornic {
namespace {

/// Mixes every input channel into a stereo output, each at its own pan position.
class STEREO final : public Processor {
    enum Field { kStart, kInskip, kDuration, kAmp, kFirstPan };

    int init(double* p, int n) override
    {
        if (n < 5)
            return refuse("You need at least one channel assignment.");
        const double duration = durationFrom(p[kInskip], p[kDuration]);
        if (!setOutput(p[kStart], duration) || !setInput(p[kInskip]))
            return kRefused;
        if (!require(outputChannels() == 2, "Output must be stereo."))
            return kRefused;
        _fields.resize(n);
        _pans.resize(inputChannels());
        _amp.initamp(*this, dur(), p, kAmp);
        // doupdate returns before setPans while updateFast succeeds, so the pans must be set here.
        // They would otherwise stay at 0, which is fully right.
        if (_amp.isFast())
            setPans(p);
        return nSamps();
    }

    /// A channel without a pan p-field, or with a negative one, is left out.
    void setPans(const double* p)
    {
        for (int i = 0; i < inputChannels(); ++i) {
            _pans[i] = given(kFirstPan + i) ? static_cast<float>(p[kFirstPan + i]) : -1;
            // Unlimited, a pan of 1.5 would give the right side a gain of -0.5.
            if (_pans[i] > 1) {
                _pans[i] = 1;
                if (_warned.first())
                    vornic_warn(name(), "One or more pan values were greater than 1.");
            }
        }
    }

    void doupdate()
    {
        if (_amp.updateFast(currentFrame()))
            return;
        update(_fields.data(), static_cast<int>(_fields.size()));
        _amp.update(_fields[kAmp], currentFrame());
        setPans(_fields.data());
    }

    void mix(std::span<float> mono)
    {
        std::array<float, kMaxSpan> left{}, right{};
        const float amp = _amp.value();
        for (int c = 0; c < inputChannels(); ++c) {
            const float pan = _pans[c];
            // Put this way round, the test skips a NaN as well as a negative pan.
            if (!(pan >= 0))
                continue;
            // mono is only scratch space here, refilled for each channel that sounds.
            copyInput(c, mono);
            for (size_t i = 0; i < mono.size(); ++i) {
                const float x = mono[i] * amp;
                left[i] += pan * x;
                right[i] += (1 - pan) * x;
            }
        }
        addStereo(std::span(left).first(mono.size()), std::span(right).first(mono.size()));
    }

    int run() override
    {
        fetchInput();
        return renderSpans([&] { doupdate(); }, [&](std::span<float> mono) { mix(mono); });
    }

    Amplitude _amp;
    std::vector<double> _fields;
    std::vector<float> _pans;
    Once _warned;
};

}  // namespace

VORNIC_INSTRUMENT(STEREO)

}  // namespace vornic
