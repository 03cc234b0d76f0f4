// Instruments that follow the loudness of a modulator, input channel 1, and apply it to a carrier,
// input channel 0.
#include "dsp/objlib/Balance.h"
#include "dsp/objlib/Envelope.h"
#include "dsp/objlib/QXOnePole.h"
#include "instruments/common/ButterCascade.h"
#include "instruments/common/Processor.h"
#include "instruments/common/readers.h"

namespace vornic {
namespace {

/// What the followers share: the checks, the detection and smoothing of the modulator's envelope,
/// and the loop. `Effect` adds preInit(p) and postInit(p), which check and read its own p-fields
/// before and after the common set-up, updateParams(p) at each control point, and
/// process(carrier, envelope) for each frame.
template <class Effect>
class Follower : public Processor {
protected:
    // Effects number their own fields from kSmoothness + 1, so a field added here shifts theirs.
    enum Field { kStart, kInskip, kDuration, kCarrierAmp, kModulatorAmp, kWindow, kSmoothness };

    /// Spreads a numbered table over the note, or says what to do without it.
    bool spread(std::optional<TableL>& table, int slot, const char* missing)
    {
        return requireOneShotTable(table, name(), slot, SR, _p[kDuration], missing);
    }

    double field(int index) const { return _p[static_cast<size_t>(index)]; }

    float _pan = 0.5f;

private:
    // Valid because an effect derives from Follower of itself. The calls are bound at compile
    // time, which matters for process(), called for every frame; the effects declare Follower a
    // friend because their hooks are private.
    Effect& effect() { return static_cast<Effect&>(*this); }

    int init(double* p, int n) override
    {
        // The fields are kept here for the length of the note, padded with zeros up to the last
        // shared one so that field() can read them. This comes first because spread(), which
        // postInit() may call, takes the duration from the copy.
        _p.assign(p, p + n);
        if (_p.size() <= kSmoothness)
            _p.resize(kSmoothness + 1);
        const int window = saturate(p[kWindow]);
        if (window < 1)
            return refuse("Window length must be at least 1 sample.");
        if (!(p[kSmoothness] >= 0 && p[kSmoothness] <= 1))
            return refuse("Smoothness must be between 0 and 1.");
        if (!effect().preInit(p) || !setOutput(p[kStart], p[kDuration]) ||
            !requireMonoOrStereo("Output must be either mono or stereo.") || !setInput(p[kInskip]))
            return kRefused;
        if (inputChannels() != 2)
            return refuse("Must use 2 input channels: 'left' for carrier; 'right' for modulator.");
        if (!requireOneShotTable(_envelope, name(), kEnvelopeSlot, SR, p[kDuration]))
            return kRefused;
        // The detector is ready before postInit(), whose failure still refuses the note.
        _detector.setWindowSize(window);
        return effect().postInit(p) ? nSamps() : kRefused;
    }

    void doupdate()
    {
        // Refreshes the copy before anything below reads it, including the effect's
        // updateParams().
        update(_p.data(), static_cast<int>(_p.size()));
        _carrierGain = static_cast<float>(field(kCarrierAmp));
        if (_envelope)
            _carrierGain = static_cast<float>(_envelope->tick(currentFrame(), _carrierGain));
        if (_modulatorAmp.changesTo(field(kModulatorAmp)))
            _modulatorGain = _modulatorAmp * 3.0517578125e-05f;
        if (_smoothness.changesTo(field(kSmoothness))) {
            _smoothness = Watched<>(confine(static_cast<float>(_smoothness), 0.0f, 1.0f));
            // The logarithm spreads the useful range of the pole: 0 gives 0, 0.5 gives about 0.85
            // and 1 would give 1. The cap keeps the pole below 1, where the smoother would no
            // longer settle on its input.
            _smoother.setPole(std::min(0.5 * std::log10(1 + 99 * _smoothness), 0.9999));
        }
        effect().updateParams(_p.data());
    }

    void render(std::span<float> carrier, std::span<float> modulator)
    {
        copyInput(0, carrier);
        copyInput(1, modulator);
        // The envelope is followed frame by frame, not once a span, so process() sees each change
        // at its own frame.
        for (size_t i = 0; i < carrier.size(); ++i) {
            const float level =
                static_cast<float>(_smoother.tick(_detector.tick(modulator[i] * _modulatorGain)));
            carrier[i] = effect().process(carrier[i] * _carrierGain, level);
        }
        addPanned(carrier, 1, _pan);
    }

    int run() override
    {
        // Left unfilled, as render() copies the input into it before reading. A span must not be
        // longer than kMaxSpan, or first() would go beyond the array.
        std::array<float, kMaxSpan> modulator;
        fetchInput();
        return renderSpans([&] { doupdate(); },
                           [&](std::span<float> carrier) {
                               render(carrier, std::span(modulator).first(carrier.size()));
                           });
    }

    std::vector<double> _p;
    std::optional<TableL> _envelope;
    RMS _detector{SR};
    QXOnePole _smoother{SR};
    Watched<> _modulatorAmp, _smoothness;
    float _carrierGain = 0, _modulatorGain = 0;
};

/// Scales the carrier by the modulator's envelope.
class FOLLOWER final : public Follower<FOLLOWER> {
    friend Follower;
    enum { kPan = kSmoothness + 1 };

    bool preInit(const double*) { return true; }
    bool postInit(const double*) { return true; }
    void updateParams(const double* p) { _pan = static_cast<float>(fieldOr(p, kPan, 0.5)); }
    float process(float carrier, float envelope) const { return carrier * envelope; }
};

/// Moves the cutoff or centre of a Butterworth cascade on the carrier with the modulator's
/// envelope, from a lowest frequency at silence to a highest at full scale.
class FOLLOWBUTTER final : public Follower<FOLLOWBUTTER> {
    friend Follower;
    enum { kType = kSmoothness + 1, kLowest, kHighest, kSteepness, kPan, kBandwidth };
    static constexpr int kBandwidthSlot = 2;

    bool bandType() const
    {
        return _filter.type() == ButterType::kBandPass || _filter.type() == ButterType::kBandReject;
    }

    bool preInit(const double* p)
    {
        // Set before the checks that use it, and kept for the limits in updateParams() and
        // process().
        _nyquist = SR / 2;
        const double steepness = fieldOr(p, kSteepness, 1);
        return require(p[kLowest] >= 1 && p[kHighest] >= p[kLowest],
                       "The minimum cf (p8) must be greater than 1 but not greater than the "
                       "maximum cf.") &&
               require(p[kHighest] <= _nyquist,
                       "The maximum cf (p9) must be less than the Nyquist frequency.") &&
               require(steepness >= 1 && steepness < ButterCascade::kMaxSections + 1,
                       "Steepness (p10) must be an integer between 1 and %d.",
                       ButterCascade::kMaxSections);
    }

    bool postInit(const double* p)
    {
        const std::optional<ButterType> type = parseButterType(p[kType], &_typeIsString);
        if (!type)
            return require(false, R"(Filter type must be "lowpass", "highpass", "bandpass", or )"
                                  R"("bandreject".)");
        _filter = ButterCascade(SR, static_cast<int>(fieldOr(p, kSteepness, 1)), *type);
        // A lowpass or highpass needs no bandwidth, so a missing field and table matter for the
        // band types alone.
        return !bandType() || given(kBandwidth) ||
               spread(_bandwidthTable, kBandwidthSlot,
                      "Either use the filter bandwidth pfield (p12) or make an old-style gen "
                      "function in slot 2.");
    }

    void updateParams(const double* p)
    {
        // A type given as a string stays for the whole note; a number may change it.
        if (!_typeIsString) {
            const ButterType type = butterTypeDuring(p[kType]);
            if (type != _filter.type()) {
                _filter.setType(type);
                // Forgetting the centre makes process() design the filter again at the next frame,
                // even if the frequency has not moved.
                _centre = {};
            }
        }
        _lowest = confine(static_cast<float>(p[kLowest]), 1.0f, _nyquist);
        // If the highest frequency falls below the lowest, the range is 0 and the filter stays at
        // the lowest.
        _range =
            std::max(confine(static_cast<float>(p[kHighest]), 1.0f, _nyquist), _lowest) - _lowest;
        _pan = static_cast<float>(fieldOr(p, kPan, 0.5));
        if (bandType()) {
            // A numeric type that becomes a band type may find no table: the bandwidth is 0.
            const double bandwidth = given(kBandwidth) ? p[kBandwidth]
                                     : _bandwidthTable ? _bandwidthTable->tick(currentFrame())
                                                       : 0;
            if (_bandwidth.changesTo(bandwidth))
                _centre = {};
        }
    }

    float process(float carrier, float envelope)
    {
        // From 200 to 2200 Hz an envelope of 0.5 gives 1200 Hz. The envelope can exceed 1 with a
        // large modulator amplitude, hence the limit.
        const float centre = confine(envelope * _range + _lowest, 1.0f, _nyquist);
        // A steady envelope saves the cost of a new design at each frame.
        if (_centre.changesTo(centre)) {
            const float bandwidth = _bandwidth;
            // A negative bandwidth is a fraction of the centre: -0.5 at 1200 Hz is 600 Hz. Below
            // -1 it counts as -1, so it is at most the centre itself.
            _filter.design(centre,
                           bandwidth < 0 ? -centre * std::max(bandwidth, -1.0f) : bandwidth);
        }
        return _filter.tick(carrier);
    }

    ButterCascade _filter;
    std::optional<TableL> _bandwidthTable;
    Watched<> _centre, _bandwidth{0};
    float _lowest = 1, _range = 0, _nyquist = 0;
    bool _typeIsString = false;
};

/// A noise gate on the carrier that opens while the modulator's envelope reaches a threshold.
class FOLLOWGATE final : public Follower<FOLLOWGATE> {
    friend Follower;
    enum { kAttack = kSmoothness + 1, kRelease, kPan, kThreshold, kRange };
    static constexpr int kThresholdSlot = 2, kRangeSlot = 3;

    bool preInit(const double*)
    {
        _period = 1 / SR;
        return true;
    }

    bool postInit(const double*)
    {
        // A table is needed just where its p-field is absent. updateParams() relies on this: it
        // uses the table without testing for it.
        return (given(kThreshold) ||
                spread(_thresholdTable, kThresholdSlot,
                       "Either use the power threshold pfield (p10) or make an old-style gen "
                       "function in slot 2.")) &&
               (given(kRange) ||
                spread(_rangeTable, kRangeSlot,
                       "Either use the range pfield (p11) or make an old-style gen function in "
                       "slot 3."));
    }

    /// The step per frame of a ramp that covers 1 in `seconds`; a step of 1 for no time.
    float rateFor(Watched<>& stored, double seconds) const
    {
        // At 44100 frames a second, 0.5 seconds gives a step of 1/22050. Negative times count as
        // 0.
        stored.changesTo(seconds > 0 ? seconds : 0);
        return stored == 0 ? 1 : _period / stored;
    }

    void updateParams(const double* p)
    {
        // New rates are stored here and handed to the envelope when the gate next opens or closes,
        // so a ramp under way keeps its speed.
        if (p[kAttack] != _attack)
            _attackRate = rateFor(_attack, p[kAttack]);
        if (p[kRelease] != _release)
            _releaseRate = rateFor(_release, p[kRelease]);
        _pan = static_cast<float>(fieldOr(p, kPan, 0.5));
        const long frame = currentFrame();
        _threshold = std::max(
            static_cast<float>(given(kThreshold) ? p[kThreshold] : _thresholdTable->tick(frame)),
            0.0f);
        const double range = std::max(given(kRange) ? p[kRange] : _rangeTable->tick(frame), 0.0);
        // The range is the gain of the closed gate. A release still moving is sent to the new
        // value, and a gate at rest takes it at once; an open gate picks it up when it closes.
        if (_range.changesTo(range) && !_open) {
            if (_gain.getState())
                _gain.setTarget(_range);
            else
                _gain.setValue(_range);
        }
    }

    float process(float carrier, float envelope)
    {
        // Acts on the crossing alone, with _open as the memory, so that a ramp is not restarted at
        // every frame. A threshold of 0 is reached even by a silent modulator.
        if (envelope >= _threshold && !_open) {
            _open = true;
            _gain.setRate(_attackRate);
            _gain.keyOn();
        } else if (envelope < _threshold && _open) {
            _open = false;
            _gain.setRate(_releaseRate);
            _gain.keyOff();
            // This must follow keyOff(), which aims at 0; the closed gate is to rest at the range
            // instead.
            _gain.setTarget(_range);
        }
        return static_cast<float>(_gain.tick() * carrier);
    }

    std::optional<TableL> _thresholdTable, _rangeTable;
    Envelope _gain{SR};
    Watched<> _attack, _release, _range;
    float _period = 0, _attackRate = 1, _releaseRate = 1, _threshold = 0;
    bool _open = false;
};

}  // namespace

VORNIC_INSTRUMENT(FOLLOWER)
VORNIC_INSTRUMENT(FOLLOWBUTTER)
VORNIC_INSTRUMENT(FOLLOWGATE)

}  // namespace vornic
