/*
 * Plays a wavetable carrier with optional frequency modulation, filtering and level matching.
 * init() checks the score's fields and tables, sets up the stages that the depth and filter types
 * ask for, and refuses the note when a needed source is absent. While the note plays, doupdate()
 * turns fields and curves into the current amplitude, frequencies, depth, cutoff and pan, and
 * leaves them in members. render() then takes each sample through modulator, carrier, filter and
 * balancer, in that order.
 */
#include "dsp/objlib/Balance.h"
#include "dsp/objlib/Oscil.h"
#include "instruments/common/ButterCascade.h"
#include "instruments/common/Generator.h"
#include "instruments/common/readers.h"

#include <optional>

namespace vornic {
namespace {

/// A carrier with an optional modulator, a glissando curve in octaves (numbered table 3), a chain
/// of Butterworth stages and an optional balancer that brings the filtered signal back to the
/// carrier's level. Numbered tables 5 to 8, where they exist, take the place of the modulator
/// frequency, the depth, the cutoff and the pan for the whole note. With a filter the note rings on
/// for a tenth of a second, and the carrier sounds all through it.
class WIGGLE final : public Generator {
    // The position in this list is the p-field number, from kStart at p0 to kPan at p13. A field
    // put in the middle would shift the later ones and break existing scores.
    enum Field {
        kStart,
        kDuration,
        kAmp,
        kPitch,
        kDepthType,
        kFilterType,
        kSteepness,
        kBalance,
        kCarrierTable,
        kModulatorTable,
        kModulatorHz,
        kDepth,
        kCutoff,
        kPan
    };
    // Scores give both types as 0, 1 or 2 and typeFrom() casts that number directly, so the order
    // is fixed. kNone must stay at zero, since Type{} stands for it too.
    enum class Depth { kNone, kPercent, kIndex };
    enum class Filter { kNone, kLowPass, kHighPass };
    static constexpr int kCarrierSlot = 2, kGlissandoSlot = 3, kModulatorSlot = 4;
    static constexpr int kModulatorHzSlot = 5, kDepthSlot = 6, kCutoffSlot = 7, kPanSlot = 8;
    static constexpr int kMaxStages = 50;
    static constexpr double kRingDown = 0.1;
    // Takes its arguments in the order name, p-field number, table slot.
    static constexpr const char* kMissing =
        "Either use the %s pfield (p%d), or make an old-style gen function in slot %d.";

    using OneShot = std::optional<TableL>;
    using SteppedOneShot = std::optional<TableN>;

    /// Scores rely on a bad type being reported and then played as none.
    template <class Type>
    Type typeFrom(const double* p, int field, const char* what) const
    {
        if (!given(field))
            return Type{};
        // A 2 passes as the last enumerator, while a 3 is reported and comes back as kNone.
        const int type = saturate(p[field]);
        if (type >= 0 && type <= 2)
            return static_cast<Type>(type);
        require(false, "Invalid %s type %d\n.", what, type);
        return Type{};
    }

    int init(double* p, int n) override
    {
        _depthType = typeFrom<Depth>(p, kDepthType, "depth");
        _filterType = typeFrom<Filter>(p, kFilterType, "filter");
        int stages = 1;
        if (_filterType != Filter::kNone) {
            stages = given(kSteepness) ? saturate(p[kSteepness]) : 1;
            // Checked here because the count goes straight to the cascade's constructor below.
            if (!require(stages >= 1 && stages <= kMaxStages,
                         "Steepness (p6) must be an integer between 1 and %d.", kMaxStages))
                return kRefused;
            // Looked at only under a filter, so without one this p-field has no effect.
            if (given(kBalance) && p[kBalance] != 0) {
                _balancer.emplace(SR);
                _balancer->setWindowSize(10);
            }
        }
        const double seconds = p[kDuration];
        // A filtered note of 2 seconds is set up for 2.1, but the curves below are still made for
        // the plain 2 seconds.
        if (!setOutput(p[kStart], _filterType == Filter::kNone ? seconds : seconds + kRingDown) ||
            !requireMonoOrStereo("Output must be mono or stereo."))
            return kRefused;
        if (_filterType != Filter::kNone)
            _filter = ButterCascade(SR, stages,
                                    _filterType == Filter::kLowPass ? ButterType::kLowPass
                                                                    : ButterType::kHighPass);

        _ampCurve = oneShotTable(kEnvelopeSlot, SR, seconds);
        const auto carrier = tableFrom(kCarrierTable, kCarrierSlot);
        if (!require(!carrier.empty(), kMissing, "carrier wavetable", kCarrierTable, kCarrierSlot))
            return kRefused;
        // The frequency can be 0 here because render() passes the current one with every tick. The
        // same goes for the modulator.
        _carrier = OscilL(SR, 0, carrier);
        _glissando = oneShotTable<TableN>(kGlissandoSlot, SR, seconds);

        if (_depthType != Depth::kNone) {
            const auto modulator = tableFrom(kModulatorTable, kModulatorSlot);
            if (!require(!modulator.empty(), kMissing, "modulator wavetable", kModulatorTable,
                         kModulatorSlot))
                return kRefused;
            _modulator = OscilL(SR, 0, modulator);
            _modulatorHzCurve = oneShotTable(kModulatorHzSlot, SR, seconds);
            _depthCurve = oneShotTable(kDepthSlot, SR, seconds);
            // n > kModulatorHz means that the score reaches p10. Either that field or the curve is
            // enough, and the depth follows the same rule.
            if (!require(_modulatorHzCurve || n > kModulatorHz, kMissing, "modulator frequency",
                         kModulatorHz, kModulatorHzSlot) ||
                !require(_depthCurve || n > kDepth, kMissing, "modulator depth", kDepth,
                         kDepthSlot))
                return kRefused;
        }
        if (_filterType != Filter::kNone) {
            _cutoffCurve = oneShotTable(kCutoffSlot, SR, seconds);
            if (!require(_cutoffCurve || n > kCutoff, kMissing, "filter cutoff frequency", kCutoff,
                         kCutoffSlot))
                return kRefused;
        }
        // A mono note needs no pan source, so its score may leave out both p13 and table 8.
        if (outputChannels() == 2) {
            _panCurve = oneShotTable<TableN>(kPanSlot, SR, seconds);
            if (!require(_panCurve || n > kPan, kMissing, "pan", kPan, kPanSlot))
                return kRefused;
        }
        return nSamps();
    }

    static float from(auto& curve, long frame, double field)
    {
        return static_cast<float>(curve ? curve->tick(frame) : field);
    }

    void doupdate()
    {
        const auto p = read<kAmp, kPitch, kCarrierTable, kModulatorTable, kModulatorHz, kDepth,
                            kCutoff, kPan>();
        const int frame = currentFrame();
        _amp = static_cast<float>(p[kAmp]);
        if (_ampCurve)
            _amp = static_cast<float>(_amp * _ampCurve->tick(frame));
        // The pitch is converted only when it changes, and _baseHz holds the result in between.
        if (_pitch.changesTo(p[kPitch]))
            _baseHz = static_cast<float>(pitchToHz(_pitch));
        // Adding 10 octaves and dividing by the frequency at octave 10 leaves a plain ratio of 2
        // to the curve's value. With a base of 220 Hz, a curve value of 1 gives 440 Hz and -1
        // gives 110 Hz.
        _carrierHz =
            _glissando
                ? static_cast<float>(_baseHz * cpsoct(_glissando->tick(frame) + 10) / _reference)
                : _baseHz;
        if (_depthType != Depth::kNone) {
            _modulatorHz = from(_modulatorHzCurve, frame, p[kModulatorHz]);
            // A negative value, from field or curve, is a ratio to the carrier: -2 with a carrier
            // at 300 Hz gives 600 Hz. The carrier frequency must therefore be worked out first,
            // glissando included.
            if (_modulatorHz < 0)
                _modulatorHz = -_modulatorHz * _carrierHz;
            _depth = from(_depthCurve, frame, p[kDepth]);
            if (_depthType == Depth::kPercent)
                _depth = static_cast<float>(_depth * 0.01);
        }
        if (_filterType != Filter::kNone) {
            // The filter is redesigned only when the cutoff differs from the last one used. Zero
            // and negative values become 1 Hz, and the top is half the sampling rate: at 44100, a
            // cutoff of 30000 becomes 22050.
            if (float cutoff = from(_cutoffCurve, frame, p[kCutoff]); cutoff != _lastCutoff) {
                cutoff = std::min(cutoff <= 0 ? 1 : cutoff, _nyquist);
                _filter.design(cutoff);
                _lastCutoff = cutoff;
            }
        }
        _pan = from(_panCurve, frame, p[kPan]);
    }

    void render(std::span<float> mono)
    {
        // Peak deviation in Hz. A percent depth of 25 has become 0.25, so a 440 Hz carrier swings
        // by 110 Hz; an index of 3 with a 200 Hz modulator gives 600 Hz.
        const float deviation =
            _depth * (_depthType == Depth::kPercent ? _carrierHz : _modulatorHz);
        for (float& x : mono) {
            // Without modulation _depth stays at 0 and the modulator is not ticked, so its phase
            // also stands still while a depth curve is at 0.
            const double m = _depth != 0 ? _modulator.tick(_modulatorHz, deviation) : 0;
            const auto c = static_cast<float>(_carrier.tick(_carrierHz + m, _amp));
            x = _filterType == Filter::kNone ? c : _filter.tick(c);
            // The unfiltered carrier c, already scaled by _amp, is the level to match. That is why
            // addPanned() gets a gain of 1.
            if (_balancer)
                x = static_cast<float>(_balancer->tick(x, c));
        }
        addPanned(mono, 1, _pan);
    }

    int run() override
    {
        return renderSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    Depth _depthType = Depth::kNone;
    Filter _filterType = Filter::kNone;
    OscilL _carrier{1}, _modulator{1};
    ButterCascade _filter;
    std::optional<Balance> _balancer;
    OneShot _ampCurve, _modulatorHzCurve, _depthCurve, _cutoffCurve;
    SteppedOneShot _glissando, _panCurve;
    Watched<> _pitch;
    float _amp = 0, _baseHz = 0, _carrierHz = 0, _modulatorHz = 0, _depth = 0, _pan = 0;
    const float _nyquist = SR * 0.5f;
    // Lower than any finite cutoff in normal use, so that the first control point designs the
    // filter.
    float _lastCutoff = std::numeric_limits<float>::lowest();
    const float _reference = static_cast<float>(cpsoct(10.0));
};

}  // namespace

VORNIC_INSTRUMENT(WIGGLE)

}  // namespace vornic
