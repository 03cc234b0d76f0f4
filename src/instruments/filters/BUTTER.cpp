/*
 * Filters one input channel and pans the result to the output. init checks the pfields, sets up
 * the cascade and falls back on gen curves for a frequency or bandwidth that the score leaves out.
 * run then hands doupdate and render to processSpans: doupdate reads the moving pfields and
 * redesigns the sections only when a watched value has changed, and render works from the values
 * it stored.
 */
#include "dsp/objlib/Balance.h"
#include "instruments/common/ButterCascade.h"
#include "instruments/common/Processor.h"

namespace vornic {
namespace {

/// A cascade of identical Butterworth sections of one of four types, whose frequency and bandwidth
/// may move, with optional balancing of the output's loudness to the input's.
class BUTTER final : public Processor {
    // The values are pfield indices, so kType is p4 and kFrequency is p10, as the messages say.
    // Moving an entry changes what the score's arguments mean.
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kType,
        kSteepness,
        kBalance,
        kChannel,
        kPan,
        kBypass,
        kFrequency,
        kBandwidth,
        kRingDown,
        kGain
    };
    static constexpr int kFrequencySlot = 2, kBandwidthSlot = 3;
    static constexpr int kBalanceWindow = 10;

    bool bandType() const
    {
        return _filter.type() == ButterType::kBandPass || _filter.type() == ButterType::kBandReject;
    }

    int init(double* p, int) override
    {
        const double steepness = fieldOr(p, kSteepness, 1);
        _balance = fieldOr(p, kBalance, 1) != 0;
        if (!setInput(p[kInskip]) || !selectChannel(fieldOr(p, kChannel, 0)) ||
            !setOutput(p[kStart], p[kDuration] + fieldOr(p, kRingDown, 0.1)))
            return kRefused;
        // The input stops at the duration while the output runs on for the ring-down, so a 2
        // second note lasts 2.1 seconds by default and the filter's tail is heard.
        endInputAfter(static_cast<float>(p[kDuration]));
        // A fraction is accepted and cut off later, so 2.7 gives 2 sections. Written as a negated
        // range, the test refuses NaN too.
        if (!(steepness >= 1 && steepness < ButterCascade::kMaxSections + 1))
            return refuse("Steepness (p5) must be an integer between 1 and %d.",
                          ButterCascade::kMaxSections);
        if (!given(kType))
            return refuse("Not enough arguments - p4 must specify a filter type");
        const std::optional<ButterType> type = parseButterType(p[kType], &_typeIsString);
        if (!type)
            return refuse(R"(Type must be "lowpass", "highpass", "bandpass", or "bandreject".)");
        _filter = ButterCascade(SR, static_cast<int>(steepness), *type);
        _balancer.setWindowSize(kBalanceWindow);

        _amp.init(*this, static_cast<float>(p[kDuration]));
        if (!given(kFrequency) &&
            !require(static_cast<bool>(_frequencyCurve = {kFrequencySlot, SR, float(p[kDuration])}),
                     "Either use the filter frequency pfield (p10) or make an old-style gen "
                     "function in slot 2."))
            return kRefused;
        if (bandType() && !given(kBandwidth) &&
            !require(static_cast<bool>(_bandwidthCurve = {kBandwidthSlot, SR, float(p[kDuration])}),
                     "Either use the filter bandwidth pfield (p11) or make an old-style gen "
                     "function in slot 3."))
            return kRefused;
        return nSamps();
    }

    void doupdate()
    {
        const auto p = read<kType, kPan, kBypass, kFrequency, kBandwidth, kGain>();
        _amp.update(readOverInput(kAmp), currentFrame());
        if (!_typeIsString) {
            const ButterType type = butterTypeDuring(p[kType]);
            if (type != _filter.type()) {
                _filter.setType(type);
                // Clearing the watched frequency makes the comparison below report a change, so
                // the sections are designed for the new type even if the frequency stands still.
                _frequency = {};
            }
        }
        _pan = static_cast<float>(fieldOr(p.data(), kPan, 0.5));
        _bypass = given(kBypass) && p[kBypass] != 0;

        const double frequency = confine(
            given(kFrequency) ? p[kFrequency] : _frequencyCurve.at(currentFrame()), 1.0, SR / 2.0);
        double bandwidth = 0;
        if (bandType()) {
            bandwidth = given(kBandwidth) ? p[kBandwidth] : _bandwidthCurve.at(currentFrame());
            // A negative bandwidth is a fraction of the frequency: -0.5 at 1000 Hz gives 500 Hz,
            // and -3 is held to -1 and gives 1000 Hz.
            if (bandwidth < 0)
                bandwidth = -frequency * std::max(bandwidth, -1.0);
        }
        // Both are stored whenever either moves, as the sections are designed from both.
        const bool moved = _frequency.changesTo(frequency) | _bandwidth.changesTo(bandwidth);
        if (moved)
            _filter.design(_frequency, _bandwidth);
        if (given(kGain))
            _gain = static_cast<float>(p[kGain]);
    }

    void render(std::span<float> signal)
    {
        // The amplitude goes on before the filter, so the balancer compares the filtered signal
        // with the scaled input. The gain waits until after balancing, which would otherwise level
        // it out.
        const float amp = _amp.value();
        for (float& x : signal)
            x *= amp;
        if (!_bypass) {
            if (_balance) {
                for (float& x : signal)
                    x = static_cast<float>(_balancer.tick(_filter.tick(x), x));
            } else {
                _filter.process(signal);
            }
        }
        addPanned(signal, _gain, _pan);
    }

    int run() override
    {
        return processSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    ButterCascade _filter;
    Balance _balancer{SR};
    Amplitude _amp;
    SpreadCurve _frequencyCurve, _bandwidthCurve;
    Watched<> _frequency, _bandwidth;
    float _gain = 1, _pan = 0.5f;
    bool _typeIsString = false, _balance = true, _bypass = false;
};

}  // namespace

VORNIC_INSTRUMENT(BUTTER)

}  // namespace vornic
