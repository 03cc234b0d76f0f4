/*
 * Routes input channels to output channels under one amplitude. Setup turns the p-fields into a
 * list of routes, and each rendered span refreshes the amplitude, clears the output and adds every
 * route into it.
 */
#include "instruments/common/Processor.h"

namespace vornic {
namespace {

/// Sends each input channel to the output channel that its p-field names, or nowhere if that is
/// negative.
class MIX final : public Processor {
    enum Field { kStart, kInskip, kDuration, kAmp, kFirstRoute };

    int init(double* p, int) override
    {
        const double duration = durationFrom(p[kInskip], p[kDuration]);
        if (!setOutput(p[kStart], duration) || !setInput(p[kInskip]))
            return kRefused;

        // Runs after setOutput() and setInput(), since it relies on both channel counts. A
        // negative entry adds no route, so that input is never copied.
        for (int from = 0; from < inputChannels(); ++from) {
            const int to = saturate(p[kFirstRoute + from]);
            if (to >= outputChannels())
                return refuse(
                    "You wanted output channel %d, but have only specified %d output channels", to,
                    outputChannels());
            if (to >= 0)
                _routes.push_back({from, to});
        }
        _amp.initamp(*this, dur(), p, kAmp);
        return nSamps();
    }

    void doupdate()
    {
        if (!_amp.updateFast(currentFrame()))
            _amp.update(read<kAmp>()[kAmp], currentFrame());
    }

    void mix(std::span<float> mono)
    {
        const std::span<float> out = output();
        const size_t channels = outputChannels();
        const float amp = _amp.value();
        // Needed because routes accumulate: two inputs sent to one channel are summed, and a
        // channel without a route stays silent.
        std::ranges::fill(out, 0.0f);
        for (const auto [from, to] : _routes) {
            // The one mono buffer is refilled for each route. Output is interleaved, so in stereo
            // frame 3 of a route to channel 1 lands in out[7].
            copyInput(from, mono);
            for (size_t i = 0; i < mono.size(); ++i)
                out[i * channels + to] += mono[i] * amp;
        }
    }

    int run() override
    {
        fetchInput();
        return renderSpans([&] { doupdate(); }, [&](std::span<float> mono) { mix(mono); });
    }

    struct Route {
        int from, to;
    };

    std::vector<Route> _routes;
    Amplitude _amp;
};

}  // namespace

VORNIC_INSTRUMENT(MIX)

}  // namespace vornic
