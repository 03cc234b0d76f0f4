/*
 * Applies a filter designed beforehand, so ellset has to run before init, which takes its own
 * sections and normalisation factor from the shared store. init also chooses between two paths
 * through the number of filters it creates. With one filter, run renders a mono signal and pans
 * it; with more, it filters the interleaved channels side by side.
 */
#include "instruments/common/Processor.h"
#include "instruments/filters/elliptic.h"

namespace vornic {
namespace {

/// Runs one input channel, or each of them, through the elliptic filter that ellset designed
/// last.
class ELL final : public Processor {
    enum Field { kStart, kInskip, kDuration, kAmp, kRingDown, kChannel, kPan };
    static constexpr int kEveryChannel = -1;

    int init(double* p, int) override
    {
        if (!setInput(p[kInskip]) || !setOutput(p[kStart], p[kDuration] + p[kRingDown]))
            return kRefused;
        endInputAfter(static_cast<float>(p[kDuration]));
        // Leaving the channel out means the same as giving -1, namely every input channel.
        int channel = kEveryChannel;
        bool panGiven = false;
        if (given(kChannel)) {
            channel = saturate(p[kChannel]);
            if (!require(channel >= kEveryChannel && channel < inputChannels(),
                         "You asked for channel %d of a %d-channel file.", channel,
                         inputChannels()))
                return kRefused;
        }
        if (given(kPan)) {
            if (!require(p[kPan] >= 0 && p[kPan] <= 1,
                         "pctleft must be between 0 and 1 (inclusive)."))
                return kRefused;
            panGiven = true;
        }
        if (!requireMonoOrStereo())
            return kRefused;
        // A mono input is turned into a choice of channel 0, so it takes the single-channel path
        // and may feed a stereo output. The channel counts have to match only when several
        // channels are filtered.
        if (channel == kEveryChannel && inputChannels() == 1)
            channel = 0;
        if (channel == kEveryChannel &&
            !require(inputChannels() == outputChannels(),
                     "Input and output files have differing numbers of channels,so you have to "
                     "specify 1 input channel."))
            return kRefused;
        _panned = channel != kEveryChannel && outputChannels() == 2;
        if (panGiven && !_panned)
            vornic_warn(name(),
                        "pctleft ignored unless output is stereo and there's 1 input channel.");
        if (channel != kEveryChannel)
            selectChannel(channel);

        // An empty design must be refused before the filters are made, since the message below
        // looks at the first one and a filter without sections would only scale its input.
        if (ellipticStore().design.sections() == 0)
            return refuse("You haven't called ellset to specify filter.");
        _normalisation = static_cast<float>(ellipticStore().design.normalisation);
        // Each channel gets its own copy of the sections, as they hold the history of the signal
        // that passes through them.
        _filters.assign(channel == kEveryChannel ? inputChannels() : 1, ellpset());
        vornic_advise(name(), "Filter: %d sections, normalization factor: %.9f",
                      static_cast<int>(_filters[0].size()), _normalisation);
        _amp.init(*this, static_cast<float>(p[kDuration]));
        return nSamps();
    }

    float filter(std::vector<EllipticSection>& sections, float x) const
    {
        // The sections are in series, each taking the output of the one before, and the
        // normalisation is applied once at the end.
        for (EllipticSection& section : sections)
            x = section.tick(x);
        return x * _normalisation;
    }

    void doupdate()
    {
        if (currentFrame() >= inputFrames())
            return;  // the ring-down keeps the last settings
        _amp.update(readOverInput(kAmp), currentFrame());
        // Without a pan field a single channel sits in the middle of a stereo output.
        if (_panned)
            _pan = given(kPan) ? static_cast<float>(readOverInput(kPan)) : 0.5f;
    }

    void renderEach()
    {
        const std::span<const float> in = input();
        const std::span<float> out = output();
        const size_t channels = _filters.size();
        // The amplitude scales the input to the filter, so the ring-down keeps the level at which
        // the sections were fed.
        const float amp = _amp.value();
        for (size_t c = 0; c < channels; ++c)
            for (size_t i = c; i < out.size(); i += channels)
                out[i] = filter(_filters[c], in[i] * amp);
    }

    int run() override
    {
        // More than one filter means that every channel is processed. The input is then fetched
        // whole and stays interleaved, and no panning takes place.
        if (_filters.size() > 1) {
            fetchInput();
            return renderSpans([&] { doupdate(); }, [&](std::span<float>) { renderEach(); });
        }
        return processSpans([&] { doupdate(); },
                            [&](std::span<float> mono) {
                                const float amp = _amp.value();
                                for (float& x : mono)
                                    x = filter(_filters[0], x * amp);
                                addPanned(mono, 1, _pan);
                            });
    }

    std::vector<std::vector<EllipticSection>> _filters;
    Amplitude _amp;
    float _normalisation = 1, _pan = 0.5f;
    bool _panned = false;
};

}  // namespace

VORNIC_INSTRUMENT(ELL)

}  // namespace vornic
