/*
 * Scales one input channel, filters it with an FIR filter designed once in init from a response
 * table, and adds the panned result to the output. doupdate follows amplitude, pan and bypass; the
 * response and the order stay as init read them.
 */
#include "dsp/objlib/NZero.h"
#include "instruments/common/Processor.h"

namespace vornic {
namespace {

/// A linear-phase FIR filter, designed from a table of gains from 0 Hz to half the rate.
class QFIR final : public Processor {
    enum Field { kStart, kInskip, kDuration, kAmp, kOrder, kChannel, kPan, kBypass, kResponse };
    static constexpr int kResponseSlot = 2;

    int init(double* p, int) override
    {
        if (!setInput(p[kInskip]))
            return kRefused;
        endInputAfter(static_cast<float>(p[kDuration]));
        // The output outlasts the input by the filter's order in samples, which leaves room for
        // its tail: an order of 441 at 44100 Hz adds 0.01 s.
        if (!selectChannel(p[kChannel]) || !setOutput(p[kStart], p[kOrder] / SR + p[kDuration]))
            return kRefused;
        const std::span<const double> response = tableFrom(kResponse, kResponseSlot);
        if (response.empty())
            return refuse("Either use the frequency response pfield (p8) or make an old-style gen "
                          "function in slot 2.");
        if (!(p[kOrder] >= 1))
            return refuse("Order must be greater than 0.");
        // A fraction above the limit is let through, since the cast below drops it. NaN has
        // already failed the test before this one.
        if (!(p[kOrder] < NZero::kMaxOrder + 1))
            return refuse("Order must be no greater than %d.", NZero::kMaxOrder);
        _filter.emplace(SR, static_cast<int>(p[kOrder]));
        _filter->designFromFunctionTable(response, 0, 0);
        _amp.init(*this, static_cast<float>(p[kDuration]));
        return nSamps();
    }

    void doupdate()
    {
        const auto p = read<kPan, kBypass>();
        _amp.update(readOverInput(kAmp), currentFrame());
        _pan = static_cast<float>(fieldOr(p.data(), kPan, 0.5));
        _bypass = given(kBypass) && p[kBypass] != 0;
    }

    void render(std::span<float> signal)
    {
        const float amp = _amp.value();
        for (float& x : signal) {
            // The amplitude comes before the filter, so samples in its history keep the level they
            // came in with, and addPanned gets a gain of 1.
            x *= amp;
            if (!_bypass)
                x = static_cast<float>(_filter->tick(x));
        }
        addPanned(signal, 1, _pan);
    }

    int run() override
    {
        return processSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    std::optional<NZero> _filter;
    Amplitude _amp;
    float _pan = 0.5f;
    bool _bypass = false;
};

}  // namespace

VORNIC_INSTRUMENT(QFIR)

}  // namespace vornic
