/*
 * Passes interleaved input through a chain of equaliser bands, with separate filter state for each
 * channel. init checks the channel counts, works out the number of bands from the number of
 * p-fields and builds the grid of bands and channels. At control points doupdate reads the fields
 * into _p and hands the bands their settings, and Band::set does the design work when one differs.
 * render then takes the channels one after another through the bands that aren't bypassed and
 * scales by the amplitude.
 */
#include "dsp/oclass/Oequalizer.h"
#include "instruments/common/Processor.h"
#include "instruments/common/oldStyle.h"

#include <array>

namespace vornic {
namespace {

/// Up to eight equaliser bands in series on each of up to eight channels, each band of its own
/// type, with a bypass for each band and one for all.
class MULTEQ final : public Processor {
    enum Field { kStart, kInskip, kDuration, kAmp, kBypassAll, kFirstBand };
    enum BandField { kType, kFrequency, kQ, kGain, kBypass, kBandFields };
    static constexpr int kMaxChannels = 8, kMaxBands = 8;
    static constexpr double kRingDown = 0.1;
    /// The score's types, by code and in order of name.
    static constexpr std::array kTypes = {EqType::kLowPass,  EqType::kHighPass,
                                          EqType::kLowShelf, EqType::kHighShelf,
                                          EqType::kPeaking,  EqType::kBandPassSkirt};

    /// One band of one channel, designed again only when a setting moves. Its history survives
    /// a change of type.
    struct Band {
        Oequalizer equalizer;
        float frequency = NAN, q = NAN, gain = NAN;

        // The settings start as NaN, which equals nothing, so the first call designs the filter
        // even if the type matches the one given at construction. Later calls with equal values
        // return at once, which makes this cheap to call at control points.
        void set(EqType type, float newFrequency, float newQ, float newGain)
        {
            if (type == equalizer.type() && newFrequency == frequency && newQ == q &&
                newGain == gain)
                return;
            equalizer.setType(type);
            frequency = newFrequency;
            q = newQ;
            gain = newGain;
            equalizer.setparams(frequency, q, gain);
        }

        float tick(float x) { return equalizer.next(x); }
    };

    static std::optional<EqType> codeFrom(double field)
    {
        // The code is cut to a whole number, so 2.7 means entry 2, the low shelf. NaN and values
        // outside the table give nothing.
        if (field >= 0 && field < static_cast<double>(kTypes.size()))
            return kTypes[static_cast<size_t>(field)];
        return std::nullopt;
    }

    int init(double* p, int n) override
    {
        if (!setInput(p[kInskip]))
            return kRefused;
        endInputAfter(static_cast<float>(p[kDuration]));
        if (!setOutput(p[kStart], p[kDuration] + kRingDown))
            return kRefused;
        if (inputChannels() > kMaxChannels)
            return refuse("Input and output must have no more than %d channels.", kMaxChannels);
        // render uses one index for both buffers, so the channel counts have to agree.
        if (inputChannels() != outputChannels())
            return refuse("Input and output must have same number of channels, no more than %d.",
                          kMaxChannels);
        // Five common fields come first, then five for a band: 15 fields make two bands, and 5
        // make none, which leaves plain scaling.
        if (n < kFirstBand || (n - kFirstBand) % kBandFields != 0)
            return refuse("For each band, need type, freq, Q, gain and bypass.");
        const int bands = (n - kFirstBand) / kBandFields;
        if (bands > kMaxBands)
            vornic_warn(name(), "You can only have %d EQ bands.", kMaxBands);
        _bands.resize(static_cast<size_t>(std::min(bands, kMaxBands)));
        _bypassed.resize(_bands.size());
        for (size_t b = 0; b < _bands.size(); ++b) {
            const double* field = p + kFirstBand + b * kBandFields;
            std::optional<EqType> type = codeFrom(field[kType]);
            if (!type) {
                // A field that is no code in range is tried as a name. The names must stay in the
                // order of kTypes, because the index found picks the entry there.
                if (const auto index =
                        matchName(field[kType], {"lowpass", "highpass", "lowshelf", "highshelf",
                                                 "peaknotch", "bandpass"}))
                    type = kTypes[static_cast<size_t>(*index)];
                else
                    return refuse("Invalid EQ type string or code.");
            }
            _bands[b].assign(static_cast<size_t>(inputChannels()), {Oequalizer(SR, *type)});
            for (Band& band : _bands[b])
                band.set(*type, static_cast<float>(field[kFrequency]),
                         static_cast<float>(field[kQ]), static_cast<float>(field[kGain]));
            _bypassed[b] = field[kBypass] != 0;
        }
        // Sized for the bands kept, so fields of bands past the eighth are not read again: two
        // bands need 5 + 2 * 5 = 15.
        _p.resize(static_cast<size_t>(kFirstBand + _bands.size() * kBandFields));
        return nSamps();
    }

    void doupdate()
    {
        update(_p.data(), static_cast<int>(_p.size()));
        _amp = static_cast<float>(_p[kAmp]);
        _bypassAll = _p[kBypassAll] != 0;
        for (size_t b = 0; b < _bands.size(); ++b) {
            const double* field = &_p[kFirstBand + b * kBandFields];
            const float frequency = confine(static_cast<float>(field[kFrequency]), 0.0f, SR / 2);
            float q = static_cast<float>(field[kQ]);
            if (q <= 0)
                q = 1.17549435e-38f;
            // A type field that is no valid code, such as one given by name, leaves the band's
            // present type in place.
            for (Band& band : _bands[b])
                band.set(codeFrom(field[kType]).value_or(band.equalizer.type()), frequency, q,
                         static_cast<float>(field[kGain]));
            _bypassed[b] = field[kBypass] != 0;
        }
    }

    void render()
    {
        const std::span<const float> in = input();
        const std::span<float> out = output();
        const size_t channels = static_cast<size_t>(inputChannels());
        for (size_t c = 0; c < channels; ++c) {
            for (size_t i = c; i < out.size(); i += channels) {
                float x = in[i];
                // A bypassed band isn't ticked, so its history stands still and goes on from there
                // when the bypass ends.
                if (!_bypassAll)
                    for (size_t b = 0; b < _bands.size(); ++b)
                        if (!_bypassed[b])
                            x = _bands[b][c].tick(x);
                out[i] = x * _amp;
            }
        }
    }

    int run() override
    {
        fetchInput();
        return renderSpans([&] { doupdate(); }, [&](std::span<float>) { render(); });
    }

    std::vector<std::vector<Band>> _bands;  // [band][channel]
    std::vector<char> _bypassed;
    std::vector<double> _p;
    float _amp = 0;
    bool _bypassAll = false;
};

}  // namespace

VORNIC_INSTRUMENT(MULTEQ)

}  // namespace vornic
