// Instruments in which one oscillator shapes another: ring, amplitude and frequency modulation.
#include "dsp/oclass/Ooscili.h"
#include "fields/PField.h"
#include "instruments/common/Processor.h"

namespace vornic {
namespace {

/// Multiplies one input channel by an oscillator (ring modulation). The modulator's frequency is
/// p4 in Hz, or the curve in numbered table 3 while p4 is 0.
class AM final : public Processor {
    // The position is the p-field number, so kModulatorHz is the p4 that the message in init()
    // names.
    enum Field { kStart, kInskip, kDuration, kAmp, kModulatorHz, kInputChannel, kPan, kWavetable };
    static constexpr int kWavetableSlot = 2, kFrequencySlot = 3;

    int init(double* p, int) override
    {
        if (!setInput(p[kInskip]) || !selectChannel(p[kInputChannel]) ||
            !setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo())
            return kRefused;
        _amp.init(*this, p[kDuration]);
        const auto wavetable = wavetableOrSine(
            kWavetable, kWavetableSlot, "No modulator wavetable specified, so using sine wave.");
        if (!requirePlayableTable(wavetable))
            return kRefused;
        _modulator = Ooscili(SR, p[kModulatorHz], wavetable);
        // The choice between field and curve is made once, from the value of p4 at the start. A p4
        // that reaches 0 later in the note does not bring in table 3.
        if (p[kModulatorHz] == 0) {
            _frequencyCurve = SpreadCurve(kFrequencySlot, SR, p[kDuration]);
            if (!require(bool(_frequencyCurve), "If p4 is zero, old-style gen table 3 must "
                                                "contain modulator frequency curve."))
                return kRefused;
        }
        return nSamps();
    }

    void doupdate()
    {
        const auto p = read<kAmp, kModulatorHz, kPan>();
        _amp.update(p[kAmp], currentFrame());
        // Once the curve is loaded it sets the frequency for the whole note, whatever p4 does.
        _modulator.setfreq(_frequencyCurve ? _frequencyCurve.at(currentFrame())
                                           : static_cast<float>(p[kModulatorHz]));
        _pan = p[kPan];
    }

    int run() override
    {
        return processSpans([&] { doupdate(); },
                            [&](std::span<float> mono) {
                                // Scratch space for one span. It relies on spans of no more than
                                // kMaxSpan frames, since first() may not ask for more than the
                                // array holds.
                                std::array<float, kMaxSpan> modulator;
                                _modulator.fill(std::span(modulator).first(mono.size()));
                                // The span arrives holding the input channel and is overwritten
                                // with the product.
                                for (size_t i = 0; i < mono.size(); ++i)
                                    mono[i] = modulator[i] * mono[i];
                                // The amplitude goes in as one gain for the span, after the
                                // product is formed.
                                addPanned(mono, _amp.value(), _pan);
                            });
    }

    Amplitude _amp;
    SpreadCurve _frequencyCurve;
    Ooscili _modulator;
    float _pan = 0;
};

/// A carrier whose amplitude a second oscillator modulates, by a depth from 0 (none) to 1 (the
/// plain product). Frequencies are in Hz.
class AMINST final : public Generator {
    enum Field {
        kStart,
        kDuration,
        kAmp,
        kCarrierHz,
        kModulatorHz,
        kPan,
        kDepth,
        kCarrierTable,
        kModulatorTable
    };
    // Slot 2 holds the depth curve here, not a waveform as in AM and FMINST.
    static constexpr int kDepthSlot = 2, kCarrierSlot = 3, kModulatorSlot = 4;

    int init(double* p, int n) override
    {
        if (!setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo())
            return kRefused;
        _amp.init(*this, p[kDuration]);
        // Settled once for the note: a score that reaches p6 uses the field, and table 2 is then
        // not looked at.
        _depthFromField = n > kDepth;
        if (!_depthFromField) {
            _depthCurve = SpreadCurve(kDepthSlot, SR, p[kDuration]);
            // Only advice, because doupdate() falls back to a depth of 1 when the curve is empty.
            if (!_depthCurve)
                vornic_advise(name(), "no modulator amp (p6) present, defaulting to 1.0");
        }
        const auto carrier = wavetableOrSine(kCarrierTable, kCarrierSlot,
                                             "No carrier wavetable specified, so using sine wave.");
        const auto modulator =
            wavetableOrSine(kModulatorTable, kModulatorSlot,
                            "No modulator wavetable specified, so using sine wave.");
        // Both tables must pass before either oscillator is built on them.
        if (!requirePlayableTable(carrier) || !requirePlayableTable(modulator))
            return kRefused;
        _carrier = Ooscili(SR, p[kCarrierHz], carrier);
        _modulator = Ooscili(SR, p[kModulatorHz], modulator);
        return nSamps();
    }

    void doupdate()
    {
        const auto p = readThrough<kDepth>();
        _amp.update(p[kAmp], currentFrame());
        _carrier.setfreq(p[kCarrierHz]);
        _modulator.setfreq(p[kModulatorHz]);
        _pan = p[kPan];
        // The second argument is the value used when there is no curve, which keeps the promise
        // made in the message from init().
        _depth = _depthFromField ? p[kDepth] : _depthCurve.at(currentFrame(), 1);
    }

    void render(std::span<float> mono)
    {
        std::array<float, kMaxSpan> modulator;
        // Both oscillators advance by the same number of frames in each span, which keeps their
        // phases in step.
        _carrier.fill(mono);
        _modulator.fill(std::span(modulator).first(mono.size()));
        // Mixes the product, weighted by the depth, with the dry carrier, weighted by the rest.
        // With a carrier sample of 0.8, a modulator sample of -1 and a depth of 0.25, this is -0.2
        // + 0.6 = 0.4; at depth 1 it would be -0.8.
        for (size_t i = 0; i < mono.size(); ++i)
            mono[i] = modulator[i] * mono[i] * _depth + (1 - _depth) * mono[i];
        addPanned(mono, _amp.value(), _pan);
    }

    int run() override
    {
        return renderSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    Amplitude _amp;
    SpreadCurve _depthCurve;
    Ooscili _carrier, _modulator;
    float _depth = 1, _pan = 0;
    bool _depthFromField = false;
};

/// Two-oscillator frequency modulation. The index moves between p5 and p6 as the guide (p9, else
/// numbered table 3) moves from 0 to 1.
class FMINST final : public Generator {
    enum Field {
        kStart,
        kDuration,
        kAmp,
        kCarrierPitch,
        kModulatorPitch,
        kIndexAtZero,
        kIndexAtOne,
        kPan,
        kWavetable,
        kGuide
    };
    // One wavetable serves both the carrier and the modulator.
    static constexpr int kWavetableSlot = 2, kGuideSlot = 3;

    int init(double* p, int n) override
    {
        if (!setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo())
            return kRefused;
        // The pitches are converted first because the oscillators below start from their values in
        // Hz.
        _carrierPitch = Pitch(p[kCarrierPitch]);
        _modulatorPitch = Pitch(p[kModulatorPitch]);
        const auto wavetable = tableFrom(kWavetable, kWavetableSlot);
        if (!require(!wavetable.empty(), kFieldOrSlot, "wavetable", kWavetable, kWavetableSlot) ||
            !requirePlayableTable(wavetable))
            return kRefused;
        _carrier = Ooscili(SR, _carrierPitch.hz(), wavetable);
        _modulator = Ooscili(SR, _modulatorPitch.hz(), wavetable);
        _guideFromField = n > kGuide;
        // The guide must come from somewhere, so unlike the depth in AMINST it has no default:
        // without p9 or table 3 the note is refused.
        if (!_guideFromField) {
            _guideCurve = SpreadCurve(kGuideSlot, SR, p[kDuration]);
            if (!require(bool(_guideCurve), kFieldOrSlot, "index guide", kGuide, kGuideSlot))
                return kRefused;
        }
        _amp.initamp(*this, dur(), p, kAmp);
        watchFields();
        planPanned(_amp, {kModulatorPitch}, kPan);
        // On the fast path doupdate() returns before it reads any p-field, so the values it needs
        // are stored here once and hold for the whole note.
        if (_amp.isFast()) {
            // The indices keep the order given: p5 above p6 makes the index fall as the guide
            // rises.
            _minIndex = p[kIndexAtZero];
            _indexRange = p[kIndexAtOne] - p[kIndexAtZero];
            _pan = p[kPan];
            _startGuide = p[kGuide];
        }
        return nSamps();
    }

    void doupdate()
    {
        const int frame = currentFrame();
        if (_amp.updateFast(frame)) {
            // The curve is loaded only when p9 is absent, so a guide given as a field falls
            // through to the stored value.
            const double guide = _guideCurve ? _guideCurve.at(frame) : _startGuide;
            // The index times the modulator frequency gives the deviation in Hz. With p5 at 2, p6
            // at 6, a guide of 0.25 and a modulator at 200 Hz, the index is 0.25 * 4 + 2 = 3 and
            // the deviation 600 Hz.
            _deviation = (guide * _indexRange + _minIndex) * _modulatorPitch.hz();
            return;
        }
        const auto& p = _fields.read(*this);
        _amp.update(p[kAmp], frame);
        // The result can be ignored because run() passes the carrier frequency to fillModulated()
        // for each span. The modulator is filled from its own stored frequency, so it needs
        // setfreq() on a change.
        _carrierPitch.changesTo(p[kCarrierPitch]);
        if (_modulatorPitch.changesTo(p[kModulatorPitch]))
            _modulator.setfreq(_modulatorPitch.hz());
        const auto [low, high] = std::minmax(p[kIndexAtZero], p[kIndexAtOne]);
        const double guide = _guideFromField ? p[kGuide] : _guideCurve.at(frame);
        // Worked out after the modulator pitch is updated, so that a new pitch changes the
        // deviation at the same control point.
        _deviation = ((high - low) * guide + low) * _modulatorPitch.hz();
        _pan = p[kPan];
    }

    /// The p-fields that control points read. The wavetable plays no part after init(), and a
    /// table keeps no state, so one there need not be read again; any other field is, in its turn.
    void watchFields()
    {
        // A null here counts as not being a table, so the field is then watched like the others.
        const PField* const wavetable = getPField(kWavetable);
        const bool tableOnly = wavetable && wavetable->shape() == PField::Shape::kTable;
        // Goes upwards from p0, so the fields are registered in score order.
        for (int field = kStart; field <= kGuide; ++field)
            if (field != kWavetable || !tableOnly)
                _fields.watch(*this, {field});
    }

    int run() override
    {
        // The callbacks depend on each other in the order given: control values first, then the
        // modulator wave, then the carrier that it bends.
        return playPanned(
            _amp, _pan, [&] { doupdate(); }, [&](std::span<float> wave) { _modulator.fill(wave); },
            [&](std::span<float> wave) {
                // The span comes in holding the modulator's samples and leaves holding the
                // carrier's output, so no second buffer is needed here.
                _carrier.fillModulated(wave, _carrierPitch.hz(), _deviation);
            });
    }

    Amplitude _amp;
    Pitch _carrierPitch, _modulatorPitch;
    SpreadCurve _guideCurve;
    Ooscili _carrier, _modulator;
    // Used on the fast path only; the other path takes the indices and guide from the latest
    // readings.
    double _minIndex = 0, _indexRange = 0, _startGuide = 0;
    float _deviation = 0, _pan = 0;
    // Sized by the last field, so one added after kGuide needs a larger size here and a wider loop
    // in watchFields().
    Readings<kGuide + 1> _fields;
    bool _guideFromField = false;
};

}  // namespace

VORNIC_INSTRUMENT(AM)
VORNIC_INSTRUMENT(AMINST)
VORNIC_INSTRUMENT(FMINST)

}  // namespace vornic
