/*
 * Additive synthesis: init() builds one oscillator for each group of four p-fields, and run()
 * gives doupdate() and render() to renderSpans(). doupdate() refreshes the p-field copy in _p and
 * passes frequency, amplitude and pan on to the partials. render() sums the partials into a left
 * and a right buffer, then takes the overall amplitude from that same copy, so it relies on an
 * update having filled _p.
 */
#include "dsp/oclass/Ooscili.h"
#include "instruments/common/Generator.h"

namespace vornic {
namespace {

/// A bank of partials over one wavetable, each with its own frequency (Hz), amplitude, starting
/// phase (degrees) and pan. The sum is scaled by the channel count over the partial count, so that
/// partials of amplitude 1 panned to the middle add up to the overall amplitude.
class MULTIWAVE final : public Generator {
    enum Field { kStart, kDuration, kAmp, kWavetable, kFirstPartial };
    enum PartialField { kFrequency, kPartialAmp, kPhase, kPartialPan };
    static constexpr int kPerPartial = 4;

    int init(double* p, int n) override
    {
        if (n < kFirstPartial + kPerPartial)
            return refuse("Usage: MULTIWAVE(start, dur, amp, wavetable,\n"
                          "                 freq1, amp1, phase1, pan1\n"
                          "                 [, freq2, amp2, phase2, pan2, ...]");
        if (!setOutput(p[kStart], p[kDuration]) ||
            !requireMonoOrStereo("Must have mono or stereo output only."))
            return kRefused;
        const std::span<const double> wavetable = requireWavetableField(kWavetable);
        if (wavetable.empty())
            return kRefused;

        // The division drops an incomplete last group: 14 p-fields leave 10 after the first four,
        // which make 2 partials. The check on n above ensures at least one, so render() can divide
        // by the count.
        _partials.resize((n - kFirstPartial) / kPerPartial);
        for (size_t k = 0; k < _partials.size(); ++k) {
            Ooscili& oscillator = _partials[k].oscillator;
            oscillator = Ooscili(SR, 440, wavetable);
            // Degrees become a position in the table: 90 in a table of length 1024 gives 256. The
            // phase field is used only here, so moving it during the note changes nothing.
            oscillator.setphase(p[field(k, kPhase)] / 360 * oscillator.getlength());
        }
        _p.resize(n);
        return nSamps();
    }

    static int field(size_t partial, PartialField which)
    {
        return kFirstPartial + static_cast<int>(partial) * kPerPartial + which;
    }

    void doupdate()
    {
        update(_p.data(), static_cast<int>(_p.size()));
        for (size_t k = 0; k < _partials.size(); ++k) {
            Partial& partial = _partials[k];
            partial.oscillator.setfreq(static_cast<float>(_p[field(k, kFrequency)]));
            partial.amp = _p[field(k, kPartialAmp)];
            partial.pan = _p[field(k, kPartialPan)];
        }
    }

    void render(std::span<float> left)
    {
        std::array<float, kMaxSpan> wave, rightSum;
        const std::span<float> right = std::span(rightSum).first(left.size());
        std::ranges::fill(left, 0.0f);
        std::ranges::fill(right, 0.0f);
        const bool stereo = outputChannels() == 2;
        for (Partial& partial : _partials) {
            partial.oscillator.fill(std::span(wave).first(left.size()));
            for (size_t i = 0; i < left.size(); ++i) {
                const auto s = static_cast<float>(wave[i] * partial.amp);
                // A pan of 1 is all left, 0 all right. In mono the pan is ignored and the right
                // sum stays zero.
                if (stereo) {
                    left[i] = static_cast<float>(left[i] + partial.pan * s);
                    right[i] = static_cast<float>(right[i] + (1 - partial.pan) * s);
                } else {
                    left[i] += s;
                }
            }
        }
        // With two partials of amplitude 1 and pan 0.5 in stereo, each side gathers 0.5 from each,
        // and the scale is amp * 2 / 2, so in-phase peaks reach amp.
        const double scale = _p[kAmp] * outputChannels() / static_cast<float>(_partials.size());
        for (size_t i = 0; i < left.size(); ++i) {
            left[i] = static_cast<float>(left[i] * scale);
            right[i] = static_cast<float>(right[i] * scale);
        }
        addStereo(left, right);
    }

    int run() override
    {
        return renderSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    struct Partial {
        Ooscili oscillator;
        double amp = 0, pan = 0;
    };

    std::vector<Partial> _partials;
    std::vector<double> _p;  // the present values of all p-fields
};

}  // namespace

VORNIC_INSTRUMENT(MULTIWAVE)

}  // namespace vornic
