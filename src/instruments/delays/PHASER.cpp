#include "dsp/oclass/Ocomb.h"
#include "dsp/oclass/Ooscili.h"
#include "instruments/common/Processor.h"

namespace vornic {
namespace {

/// A chain of allpass stages whose delay, in samples, an oscillator over table 2 sweeps; mixed
/// with the dry input it makes moving notches.
class PHASER final : public Processor {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kStages,
        kSweepHz,
        kReverb,
        kMix,
        kChannel,
        kPan
    };
    static constexpr int kSweepSlot = 2;
    static constexpr int kMostStages = 100;
    static constexpr float kRingdown = 0.1f;

    int init(double* p, int) override
    {
        _mix = static_cast<float>(fieldOr(p, kMix, 0.5));
        if (!(_mix >= 0 && _mix <= 1))
            _mix = 0.5f;
        if (!setOutput(p[kStart], p[kDuration] + kRingdown) ||
            !requireMonoOrStereo("Use mono or stereo output only.") || !setInput(p[kInskip]) ||
            !selectChannel(p[kChannel], "input."))
            return kRefused;
        endInputAfter(static_cast<float>(p[kDuration]));
        if (fsize(kSweepSlot) < 0)
            return kRefused;
        if (!requirePlayableTable(functionTable(kSweepSlot)))
            return kRefused;
        const std::optional<int> stages = checkedSize(p[kStages], kMostStages);
        if (!stages)
            return refuse("The number of stages must be from 0 to %d.", kMostStages);
        if (!(p[kReverb] > 0))
            return refuse("The reverb time must be greater than 0.");
        _sweep = Ooscili(SR, static_cast<float>(p[kSweepHz]), kSweepSlot);
        _stages.reserve(*stages);
        for (int i = 0; i < *stages; ++i) {
            const float loop = 0.01f * static_cast<float>(i + 1);
            _stages.emplace_back(SR, loop, loop + 0.5f, static_cast<float>(p[kReverb]));
            if (_stages.back().frequency() == 0)
                return refuse("Failed to allocate allpass memory!");
        }
        return nSamps();
    }

    void doupdate()
    {
        const auto p = readThrough<kPan>();
        _amp = static_cast<float>(p[kAmp]);
        _pan = given(kPan) ? static_cast<float>(p[kPan]) : 0.5f;
    }

    void render(std::span<float> mono)
    {
        for (float& x : mono) {
            // A stage reads between its newest and oldest samples down to a delay of -1, and its
            // line holds more than a second beyond its loop; the sweep stays within both.
            const float d = confine(_sweep.next() * 0.5f, -1, SR);
            const float s = x * _amp;
            float wet = s;
            for (Oallpassi& stage : _stages)
                wet = stage.next(wet, d);
            x = s * (1 - _mix) + wet * _mix;
        }
        addPanned(mono, 1, _pan);
    }

    int run() override
    {
        return processSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    Ooscili _sweep;
    std::vector<Oallpassi> _stages;
    float _amp = 0, _mix = 0.5f, _pan = 0.5f;
};

}  // namespace

VORNIC_INSTRUMENT(PHASER)

}  // namespace vornic
