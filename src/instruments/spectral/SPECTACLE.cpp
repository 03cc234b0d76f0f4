/*
 * Reshapes a spectrum hop by hop in three instruments: one sets a gain for each bin, and two add a
 * delay with feedback for each bin. In preInit they read their p-fields and resample function
 * tables to one value per bin, and modifySpectrum then rewrites the (magnitude, phase) pairs in
 * place. The delay times have to pass their check before the delay lines are made, as the longest
 * one sets their length. A hop without analysed input counts as silence, but the delays keep
 * feeding back, so the echoes ring on.
 */
#include "dsp/procedural/amplitude.h"
#include "functions/tables/tableUtilities.h"
#include "instruments/spectral/SpectacleBase.h"

namespace vornic {
namespace {

/// The resampled table of a slot, one value for each bin below the Nyquist; false, after
/// `complaint`, if the slot is empty.
bool binTable(const SpectacleBase& note, int slot, int bins, std::vector<double>& values,
              const char* complaint)
{
    const std::span<const double> table = functionTable(slot);
    // The comma drops whatever die returns, so the caller gets false.
    if (table.empty())
        return die(note.name(), "%s", complaint), false;
    values = resample_gen(table, bins, true);
    return true;
}

/// A spectral equaliser: table 3 gives each bin's gain in dB. p9 input channel, p10 pan.
class SPECTEQ final : public SpectacleBase {
    enum Field { kChannel = kFirstOwn, kPan };

    bool preInit(double* p, int n) override
    {
        // Trailing p-fields may be left out, so each index is checked against n before it is read;
        // the defaults are channel 0 and pan 0.5.
        _channel = saturate(n > kChannel ? p[kChannel] : 0);
        _pan = static_cast<float>(n > kPan ? p[kPan] : 0.5);
        // There is no p-field for the mix here, so the output is wholly wet.
        _mix = 1;
        std::vector<double> eq;
        if (!binTable(*this, 3, bins(), eq, "You haven't made the EQ function (table 3)."))
            return false;
        // Decibels become factors once, before the note plays, so a hop costs one multiplication
        // per bin; 0 dB gives 1.
        _gains.resize(bins());
        for (int k = 0; k < bins(); ++k)
            _gains[k] = static_cast<float>(ampdb(static_cast<float>(eq[k])));
        return true;
    }

    void modifySpectrum(bool analysed, int) override
    {
        const std::span<float> bin = spectrum();
        // Bin k has its magnitude at 2k and its phase at 2k + 1, so bin 3 is at 6 and 7. Phases
        // stay as they are. Without new input the magnitudes are zeroed, so that what the buffer
        // still holds does not sound again.
        for (int k = 0; k < bins(); ++k)
            bin[2 * k] = analysed ? bin[2 * k] * _gains[k] : 0;
    }

    std::vector<float> _gains;
};

/// An equaliser and a delay with feedback for every bin: tables 3 (dB), 4 (seconds, 0 to 20) and 5
/// (feedback). p9 mix of wet and dry, p10 input channel, p11 pan.
class SPECTACLE : public SpectacleBase {
protected:
    enum Field { kMix = kFirstOwn, kChannel, kPan };

    // Shared with TVSPECTACLE, whose first p-fields of its own are the same. A mix that is not a
    // number fails both comparisons and is refused.
    bool mixChannelAndPan(double* p, int n)
    {
        _mix = static_cast<float>(n > kMix ? p[kMix] : 1);
        _channel = saturate(n > kChannel ? p[kChannel] : 0);
        _pan = static_cast<float>(n > kPan ? p[kPan] : 0.5);
        return require(_mix >= 0 && _mix <= 1, "Wet/dry must be between 0 and 1.");
    }

private:
    bool preInit(double* p, int n) override
    {
        std::vector<double> eq, feedback, times;
        // The chain stops at the first failure, and its order matters: the times are read, then
        // checked, and only then does the longest of them size the delay lines.
        if (!mixChannelAndPan(p, n) ||
            !binTable(*this, 3, bins(), eq, "You haven't made the EQ function (table 3).") ||
            !binTable(*this, 4, bins(), times,
                      "You haven't made the delay time function (table 4).") ||
            !delayTimes(times, "Delay times must be >= 0 and <= %g.") ||
            !makeDelays(*std::ranges::max_element(times)) ||
            !binTable(*this, 5, bins(), feedback,
                      "You haven't made the delay feedback function (table 5)."))
            return false;
        _bins.resize(bins());
        // Only a time of exactly 0 marks the bin as undelayed; its hops are then never read.
        for (int k = 0; k < bins(); ++k)
            _bins[k] = {static_cast<float>(ampdb(static_cast<float>(eq[k]))),
                        static_cast<float>(feedback[k]), times[k] == 0 ? 0 : hopsFor(times[k]),
                        times[k] == 0};
        return true;
    }

    void modifySpectrum(bool analysed, int) override
    {
        const std::span<float> bin = spectrum();
        for (int k = 0; k < bins(); ++k) {
            float& magnitude = bin[2 * k];
            float& phase = bin[2 * k + 1];
            const Bin& b = _bins[k];
            // An undelayed bin gets its gain and keeps its phase; its feedback value has no
            // effect.
            if (b.undelayed) {
                magnitude = analysed ? magnitude * b.gain : 0;
                continue;
            }
            // The delayed pair has to be read before the new one is put, because the feedback is
            // taken from it. The gain applies on the way in: with older 0.4, feedback 0.5, gain 2
            // and magnitude 1, the line takes 0.2 + 2 = 2.2 and the bin sounds at 0.4. Without
            // input there is no new phase, so the old one goes round again.
            const auto [older, olderPhase] = _delays.get(k, b.hops);
            if (analysed)
                _delays.put(k, older * b.feedback + magnitude * b.gain, phase);
            else
                _delays.put(k, older * b.feedback, olderPhase);
            magnitude = older;
            phase = olderPhase;
        }
    }

    struct Bin {
        float gain, feedback;
        long hops;
        bool undelayed;
    };
    std::vector<Bin> _bins;
};

/// SPECTACLE between two sets of tables, A (3 to 5) and B (6 to 8), crossfaded by curves over the
/// note: table 9 for the equaliser, 10 for the delay times, 11 for the feedback.
class TVSPECTACLE final : public SPECTACLE {
    bool preInit(double* p, int n) override
    {
        // Both sets are resampled before the note plays, and the delay lines are sized for the
        // longest time in either. A blend with a weight from 0 to 1 cannot exceed the larger of
        // its two ends: 2 s in A and 5 s in B at weight 0.25 give 2.75 s.
        if (!mixChannelAndPan(p, n) ||
            !binTable(*this, 3, bins(), _eqA, "You haven't made EQ function A (table 3).") ||
            !binTable(*this, 6, bins(), _eqB, "You haven't made EQ function B (table 6).") ||
            !binTable(*this, 4, bins(), _delayA,
                      "You haven't made delay time function A (table 4).") ||
            !binTable(*this, 7, bins(), _delayB,
                      "You haven't made delay time function B (table 7).") ||
            !delayTimes(
                _delayA,
                "Delay times must be >= 0 and <= %g. (The value in table A at %d is %g.)") ||
            !delayTimes(
                _delayB,
                "Delay times must be >= 0 and <= %g. (The value in table B at %d is %g.)") ||
            !makeDelays(
                std::max(*std::ranges::max_element(_delayA), *std::ranges::max_element(_delayB))) ||
            !binTable(*this, 5, bins(), _feedbackA,
                      "You haven't made delay feedback function A (table 5).") ||
            !binTable(*this, 8, bins(), _feedbackB,
                      "You haven't made delay feedback function B (table 8)."))
            return false;
        // The curves span the ring-down as well as the input: 4 s of input and 6 s of ring-down
        // spread each curve over 10 s.
        const float seconds = static_cast<float>(p[kInputDuration]) + _ringDown;
        for (int i = 0; i < 3; ++i)
            _fades[i].init(*this, kFades[i], seconds);
        _gains.resize(bins());
        _hops.resize(bins());
        return true;
    }

    void modifySpectrum(bool analysed, int frame) override
    {
        // Until the pre-roll is over the fades hold their starting values, and the curves then
        // count from 0: with a pre-roll of 3, frame 5 reads point 2.
        if (frame >= preRoll())
            for (Fade& fade : _fades)
                fade.at(frame - preRoll());
        const float c = _fades[2].value;
        const std::span<const float> gains = gainsAt(_fades[0].value);
        const std::span<const long> hops = hopsAt(_fades[1].value);
        const std::span<float> bin = spectrum();
        for (int k = 0; k < bins(); ++k) {
            float& magnitude = bin[2 * k];
            float& phase = bin[2 * k + 1];
            const float m = analysed ? magnitude : 0;
            // The phase stays, and the bin's delay line is neither read nor written while its
            // blended time is 0.
            if (hops[k] < 0) {
                magnitude = gains[k] * m;
                continue;
            }
            // The weight counts towards set B: with c = 0.25, 0.8 in A and 0.4 in B give 0.1 + 0.6
            // = 0.7.
            const double feedback = c * _feedbackB[k] + (1 - c) * _feedbackA[k];
            const auto [older, olderPhase] = _delays.get(k, hops[k]);
            // Unlike in SPECTACLE, the gain stays outside the feedback loop and applies on the way
            // out. A moving equaliser curve therefore changes echoes already in the line, and
            // repeats do not store the gain.
            _delays.put(k, static_cast<float>(m + feedback * older), analysed ? phase : olderPhase);
            magnitude = gains[k] * older;
            phase = olderPhase;
        }
    }

    // The gains and delays of the bins at a point of their crossfades, worked out again only when
    // the point moves: a held curve, or none, costs nothing per hop.

    std::span<const float> gainsAt(float e)
    {
        if (e != _gainsAt) {
            // The blend is made in decibels and converted afterwards: halfway between 0 and -20 dB
            // is -10 dB, a factor of about 0.316, not the 0.55 that averaging the factors would
            // give.
            for (int k = 0; k < bins(); ++k)
                _gains[k] =
                    static_cast<float>(ampdb(static_cast<float>(e * _eqB[k] + (1 - e) * _eqA[k])));
            _gainsAt = e;
        }
        return _gains;
    }

    /// A bin that is not delayed has -1 hops.
    std::span<const long> hopsAt(float d)
    {
        if (d != _hopsAt) {
            for (int k = 0; k < bins(); ++k) {
                // The time is 0 where both tables hold 0, or where the curve rests wholly on a
                // table that does. With 0 s in A and 4 s in B, a weight of 0.5 already gives 2 s.
                const double t = d * _delayB[k] + (1 - d) * _delayA[k];
                _hops[k] = t == 0 ? -1 : hopsFor(t);
            }
            _hopsAt = d;
        }
        return _hops;
    }

    struct FadeTable {
        int slot;
        const char* missing;
        const char* clamped;
    };
    // The order is fixed by modifySpectrum, which reads fade 0 for the gains, 1 for the delay
    // times and 2 for the feedback.
    static constexpr FadeTable kFades[] = {
        {9, "Setting EQ table curve to all 0's (no table 9).",
         "EQ curve values must be between 0 and 1.\nFixing..."},
        {10, "Setting EQ table curve to all 0's (no table 10).",
         "Delay time curve values must be between 0 and 1.\nFixing..."},
        {11, "Setting EQ table curve to all 0's (no table 11).",
         "Feedback curve values must be between 0 and 1.\nFixing..."},
    };

    /// A crossfade curve; the numbered table is clamped in place, which later notes see too.
    struct Fade {
        void init(const Instrument& note, const FadeTable& table, float seconds)
        {
            const std::span<double> values = functionTable(table.slot);
            // Without a table the value stays 0, which selects set A for the whole note.
            if (values.empty()) {
                vornic_advise(note.name(), "%s", table.missing);
                return;
            }
            bool changed = false;
            for (double& v : values) {
                // A NaN needs its own test, since clamp would pass it through; it also differs
                // from its replacement and so counts as a change. Values of 1.2 and -0.1 become 1
                // and 0. The blends and the length of the delay lines rely on this range.
                const double within = std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
                changed = changed || within != v;
                v = within;
            }
            if (changed)
                vornic_warn(note.name(), "%s", table.clamped);
            // Made after the clamping, so that the curve starts from corrected values.
            curve = SpreadCurve(values, note.SR, seconds);
            value = static_cast<float>(values[0]);
        }
        void at(int frame)
        {
            if (curve)
                value = curve.at(frame);
        }
        SpreadCurve curve;
        float value = 0;
    };

    // Kept for the whole note, as the blends go back to them whenever a curve moves.
    std::vector<double> _eqA, _eqB, _delayA, _delayB, _feedbackA, _feedbackB;
    std::array<Fade, 3> _fades;
    std::vector<float> _gains;
    std::vector<long> _hops;
    float _gainsAt = NAN, _hopsAt = NAN;  // unequal to any point, until the first hop
};

}  // namespace

VORNIC_INSTRUMENT(SPECTEQ)
VORNIC_INSTRUMENT(SPECTACLE)
VORNIC_INSTRUMENT(TVSPECTACLE)

}  // namespace vornic
