/*
 * Runs two spectral instruments whose settings can move while a note plays: an equaliser with a
 * bypass, and an equaliser with a feedback delay for each bin. In both, framing reads the sizes of
 * the analysis, subinit takes tables or constants and checks them, and subupdate follows the
 * p-fields. On each hop modifySpectrum then looks every setting up by bin, through a map from bins
 * to table entries. Tables are views taken once in subinit; only constants are refreshed later.
 */
#include "fields/PField.h"
#include "instruments/spectral/Spectacle2Base.h"

#include <cmath>

namespace vornic {
namespace {

// Twenty decibels are a factor of 10: 0 gives 1, 20 gives 10 and -6 about 0.501.
float gainOf(double decibels)
{
    return static_cast<float>(std::pow(10.0, decibels * 0.05));
}

/// A table p-field, or a constant that may move.
struct Control {
    std::span<const double> table;
    float constant = 0;

    void take(const Instrument& note, const double* p, int field)
    {
        // An empty table is what marks the control as a constant. The span does not own its
        // values, so they have to outlast the control.
        table = note.getPFieldTable(field);
        constant = static_cast<float>(p[field]);
    }
    void follow(double value)
    {
        // With a table in place, the number in the p-field is ignored.
        if (table.empty())
            constant = static_cast<float>(value);
    }
    double at(const std::vector<int>& map, int bin) const
    {
        // The index from the map is not checked, so the map needs an entry within the table for
        // every bin. A constant does not read the map at all.
        return table.empty() ? constant : table[map[bin]];
    }
    int size() const { return static_cast<int>(table.size()); }
};

/// A spectral equaliser whose gain table (dB) is spread over a frequency range, with a bypass.
class SPECTEQ2 final : public Spectacle2Base {
    // The numbers are the p-field positions that the messages quote: kEQ is p8 and kBinMap p11.
    enum Field {
        kFFT = 4,
        kWindow,
        kWindowTable,
        kOverlap,
        kEQ,
        kMin,
        kMax,
        kBinMap,
        kBypass,
        kChannel,
        kPan
    };

    bool framing(const double* p, int n, Framing& f) override
    {
        // The EQ field is the last one required, so a call needs at least nine p-fields.
        if (n <= kEQ)
            return die(nullptr,
                       "Usage: %s(start, inskip, indur, amp, fftlen, windowlen, windowtype, "
                       "overlap, eqtable, minfreq, maxfreq, binmaptable, bypass, inchan, pan)",
                       "SPECTEQ2"),
                   false;
        f = {.fft = saturate(p[kFFT]),
             .window = saturate(p[kWindow]),
             .windowField = kWindowTable,
             .overlap = saturate(p[kOverlap]),
             .channel = saturate(fieldOr(p, kChannel, 0))};
        return true;
    }

    bool subinit(double* p, int) override
    {
        _eq.take(*this, p, kEQ);
        _groups.tableSize = _eq.size();
        if (const std::span<const double> map = getPFieldTable(kBinMap); !map.empty()) {
            // A constant EQ has size 0, so a bin map given with one is refused here too.
            if (!require(map.size() == _eq.table.size(),
                         "The bin-mapping table (p11) must be the same size as the EQ table (p8)."))
                return false;
            vornic_warn(name(),
                        "Use of the bin-mapping table ignores the freq. range set in p9-10.");
            useBinMap(map);
        }
        return true;
    }

    void subupdate() override
    {
        const auto p = read<kAmp, kEQ, kMin, kMax, kBypass, kPan>();
        _amp = static_cast<float>(p[kAmp]);
        setFrequencyRange(_groups, static_cast<float>(p[kMin]), static_cast<float>(p[kMax]), "EQ");
        // Any value but 0 bypasses: wet becomes 0 and dry 1. The two are written only when the
        // switch changes, and their sum stays 1.
        if (const float wet = p[kBypass] == 0 ? 1 : 0; wet != _wet) {
            _wet = wet;
            _dry = 1 - wet;
        }
        // A pan that is left out keeps the value _pan already has.
        if (given(kPan))
            _pan = static_cast<float>(p[kPan]);
        _eq.follow(p[kEQ]);
    }

    void modifySpectrum(bool haveInput) override
    {
        const std::span<float> bin = spectrum();
        // The decibels are converted on every hop, because a constant gain may have moved since
        // the last one. Without input the magnitudes are zeroed and the phases stay.
        for (int k = 0; k < bins(); ++k)
            bin[2 * k] = haveInput ? bin[2 * k] * gainOf(_eq.at(_groups.map, k)) : 0;
    }

    Control _eq;
};

/// A spectral equaliser and a spectral delay with feedback, whose tables (or constants) each
/// cover a frequency range of their own.
class SPECTACLE2 final : public Spectacle2Base {
    enum Field {
        kInputAmp = 4,
        kRingDown,
        kFFT,
        kWindow,
        kWindowTable,
        kOverlap,
        kEQ,
        kDelay,
        kFeedback,
        kEQMin,
        kEQMax,
        kDelayMin,
        kDelayMax,
        kBinMap,
        kWet,
        kChannel,
        kPan
    };

    bool framing(const double* p, int n, Framing& f) override
    {
        // Everything up to the feedback is required, so a call needs at least 13 p-fields.
        if (n <= kFeedback)
            return die(nullptr,
                       "Usage: %s(start, inskip, indur, amp, inamp, ringdur, fftlen, windowlen, "
                       "windowtype, overlap, eqtable, delaytimetable, feedbacktable, eqminfreq, "
                       "eqmaxfreq, delayminfreq, delaymaxfreq, binmaptable, wetpct, inchan, pan)",
                       "SPECTACLE2"),
                   false;
        f = {.fft = saturate(p[kFFT]),
             .window = saturate(p[kWindow]),
             .windowField = kWindowTable,
             .overlap = saturate(p[kOverlap]),
             .channel = saturate(fieldOr(p, kChannel, 0)),
             .inputAmpField = kInputAmp,
             .wet = 1,
             .dry = 0};
        return true;
    }

    bool subinit(double* p, int) override
    {
        _eq.take(*this, p, kEQ);
        _delay.take(*this, p, kDelay);
        _feedback.take(*this, p, kFeedback);
        // Delay and feedback are looked up through the same map, so an entry has to suit both
        // tables. A constant has no size and goes with any table.
        if (!require(_delay.table.empty() || _feedback.table.empty() ||
                         _delay.size() == _feedback.size(),
                     "Delay time and feedback tables must be the same size."))
            return false;
        // Two tables have equal sizes by now, so the choice matters only if one is a constant; 0
        // means that both are.
        const int delaySize = _feedback.size() ? _feedback.size() : _delay.size();
        if (const std::span<const double> map = getPFieldTable(kBinMap); !map.empty()) {
            const int size = static_cast<int>(map.size());
            // One map serves all the tables, so each table present must match it; a 512-entry EQ
            // and 256-entry delays cannot share one.
            if (!require((_eq.table.empty() || size == _eq.size()) &&
                             (delaySize == 0 || size == delaySize),
                         "The bin-mapping table (p17) must be the same size as the EQ and delay "
                         "tables (p10-12)."))
                return false;
            vornic_warn(name(), "Use of the bin-mapping table ignores the freq. ranges set in "
                                "p13-16.");
            useBinMap(map);
        }
        // The delay map has to be set up before the loop below, which looks up each bin's time
        // through it.
        _groups.tableSize = delaySize;
        setFrequencyRange(_groups, static_cast<float>(p[kDelayMin]),
                          static_cast<float>(p[kDelayMax]), "delay");
        _eqGroups = makeGroups(_eq.size());

        double longest = 0;
        for (int k = 0; k < bins(); ++k) {
            const double t = _delay.at(_groups.map, k);
            // This checks the times that the bins read at the start, not unused table entries. A
            // NaN fails both comparisons and is refused.
            if (!require(t >= 0 && t <= kMaxDelaySeconds,
                         "Delay times must be between 0 and %g seconds.", kMaxDelaySeconds))
                return false;
            longest = std::max(longest, t);
        }
        // The ring-down lasts at least one longest delay, so input from the very end is still
        // heard once: 1 s asked for with a 3 s delay becomes 3 s. Further repeats need a longer
        // p-field.
        _ringDown = std::max(static_cast<float>(p[kRingDown]), static_cast<float>(longest));
        return makeDelays(longestReachable(longest));
    }

    /// A delay table may come to be read elsewhere when its range moves, and a constant that is
    /// not fixed may go anywhere up to the limit.
    double longestReachable(double longest) const
    {
        // The whole table counts, including entries that no bin reads yet, and these have not been
        // checked, hence the clamp. A NaN passes through clamp, but max then keeps longest, its
        // first argument.
        for (const double t : _delay.table)
            longest = std::max(longest, std::clamp(t, 0.0, double(kMaxDelaySeconds)));
        // Only a ConstPField counts as fixed; any other kind of field reserves the full limit.
        if (_delay.table.empty() && !dynamic_cast<const ConstPField*>(getPField(kDelay)))
            longest = kMaxDelaySeconds;
        return longest;
    }

    void subupdate() override
    {
        const auto p =
            read<kAmp, kEQ, kDelay, kFeedback, kEQMin, kEQMax, kDelayMin, kDelayMax, kWet, kPan>();
        _amp = static_cast<float>(p[kAmp]);
        setFrequencyRange(_eqGroups, static_cast<float>(p[kEQMin]), static_cast<float>(p[kEQMax]),
                          "EQ");
        setFrequencyRange(_groups, static_cast<float>(p[kDelayMin]),
                          static_cast<float>(p[kDelayMax]), "delay");
        // A value outside 0 to 1 is clamped, so 1.5 plays as 1, and dry is always the remainder.
        // If the field is left out, the mix stays as it was.
        if (given(kWet) && p[kWet] != _wet) {
            _wet = std::clamp(static_cast<float>(p[kWet]), 0.0f, 1.0f);
            _dry = 1 - _wet;
        }
        if (given(kPan))
            _pan = static_cast<float>(p[kPan]);
        _eq.follow(p[kEQ]);
        _delay.follow(p[kDelay]);
        _feedback.follow(p[kFeedback]);
    }

    void modifySpectrum(bool haveInput) override
    {
        const std::span<float> bin = spectrum();
        for (int k = 0; k < bins(); ++k) {
            float& magnitude = bin[2 * k];
            float& phase = bin[2 * k + 1];
            const float m = haveInput ? gainOf(_eq.at(_eqGroups.map, k)) * magnitude : 0;
            // A delay that is not a number is none.
            const double given = _delay.at(_groups.map, k);
            // Table entries and moving constants can leave the range checked in subinit, so the
            // time is held within the limit on every hop.
            const double t =
                std::isnan(given) ? 0 : std::clamp(given, 0.0, double(kMaxDelaySeconds));
            // Such a bin skips its delay line, so it sounds at once and its feedback does nothing.
            if (t == 0) {
                magnitude = m;
                continue;
            }
            const double feedback = _feedback.at(_groups.map, k);
            // The hops are worked out afresh each time because t may have moved. The read comes
            // before the put, as the feedback uses what was read: with m = 1, feedback 0.5 and
            // older 0.4, the line takes 1.2 and the bin sounds at 0.4. The gain is already in m,
            // so a later change of EQ leaves stored echoes alone.
            const auto [older, olderPhase] = _delays.get(k, hopsFor(t));
            _delays.put(k, static_cast<float>(m + feedback * older),
                        haveInput ? phase : olderPhase);
            magnitude = older;
            phase = olderPhase;
        }
    }

    Control _eq, _delay, _feedback;
    // The equaliser needs groups of its own because its range and table size may differ from those
    // of the delay and feedback, which share _groups.
    BinGroups _eqGroups;
};

}  // namespace

VORNIC_INSTRUMENT(SPECTEQ2)
VORNIC_INSTRUMENT(SPECTACLE2)

}  // namespace vornic
