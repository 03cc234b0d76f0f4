#include "dsp/objlib/Reverb.h"
#include "instruments/common/Processor.h"

#include <variant>

namespace vornic {
namespace {

/// One input channel through one of three classic reverbs, chosen by number: 1 a small, bright
/// one of two combs, 2 four combs behind allpasses, 3 six combs and a darker diffusion.
class REV final : public Processor {
    enum Field { kStart, kInskip, kDuration, kAmp, kType, kReverbTime, kMix, kChannel };

    int init(double* p, int) override
    {
        if (!require(p[kReverbTime] >= 0, "Reverb time must not be negative.") ||
            !setOutput(p[kStart], p[kDuration] + p[kReverbTime]) || !setInput(p[kInskip]))
            return kRefused;
        endInputAtFrame(saturate(SR * p[kDuration] + 0.5));
        if (!selectChannel(p[kChannel], "file") || !requireMonoOrStereo())
            return kRefused;
        const int type = saturate(p[kType]);
        switch (type) {
        case 3:
            _reverb.emplace<NRev>(SR, p[kReverbTime]);
            break;
        case 2:
            _reverb.emplace<JCRev>(SR, p[kReverbTime]);
            break;
        case 1:
            _reverb.emplace<PRCRev>(SR, p[kReverbTime]);
            break;
        default:
            return refuse("Unknown reverb type %d.", type);
        }
        _amp.init(*this, static_cast<float>(p[kDuration]));
        return nSamps();
    }

    void doupdate()
    {
        _amp.update(readOverInput(kAmp), currentFrame());
        const double field = update(kMix);
        const double mix = std::isfinite(field) ? field : 0;
        std::visit(
            [&](auto& reverb) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(reverb)>, std::monostate>)
                    reverb.setEffectMix(mix);
            },
            _reverb);
    }

    int run() override
    {
        return processSpans([&] { doupdate(); },
                            [&](std::span<float> mono) {
                                std::visit([&](auto& reverb) { render(reverb, mono); }, _reverb);
                            });
    }

    void render(std::monostate, std::span<float>) {}

    template <class Kind>
    void render(Kind& reverb, std::span<float> mono)
    {
        const std::span<float> out = output();
        const float amp = _amp.value();
        if (outputChannels() == 2) {
            for (size_t i = 0; i < mono.size(); ++i) {
                reverb.tick(mono[i] * amp);
                out[2 * i] = static_cast<float>(reverb.lastOutputL());
                out[2 * i + 1] = static_cast<float>(reverb.lastOutputR());
            }
        } else {
            for (size_t i = 0; i < mono.size(); ++i)
                out[i] = static_cast<float>(reverb.tick(mono[i] * amp));
        }
    }

    std::variant<std::monostate, PRCRev, JCRev, NRev> _reverb;
    Amplitude _amp;
};

}  // namespace

VORNIC_INSTRUMENT(REV)

}  // namespace vornic
