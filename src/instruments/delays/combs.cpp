#include "dsp/oclass/Ocomb.h"
#include "dsp/procedural/random.h"
#include "instruments/common/Processor.h"
#include "instruments/delays/lines.h"

#include <optional>

namespace vornic {
namespace {

/// A comb's loop in whole samples for a frequency in Hz.
float loopFor(float rate, double hz)
{
    return static_cast<float>(saturate(rate * (1 / hz) + 0.5));
}

/// The ring of a comb tuned to a pitch that may move.
class COMBIT final : public Processor {
    enum Field { kStart, kInskip, kDuration, kAmp, kFrequency, kReverb, kChannel, kPan, kRingdown };

    int init(double* p, int) override
    {
        if (!setInput(p[kInskip]) || !selectChannel(p[kChannel]))
            return kRefused;
        const double ringdown = fieldOr(p, kRingdown, p[kReverb]);
        if (!setOutputWithRingDown(p[kStart], p[kDuration], ringdown))
            return kRefused;
        // A loop longer than the longest line counts as no frequency.
        if (!(p[kFrequency] > 0 && SR / p[kFrequency] < kMaxDelay))
            return refuse("Invalid frequency value!");
        if (!(p[kReverb] > 0))
            return refuse("The reverb time must be greater than 0.");
        const float loop = static_cast<float>(1 / p[kFrequency]);
        _comb.emplace(SR, loop, loop, static_cast<float>(p[kReverb]));
        if (_comb->frequency() == 0)
            return refuse("Failed to allocate comb memory!");
        // A table's curve is known: the line has room for its lowest frequency, and a value on the
        // way to an entry that is not above 0 asks for a longer loop and counts as invalid. A
        // p-field that moves in other ways may take the comb down to the longest line there is.
        if (getPFieldTable(kFrequency).empty()) {
            _longestLoop = kMaxDelay - 1;
        } else {
            _longestLoop = loopFor(SR, smallestPositiveOf(*this, kFrequency, p[kFrequency]));
            _comb->reserve(_longestLoop + 1);
        }
        _envelope = {kEnvelopeSlot, SR, static_cast<float>(p[kDuration] + p[kReverb])};
        return nSamps();
    }

    void doupdate()
    {
        const auto p = readThrough<kPan>();
        _amp = static_cast<float>(p[kAmp]) * _envelope.stepAt(currentFrame(), 1);
        // A frequency that is no longer valid leaves the comb at the last one that was.
        if (p[kFrequency] > 0 && loopFor(SR, p[kFrequency]) <= _longestLoop &&
            _frequency.changesTo(p[kFrequency]))
            _loop = loopFor(SR, _frequency);
        if (p[kReverb] > 0 && _reverb.changesTo(p[kReverb]))
            _comb->setReverbTime(_reverb);
        _pan = static_cast<float>(p[kPan]);
    }

    int run() override
    {
        return processSpans([&] { doupdate(); },
                            [&](std::span<float> mono) {
                                for (float& x : mono)
                                    x = _comb->next(x, _loop);
                                addPanned(mono, _amp, _pan);
                            });
    }

    std::optional<Ocombi> _comb;
    SpreadCurve _envelope;
    Watched<> _frequency, _reverb;
    float _loop = 0, _longestLoop = 0, _amp = 0, _pan = 0;
};

/// Four combs at random pitches, spread across the stereo field.
class MULTICOMB final : public Processor {
    enum Field { kStart, kInskip, kDuration, kAmp, kLow, kHigh, kReverb, kChannel, kRingdown };
    static constexpr int kCombs = 4;
    static constexpr float kPans[kCombs] = {0, 1 / 3.0f, 2 / 3.0f, 1};

    int init(double* p, int) override
    {
        if (!setInput(p[kInskip]) || !selectChannel(p[kChannel]))
            return kRefused;
        if (!setOutput(p[kStart], p[kDuration] + fieldOr(p, kRingdown, p[kReverb])))
            return kRefused;
        endInputAfter(static_cast<float>(p[kDuration]));
        if (!require(outputChannels() == 2, "Output must be stereo."))
            return kRefused;
        _envelope = {kEnvelopeSlot, SR, static_cast<float>(p[kDuration])};
        if (!(p[kReverb] > 0))
            return refuse("The reverb time must be greater than 0.");
        _combs.reserve(kCombs);
        for (int k = 0; k < kCombs; ++k) {
            // The midpoint of the bounds, up to half their span beyond the second: as it always
            // was.
            const double hz = p[kLow] + (rrand() + 2) * (p[kHigh] - p[kLow]) * 0.5;
            vornic_advise(name(), "comb number %d: %g Hz", k, hz);
            if (!(hz > 0 && SR / hz < kMaxDelay))
                return refuse("Comb frequency must be greater than 0 (comb %d: %g Hz).", k, hz);
            _loops[k] = loopFor(SR, hz);
            _combs.emplace_back(SR, static_cast<float>(1 / hz), static_cast<float>(p[kReverb]));
            if (_combs.back().frequency() == 0)
                return refuse("Comb delay allocation failed.");
        }
        return nSamps();
    }

    void doupdate()
    {
        const auto p = read<kAmp, kReverb>();
        _amp = static_cast<float>(p[kAmp]) * _envelope.stepAt(currentFrame(), 1);
        if (p[kReverb] > 0 && _reverb.changesTo(p[kReverb]))
            for (Ocomb& comb : _combs)
                comb.setReverbTime(_reverb);
    }

    void render(std::span<const float> in)
    {
        std::array<float, kMaxSpan> left{}, right{};
        for (int k = 0; k < kCombs; ++k)
            for (size_t i = 0; i < in.size(); ++i) {
                const float y = _combs[k].next(in[i], _loops[k]);
                left[i] += y * kPans[k];
                right[i] += y * (1 - kPans[k]);
            }
        for (size_t i = 0; i < in.size(); ++i) {
            left[i] *= _amp;
            right[i] *= _amp;
        }
        addStereo(std::span(left).first(in.size()), std::span(right).first(in.size()));
    }

    int run() override
    {
        return processSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    std::vector<Ocomb> _combs;
    std::array<float, kCombs> _loops{};
    SpreadCurve _envelope;
    Watched<> _reverb;
    float _amp = 0;
};

}  // namespace

VORNIC_INSTRUMENT(COMBIT)
VORNIC_INSTRUMENT(MULTICOMB)

}  // namespace vornic
