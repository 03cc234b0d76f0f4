/*
 * Feeds one input channel to a set of resonators side by side and pans their weighted sum. The
 * number of bands follows from the number of pfields: init creates one Band for each group of
 * three, and doupdate walks the groups and the bands in step, so their order must stay the same.
 */
#include "dsp/oclass/Oreson.h"
#include "instruments/common/Processor.h"

namespace vornic {
namespace {

/// Sums any number of parallel resonators, each with its own centre, bandwidth and gain, all of
/// which may move.
class FILTERBANK final : public Processor {
    enum Field { kStart, kInskip, kDuration, kAmp, kRingDown, kChannel, kPan, kFirstBand };
    enum BandField { kCentre, kBandwidth, kGain, kBandFields };

    struct Band {
        Oreson resonator;
        Watched<> centre, bandwidth;
        float gain = 0;
    };

    int init(double* p, int n) override
    {
        if (!setInput(p[kInskip]) || !selectChannel(p[kChannel]) ||
            !setOutput(p[kStart], p[kDuration] + p[kRingDown]))
            return kRefused;
        endInputAfter(static_cast<float>(p[kDuration]));
        // Seven fields come before the bands, so 13 fields make two bands and 12 are refused.
        // Exactly 7 make none, and the output is then silent.
        if (n < kFirstBand || (n - kFirstBand) % kBandFields != 0)
            return refuse("For each band, need cf, bw, and amp.");
        for (int field = kFirstBand; field < n; field += kBandFields) {
            // The first control point gives the bandwidth its proper value.
            const double centre = pitchToHz(p[field + kCentre]);
            // The watched values start out empty, so the first doupdate sees a change and sets the
            // resonator's parameters.
            _bands.push_back({Oreson(SR, static_cast<float>(centre),
                                     static_cast<float>(p[field + kBandwidth]), Oreson::RMSScale),
                              {},
                              {},
                              static_cast<float>(p[field + kGain])});
        }
        _p.resize(static_cast<size_t>(n));
        return nSamps();
    }

    void doupdate()
    {
        // The number of fields is known only at run time, so all of them are refreshed into _p,
        // which init sized to match.
        update(_p.data(), static_cast<int>(_p.size()));
        _amp = static_cast<float>(_p[kAmp]);
        _pan = static_cast<float>(_p[kPan]);
        const double* field = _p.data() + kFirstBand;
        for (Band& band : _bands) {
            const double centre = std::min(pitchToHz(field[kCentre]), SR / 2.0);
            // The bandwidth field is a fraction of the centre: 0.1 at 440 Hz gives 44 Hz. It
            // follows the centre when that moves.
            double bandwidth = centre * field[kBandwidth];
            if (!(bandwidth > 0))
                bandwidth = 1.17549435e-38;
            band.gain = static_cast<float>(field[kGain]);
            const bool moved = band.centre.changesTo(centre) | band.bandwidth.changesTo(bandwidth);
            if (moved)
                band.resonator.setparams(band.centre, band.bandwidth);
            field += kBandFields;
        }
    }

    void render(std::span<float> signal)
    {
        for (float& x : signal) {
            float sum = 0;
            // Every resonator must get the same input, so x is replaced only after the sum is
            // complete.
            for (Band& band : _bands)
                sum += band.resonator.next(x) * band.gain;
            x = sum;
        }
        addPanned(signal, _amp, _pan);
    }

    int run() override
    {
        return processSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    std::vector<Band> _bands;
    std::vector<double> _p;
    float _amp = 0, _pan = 0;
};

}  // namespace

VORNIC_INSTRUMENT(FILTERBANK)

}  // namespace vornic
