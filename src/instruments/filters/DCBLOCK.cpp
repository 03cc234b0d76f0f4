/*
 * Runs interleaved input through one DC blocker per channel, scales it by the amplitude and writes
 * it to the output. run fetches the whole input buffer first, and render then handles one span of
 * it at a time.
 */
#include "dsp/oclass/Odcblock.h"
#include "instruments/common/Processor.h"

namespace vornic {
namespace {

/// Removes DC from every input channel, each to the output channel of the same number.
class DCBLOCK final : public Processor {
    enum Field { kStart, kInskip, kDuration, kAmp };

    int init(double* p, int) override
    {
        if (!setOutput(p[kStart], p[kDuration]) || !setInput(p[kInskip]))
            return kRefused;
        if (!require(outputChannels() == inputChannels(),
                     "The number of input channels must be the same as the number of output "
                     "channels."))
            return kRefused;
        // Each channel needs a blocker of its own, because the filter carries history from one
        // sample to the next.
        _blockers.resize(static_cast<size_t>(inputChannels()));
        return nSamps();
    }

    void render()
    {
        const std::span<const float> in = input();
        const std::span<float> out = output();
        // Both buffers are interleaved with the same channel count, which init enforces, so one
        // index serves for both. With two channels, c = 1 visits samples 1, 3, 5 and so on.
        const size_t channels = _blockers.size();
        for (size_t c = 0; c < channels; ++c)
            for (size_t i = c; i < out.size(); i += channels)
                out[i] = _blockers[c].next(in[i]) * _amp;
    }

    int run() override
    {
        fetchInput();
        return renderSpans([&] { _amp = static_cast<float>(read<kAmp>()[kAmp]); },
                           [&](std::span<float>) { render(); });
    }

    std::vector<Odcblock> _blockers;
    float _amp = 0;
};

}  // namespace

VORNIC_INSTRUMENT(DCBLOCK)

}  // namespace vornic
