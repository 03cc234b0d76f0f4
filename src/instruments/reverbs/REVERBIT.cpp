#include "dsp/oclass/Odcblock.h"
#include "dsp/procedural/delays.h"
#include "instruments/common/Processor.h"

namespace vornic {
namespace {

/// A Schroeder reverb of one or two input channels, its wet signal optionally darkened and sent
/// late to the right, so that the two sides differ. Stereo out, with the dry signal beside.
class REVERBIT final : public Processor {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kReverbTime,
        kPercent,
        kRightDelay,
        kCutoff,
        kDcBlock,
        kRingdown
    };

    int init(double* p, int) override
    {
        _reverbTime = static_cast<float>(p[kReverbTime]);
        _percent = static_cast<float>(p[kPercent]);
        _rightDelay = static_cast<float>(p[kRightDelay]);
        _cutoff = static_cast<float>(p[kCutoff]);
        _dcBlock = fieldOr(p, kDcBlock, 1) != 0;
        const double ringdown = fieldOr(p, kRingdown, p[kReverbTime] + 0.2);

        if (!require(outputChannels() == 2, "Output must be stereo.") || !setInput(p[kInskip]) ||
            !require(inputChannels() <= 2, "Can't have more than 2 input channels.") ||
            !setOutput(p[kStart], p[kDuration] + ringdown))
            return kRefused;
        endInputAtFrame(saturate(SR * p[kDuration]));
        if (!require(_reverbTime > 0, "Reverb time must be greater than 0.") ||
            !require(_percent >= 0 && _percent <= 1,
                     "Reverb percent must be between 0 and 1 inclusive.") ||
            !require(_rightDelay > 0, "Right chan delay time must be greater than 0.") ||
            !require(_cutoff >= 0,
                     "Cutoff frequency should be positive (or zero to disable filter)."))
            return kRefused;

        _filterOn = _cutoff > 0;
        if (_filterOn)
            setCutoff();
        else
            vornic_advise(name(), "Low-pass filter disabled.");
        delset(SR, _rightDelay < 0.1f ? _rightDelay * 2 : _rightDelay, _delay);
        rvbset(SR, _reverbTime, History::kClear, _reverb);
        _amp.init(*this, static_cast<float>(p[kDuration]));
        return nSamps();
    }

    void setCutoff()
    {
        const double c = std::cos(_cutoff * 6.2831853 / SR);
        _coefficient = 2 - c - std::sqrt((2 - c) * (2 - c) - 1);
        _gain = 1 - _coefficient;
    }

    void doupdate()
    {
        const auto p = read<kReverbTime, kPercent, kCutoff>();
        _amp.update(readOverInput(kAmp), currentFrame());
        if (p[kReverbTime] != double(_reverbTime)) {
            _reverbTime = p[kReverbTime] > 0 ? static_cast<float>(p[kReverbTime]) : 0.0001f;
            rvbset(SR, _reverbTime, History::kKeep, _reverb);
        }
        _percent = confine(static_cast<float>(p[kPercent]), 0.0f, 1.0f);
        if (_filterOn && p[kCutoff] != double(_cutoff)) {
            _cutoff = p[kCutoff] > 0 ? static_cast<float>(p[kCutoff]) : 0.01f;
            setCutoff();
        }
    }

    int run() override
    {
        fetchInput();
        return renderSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    void render(std::span<float> mono)
    {
        const std::span<const float> in = input();
        const std::span<float> out = output();
        const int channels = inputChannels();
        const float amp = _amp.value();
        for (size_t i = 0; i < mono.size(); ++i) {
            const float left = in[i * channels] * amp;
            const float right = channels == 2 ? in[i * channels + 1] * amp : left;
            float wet = reverb(left + right, _reverb) * -_percent;
            if (_filterOn)
                wet = static_cast<float>(_last = _gain * wet + _coefficient * _last);
            delput(wet, _delay);
            const float delayed = delget(_rightDelay, _delay);
            float outLeft = left + wet, outRight = right + delayed;
            if (_dcBlock) {
                outLeft = _dcLeft.next(outLeft);
                outRight = _dcRight.next(outRight);
            }
            out[2 * i] = outLeft;
            out[2 * i + 1] = outRight;
        }
    }

    float _reverbTime = 0, _percent = 0, _rightDelay = 0, _cutoff = 0;
    bool _dcBlock = true, _filterOn = false;
    double _coefficient = 0, _gain = 0, _last = 0;
    ReverbState _reverb;
    DelayState _delay;
    Odcblock _dcLeft, _dcRight;
    Amplitude _amp;
};

}  // namespace

VORNIC_INSTRUMENT(REVERBIT)

}  // namespace vornic
