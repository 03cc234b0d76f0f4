/*
 * Runs the selected input channel through one to five resonators in series and adds the panned
 * result to the output. init fixes the number of sections, their gain and the source of centre and
 * bandwidth, which is a p-field or, failing that, a curve from a table slot. At control points
 * doupdate limits the two values and retunes the sections if one has moved; render then filters a
 * span with those settings. The sections and the balancer carry their state from span to span.
 */
#include "dsp/objlib/Balance.h"
#include "dsp/objlib/QXBiQuad.h"
#include "instruments/common/Processor.h"

namespace vornic {
namespace {

/// A cascade of identical two-pole resonators whose centre and bandwidth may move, with optional
/// balancing of the output's loudness to the input's.
class FILTSWEEP final : public Processor {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kRingDown,
        kSteepness,
        kBalance,
        kChannel,
        kPan,
        kBypass,
        kFrequency,
        kBandwidth
    };
    static constexpr int kMaxSections = 5;
    static constexpr int kFrequencySlot = 2, kBandwidthSlot = 3;

    int init(double* p, int) override
    {
        const double steepness = fieldOr(p, kSteepness, 1);
        _balance = fieldOr(p, kBalance, 1) != 0;
        if (!setInput(p[kInskip]) || !selectChannel(fieldOr(p, kChannel, 0)) ||
            !setOutput(p[kStart], p[kDuration] + p[kRingDown]))
            return kRefused;
        endInputAfter(static_cast<float>(p[kDuration]));
        // The negated test turns down NaN too. Fractions pass and are cut off below, so 2.7 gives
        // two sections and 5.9 gives five.
        if (!(steepness >= 1 && steepness < kMaxSections + 1))
            return refuse("Steepness (p5) must be an integer between 1 and %d.", kMaxSections);
        _sections.assign(static_cast<size_t>(steepness), QXBiQuad(SR));
        // Without balancing, the gain falls as the cascade grows: two sections get 1 / 2^1.8,
        // about 0.287. With it, the balancer sets the level, so the gain stays at 1.
        _sectionGain =
            _balance ? 1.0f
                     : static_cast<float>(1 / std::pow(static_cast<double>(_sections.size()), 1.8));
        _balancer.setWindowSize(10);

        const auto seconds = static_cast<float>(p[kDuration]);
        _amp.init(*this, seconds);
        if (!given(kFrequency) &&
            !require(static_cast<bool>(_frequencyCurve = {kFrequencySlot, SR, seconds}),
                     "Either use the center frequency pfield (p10) or make an old-style gen "
                     "function in slot 2."))
            return kRefused;
        if (!given(kBandwidth) &&
            !require(static_cast<bool>(_bandwidthCurve = {kBandwidthSlot, SR, seconds}),
                     "Either use the bandwidth pfield (p11) or make an old-style gen function in "
                     "slot 3."))
            return kRefused;
        return nSamps();
    }

    void doupdate()
    {
        const auto p = read<kPan, kBypass, kFrequency, kBandwidth>();
        _amp.update(readOverInput(kAmp), currentFrame());
        _pan = static_cast<float>(fieldOr(p.data(), kPan, 0.5));
        _bypass = given(kBypass) && p[kBypass] != 0;

        // Centres from 0 to 1 Hz stay as they are; NaN is taken as a negative value.
        double frequency = given(kFrequency) ? p[kFrequency] : _frequencyCurve.at(currentFrame());
        frequency = frequency > SR / 2.0 ? SR / 2.0 : frequency >= 0 ? frequency : 1;
        double bandwidth = given(kBandwidth) ? p[kBandwidth] : _bandwidthCurve.at(currentFrame());
        // A negative bandwidth is a fraction of the centre, which has to be limited first: -0.5 at
        // 1000 Hz gives 500 Hz, and -2 counts as -1 and gives 1000 Hz.
        if (bandwidth < 0)
            bandwidth = -frequency * std::max(bandwidth, -1.0);
        if (!(bandwidth >= 0.1))
            bandwidth = 0.1;
        // The single | calls changesTo on both values; with || a moved centre would skip the
        // bandwidth's call, and the sections would be tuned to its old value.
        const bool moved = _frequency.changesTo(frequency) | _bandwidth.changesTo(bandwidth);
        if (moved)
            for (QXBiQuad& section : _sections)
                section.setFreqBandwidthAndGain(_frequency, _bandwidth, _sectionGain);
    }

    void render(std::span<float> signal)
    {
        if (!_bypass) {
            for (float& x : signal) {
                double y = x;
                for (QXBiQuad& section : _sections)
                    y = section.tick(y);
                // x still holds the unfiltered sample here, which the balancer needs beside y.
                x = static_cast<float>(_balance ? _balancer.tick(y, x) : y);
            }
        }
        addPanned(signal, _amp.value(), _pan);
    }

    int run() override
    {
        return processSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    std::vector<QXBiQuad> _sections;
    Balance _balancer{SR};
    Amplitude _amp;
    SpreadCurve _frequencyCurve, _bandwidthCurve;
    Watched<> _frequency, _bandwidth;
    float _sectionGain = 1, _pan = 0.5f;
    bool _balance = true, _bypass = false;
};

}  // namespace

VORNIC_INSTRUMENT(FILTSWEEP)

}  // namespace vornic
