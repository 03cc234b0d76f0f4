/*
 * Sends one input channel through an equaliser section, then scales and pans it. init works out
 * the type and builds a table for each of frequency, Q and gain that the score leaves out. During
 * the note doupdate takes these values from the pfields or tables and recalculates the
 * coefficients only when one of them changes, and render applies the section sample by sample.
 */
#include "dsp/objlib/Equalizer.h"
#include "instruments/common/Processor.h"
#include "instruments/common/oldStyle.h"

#include <array>

namespace vornic {
namespace {

/// One equaliser section: a lowpass, highpass, either shelf or a peak or notch.
class EQ final : public Processor {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kType,
        kChannel,
        kPan,
        kBypass,
        kFrequency,
        kQ,
        kGain
    };
    /// The score's types, by number and in order of name.
    static constexpr std::array kTypes = {EQType::kLowPass, EQType::kHighPass, EQType::kLowShelf,
                                          EQType::kHighShelf, EQType::kPeaking};
    // Output goes on this long after the input ends, so a 2 second note lasts 2.1 seconds and the
    // section can die away.
    static constexpr double kRingDown = 0.1;

    static std::optional<EQType> typeFrom(double field)
    {
        // A number from 0 up to but not including 5 is truncated to an index, so 2.9 selects the
        // low shelf. Other values are tried as a name, whose position in the list must match the
        // order of kTypes.
        if (field >= 0 && field < static_cast<double>(kTypes.size()))
            return kTypes[static_cast<size_t>(field)];
        if (const auto index =
                matchName(field, {"lowpass", "highpass", "lowshelf", "highshelf", "peaknotch"}))
            return kTypes[static_cast<size_t>(*index)];
        return std::nullopt;
    }

    int init(double* p, int) override
    {
        if (!setInput(p[kInskip]))
            return kRefused;
        endInputAfter(static_cast<float>(p[kDuration]));
        if (!selectChannel(fieldOr(p, kChannel, 0)) ||
            !setOutput(p[kStart], p[kDuration] + kRingDown) ||
            !requireMonoOrStereo("Output must be mono or stereo."))
            return kRefused;
        const std::optional<EQType> type = given(kType) ? typeFrom(p[kType]) : std::nullopt;
        if (!type)
            return refuse(R"(Type must be "lowpass", "highpass", "lowshelf", "highshelf" or )"
                          R"("peaknotch".)");
        // A value outside the numeric range was accepted as a name. Such a type stays fixed for
        // the note, while a numeric one is followed in doupdate.
        _typeIsString = !(p[kType] >= 0 && p[kType] < static_cast<double>(kTypes.size()));
        _type = *type;

        const double seconds = p[kDuration];
        if (!requireOneShotTable(_envelope, name(), kEnvelopeSlot, SR, seconds))
            return kRefused;
        // A table is needed only when the pfield is missing, and a given pfield takes precedence
        // over it in doupdate. The same holds for Q and gain.
        if (!given(kFrequency) &&
            !requireOneShotTable(_frequencyTable, name(), 2, SR, seconds,
                                 "Either use the EQ frequency pfield (p8) or make an old-style gen "
                                 "function in slot 2."))
            return kRefused;
        if (!given(kQ) &&
            !requireOneShotTable(_qTable, name(), 3, SR, seconds,
                                 "Either use the EQ Q pfield (p9) or make an old-style gen "
                                 "function in slot 3."))
            return kRefused;
        // Lowpass and highpass make do without a gain.
        const bool needsGain = _type != EQType::kLowPass && _type != EQType::kHighPass;
        if (!given(kGain) &&
            !requireOneShotTable(
                _gainTable, name(), 4, SR, seconds,
                needsGain ? "Either use the EQ gain pfield (p10) or make an old-style gen "
                            "function in slot 4."
                          : nullptr))
            return kRefused;
        _equalizer = Equalizer(SR, _type);
        return nSamps();
    }

    // Reads a table at a frame, or gives the fallback when there is none. The envelope uses 1, so
    // the amplitude stands unchanged without one, and the gain of a lowpass or highpass becomes 0.
    static double valueOf(std::optional<TableL>& table, long frame, double otherwise = 0)
    {
        return table ? table->tick(frame) : otherwise;
    }

    void doupdate()
    {
        const auto p = read<kAmp, kType, kPan, kBypass, kFrequency, kQ, kGain>();
        const long frame = currentFrame();
        _amp = static_cast<float>(p[kAmp] * valueOf(_envelope, frame, 1));
        if (!_typeIsString) {
            // A value that matches no type during the note selects the lowpass, since the note can
            // no longer be refused at this point.
            const EQType type = typeFrom(p[kType]).value_or(EQType::kLowPass);
            if (type != _type) {
                // A new section, with no history.
                _equalizer = Equalizer(SR, _type = type);
                // The new section has no coefficients for the current settings yet. Clearing the
                // watched frequency forces the call to setCoeffs below, even when no value has
                // moved.
                _frequency = {};
            }
        }
        _pan = static_cast<float>(fieldOr(p.data(), kPan, 0.5));
        _bypass = given(kBypass) && p[kBypass] != 0;

        const double frequency = confine(
            given(kFrequency) ? p[kFrequency] : valueOf(_frequencyTable, frame), 0.0, SR / 2.0);
        double q = given(kQ) ? p[kQ] : valueOf(_qTable, frame);
        // Zero or a negative Q is replaced by a tiny positive value, so that the section always
        // gets a Q above zero.
        if (q <= 0)
            q = 1.17549435e-38;
        const double gain = given(kGain) ? p[kGain] : valueOf(_gainTable, frame);
        // The single | makes all three calls. With || the first change would end the test and
        // leave the later values unstored, and setCoeffs would then get old ones.
        const bool moved =
            _frequency.changesTo(frequency) | _q.changesTo(q) | _gain.changesTo(gain);
        if (moved)
            _equalizer.setCoeffs(_frequency, _q, _gain);
    }

    void render(std::span<float> signal)
    {
        // Bypass skips only the section; amplitude and pan still apply. The section's history
        // stands still in the meantime.
        if (!_bypass)
            for (float& x : signal)
                x = static_cast<float>(_equalizer.tick(x));
        // The amplitude is applied after the section, so the envelope shapes the ring-down as
        // well.
        addPanned(signal, _amp, _pan);
    }

    int run() override
    {
        return processSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    EQType _type = EQType::kLowPass;
    Equalizer _equalizer;
    std::optional<TableL> _envelope, _frequencyTable, _qTable, _gainTable;
    Watched<> _frequency, _q, _gain;
    float _amp = 0, _pan = 0.5f;
    bool _typeIsString = false, _bypass = false;
};

}  // namespace

VORNIC_INSTRUMENT(EQ)

}  // namespace vornic
