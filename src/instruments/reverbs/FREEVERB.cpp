#include "instruments/common/Processor.h"
#include "instruments/reverbs/revmodel.h"

#include <memory>

namespace vornic {
namespace {

/// A lush stereo reverb of combs and allpasses, with a pre-delay on the wet signal. Mono or stereo
/// in and out; the input, not the output, is scaled by the amplitude.
class FREEVERB final : public Processor {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kRoomSize,
        kPredelay,
        kRingdown,
        kDamp,
        kDry,
        kWet,
        kWidth,
        kCount
    };
    static constexpr float kMaxRoomSize = 1.0714287f;  // gives a comb feedback of 1

    /// A percentage setting, with its complaint at init and during the note.
    struct Percent {
        const char* what;
        float value = 0;
        Once warned;
        void (revmodel::*apply)(float);
    };

    int init(double* p, int) override
    {
        _roomSize = static_cast<float>(p[kRoomSize]);
        _predelay = static_cast<float>(p[kPredelay]);
        for (int i = 0; i < 4; ++i)
            _percents[i].value = static_cast<float>(p[kDamp + i]);

        if (!require(_roomSize >= 0, "Room size must be between 0 and %g.", double(kMaxRoomSize)))
            return kRefused;
        if (_roomSize > kMaxRoomSize) {
            _roomSize = kMaxRoomSize;
            vornic_advise(name(), "Room size cannot be greater than %g. Adjusting...",
                          double(kMaxRoomSize));
        }
        const int predelay = predelaySamples(_predelay);
        if (!require(predelay >= 0 && predelay <= revmodel::kMaxPredelay,
                     "Pre-delay must be between 0 and %g seconds.", maxPredelaySeconds()))
            return kRefused;
        for (const Percent& setting : _percents)
            if (!require(setting.value >= 0 && setting.value <= 100,
                         "%s must be between 0 and 100%%.", setting.what))
                return kRefused;

        if (!setInput(p[kInskip]) || !setOutput(p[kStart], p[kDuration] + p[kRingdown]))
            return kRefused;
        endInputAtFrame(saturate(SR * p[kDuration]));
        if (!require(inputChannels() <= 2, "Can't have more than 2 input channels.") ||
            !require(outputChannels() <= 2, "Can't have more than 2 output channels."))
            return kRefused;

        _model = std::make_unique<revmodel>();
        _model->setroomsize(_roomSize);
        _model->setpredelay(predelay);
        for (Percent& setting : _percents)
            ((*_model).*setting.apply)(setting.value * 0.01f);
        _amp.init(*this, static_cast<float>(p[kDuration]));
        return nSamps();
    }

    int configure() override
    {
        Processor::configure();
        _in.resize(static_cast<size_t>(RTBUFSAMPS) * inputChannels());
        return 0;
    }

    int predelaySamples(float seconds) const { return saturate(seconds * SR + 0.5f); }
    double maxPredelaySeconds() const { return revmodel::kMaxPredelay / double(SR); }

    void doupdate()
    {
        const auto p = read<kRoomSize, kPredelay, kDamp, kDry, kWet, kWidth>();
        if (currentFrame() < inputFrames())
            _amp.update(readOverInput(kAmp), currentFrame());
        updateRvb(p.data());
    }

    void updateRvb(const double* p)
    {
        if (p[kRoomSize] != double(_roomSize)) {
            _roomSize = static_cast<float>(p[kRoomSize]);
            if (!(_roomSize >= 0 && _roomSize <= kMaxRoomSize)) {
                _roomSize = _roomSize > 0 ? kMaxRoomSize : 0;
                if (_roomWarned.first())
                    vornic_warn(name(), "Room size must be between 0 and %g. Adjusting...",
                                double(kMaxRoomSize));
            }
            _model->setroomsize(_roomSize);
        }
        if (p[kPredelay] != double(_predelay)) {
            _predelay = static_cast<float>(p[kPredelay]);
            int samples = predelaySamples(_predelay);
            if (samples < 0 || samples > revmodel::kMaxPredelay) {
                samples = samples > 0 ? revmodel::kMaxPredelay : 0;
                if (_predelayWarned.first())
                    vornic_warn(name(), "Pre-delay must be between 0 and %g seconds. Adjusting...",
                                maxPredelaySeconds());
            }
            _model->setpredelay(samples);
        }
        for (int i = 0; i < 4; ++i) {
            Percent& setting = _percents[i];
            if (p[kDamp + i] == double(setting.value))
                continue;
            setting.value = static_cast<float>(p[kDamp + i]);
            if (!(setting.value >= 0 && setting.value <= 100)) {
                setting.value = setting.value > 0 ? 100 : 0;
                if (setting.warned.first())
                    vornic_warn(name(), "%s must be between 0 and 100%%. Adjusting...",
                                setting.what);
            }
            ((*_model).*setting.apply)(setting.value * 0.01f);
        }
    }

    int run() override
    {
        fetchInput();
        const int channels = inputChannels();
        renderSpans([&] { doupdate(); },
                    [&](std::span<float> mono) {
                        const std::span<const float> in = input().first(mono.size() * channels);
                        float* scaled = _in.data() + spanStart() * channels;
                        const float amp = _amp.value();
                        for (size_t i = 0; i < in.size(); ++i)
                            scaled[i] = in[i] * amp;
                    });
        const int outs = outputChannels();
        float* out = outbuf().data();
        _model->processreplace(_in.data(), _in.data() + (channels == 2 ? 1 : 0), out,
                               out + (outs == 2 ? 1 : 0), framesToRun(), channels, outs);
        return framesToRun();
    }

    float _roomSize = 0, _predelay = 0;
    std::array<Percent, 4> _percents = {{{"Damp", 0, {}, &revmodel::setdamp},
                                         {"Dry signal level", 0, {}, &revmodel::setdry},
                                         {"Wet signal level", 0, {}, &revmodel::setwet},
                                         {"Width", 0, {}, &revmodel::setwidth}}};
    Once _roomWarned, _predelayWarned;
    Amplitude _amp;
    std::vector<float> _in;  // the input times the amplitude
    std::unique_ptr<revmodel> _model;
};

}  // namespace

VORNIC_INSTRUMENT(FREEVERB)

}  // namespace vornic
