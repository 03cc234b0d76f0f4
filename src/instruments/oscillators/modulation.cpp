// Instruments in which one oscillator shapes another: ring, amplitude and frequency modulation.
#include "dsp/oclass/Ooscili.h"
#include "fields/PField.h"
#include "instruments/common/Processor.h"

namespace vornic {
namespace {

/// Multiplies one input channel by an oscillator (ring modulation). The modulator's frequency is
/// p4 in Hz, or the curve in numbered table 3 while p4 is 0.
class AM final : public Processor {
    enum Field { kStart, kInskip, kDuration, kAmp, kModulatorHz, kInputChannel, kPan, kWavetable };
    static constexpr int kWavetableSlot = 2, kFrequencySlot = 3;

    int init(double* p, int) override
    {
        if (!setInput(p[kInskip]) || !selectChannel(p[kInputChannel]) ||
            !setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo())
            return kRefused;
        _amp.init(*this, p[kDuration]);
        const auto wavetable = wavetableFrom(
            kWavetable, kWavetableSlot, "No modulator wavetable specified, so using sine wave.");
        if (!requireOscillatorTable(wavetable))
            return kRefused;
        _modulator = Ooscili(SR, p[kModulatorHz], wavetable);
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
        _modulator.setfreq(_frequencyCurve ? _frequencyCurve.at(currentFrame())
                                           : static_cast<float>(p[kModulatorHz]));
        _pan = p[kPan];
    }

    int run() override
    {
        return processSpans([&] { doupdate(); },
                            [&](std::span<float> mono) {
                                std::array<float, kMaxSpan> modulator;
                                _modulator.fill(std::span(modulator).first(mono.size()));
                                for (size_t i = 0; i < mono.size(); ++i)
                                    mono[i] = modulator[i] * mono[i];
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
    static constexpr int kDepthSlot = 2, kCarrierSlot = 3, kModulatorSlot = 4;

    int init(double* p, int n) override
    {
        if (!setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo())
            return kRefused;
        _amp.init(*this, p[kDuration]);
        _depthFromField = n > kDepth;
        if (!_depthFromField) {
            _depthCurve = SpreadCurve(kDepthSlot, SR, p[kDuration]);
            if (!_depthCurve)
                vornic_advise(name(), "no modulator amp (p6) present, defaulting to 1.0");
        }
        const auto carrier = wavetableFrom(kCarrierTable, kCarrierSlot,
                                           "No carrier wavetable specified, so using sine wave.");
        const auto modulator =
            wavetableFrom(kModulatorTable, kModulatorSlot,
                          "No modulator wavetable specified, so using sine wave.");
        if (!requireOscillatorTable(carrier) || !requireOscillatorTable(modulator))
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
        _depth = _depthFromField ? p[kDepth] : _depthCurve.at(currentFrame(), 1);
    }

    void render(std::span<float> mono)
    {
        std::array<float, kMaxSpan> modulator;
        _carrier.fill(mono);
        _modulator.fill(std::span(modulator).first(mono.size()));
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
    static constexpr int kWavetableSlot = 2, kGuideSlot = 3;

    int init(double* p, int n) override
    {
        if (!setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo())
            return kRefused;
        _carrierPitch = Pitch(p[kCarrierPitch]);
        _modulatorPitch = Pitch(p[kModulatorPitch]);
        const auto wavetable = tableFrom(kWavetable, kWavetableSlot);
        if (!require(!wavetable.empty(), kFieldOrSlot, "wavetable", kWavetable, kWavetableSlot) ||
            !requireOscillatorTable(wavetable))
            return kRefused;
        _carrier = Ooscili(SR, _carrierPitch.hz(), wavetable);
        _modulator = Ooscili(SR, _modulatorPitch.hz(), wavetable);
        _guideFromField = n > kGuide;
        if (!_guideFromField) {
            _guideCurve = SpreadCurve(kGuideSlot, SR, p[kDuration]);
            if (!require(bool(_guideCurve), kFieldOrSlot, "index guide", kGuide, kGuideSlot))
                return kRefused;
        }
        findMovingFields();
        _amp.initamp(*this, dur(), p, kAmp);
        // Under fast update the p-fields are not read again, and a constant reads the same.
        _steadyModulator = _amp.isFast() || isSteady(kModulatorPitch);
        _steadyPan = _amp.isFast() || isSteady(kPan);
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
            const double guide = _guideCurve ? _guideCurve.at(frame) : _startGuide;
            _deviation = (guide * _indexRange + _minIndex) * _modulatorPitch.hz();
            return;
        }
        const auto& p = readMovingFields();
        _amp.update(p[kAmp], frame);
        _carrierPitch.changesTo(p[kCarrierPitch]);
        if (_modulatorPitch.changesTo(p[kModulatorPitch]))
            _modulator.setfreq(_modulatorPitch.hz());
        const auto [low, high] = std::minmax(p[kIndexAtZero], p[kIndexAtOne]);
        const double guide = _guideFromField ? p[kGuide] : _guideCurve.at(frame);
        _deviation = ((high - low) * guide + low) * _modulatorPitch.hz();
        _pan = p[kPan];
    }

    /// A steady p-field reads the same at every control point, and so does a table, which keeps no
    /// state; the wavetable plays no part after init(). Only the other p-fields need be read again.
    void findMovingFields()
    {
        for (int field = 0; field <= kGuide; ++field) {
            if (isSteady(field))
                _fields[field] = fieldAt(field, 0);
            else if (!(field == kWavetable && dynamic_cast<const TablePField*>(getPField(field))))
                _movingFields[_movingCount++] = field;
        }
    }

    /// p0 to p9 as update() would read them now, each field once and in order.
    const std::array<double, kGuide + 1>& readMovingFields()
    {
        const double percent = fieldPosition();
        for (int k = 0; k < _movingCount; ++k)
            _fields[_movingFields[k]] = fieldAt(_movingFields[k], percent);
        endReading();
        return _fields;
    }

    void render(std::span<float> mono)
    {
        _modulator.fill(mono);
        _carrier.fillModulated(mono, _carrierPitch.hz(), _deviation);
        addPanned(mono, _amp.value(), _pan);
    }

    int run() override
    {
        if (!_steadyModulator || framesToRun() > kMaxSpan)
            return renderSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
        return playFilledAhead();
    }

    /// The modulator's frequency cannot move, so its samples for the whole run are those of one
    /// fill: its phase runs on the same wherever the spans end. Each span then modulates the
    /// carrier with its own part of them, and where the pan cannot move either, the run is mixed in
    /// one pass after its control points, each frame times its span's amp.
    int playFilledAhead()
    {
        std::array<float, kMaxSpan> wave;
        const auto run = std::span(wave).first(framesToRun());
        _modulator.fill(run);
        if (!_steadyPan)
            return renderSpans([&] { doupdate(); },
                               [&](std::span<float> mono) {
                                   const auto span = run.subspan(spanStart(), mono.size());
                                   _carrier.fillModulated(span, _carrierPitch.hz(), _deviation);
                                   addPanned(span, _amp.value(), _pan);
                               });
        RunGains gains;
        renderSpans([&] { doupdate(); },
                    [&](std::span<float> mono) {
                        _carrier.fillModulated(run.subspan(spanStart(), mono.size()),
                                               _carrierPitch.hz(), _deviation);
                        gains.hold(spanStart(), mono.size(), _amp.value());
                    });
        addPannedRun(run, gains.first(framesToRun()), _pan);
        return framesToRun();
    }

    Amplitude _amp;
    Pitch _carrierPitch, _modulatorPitch;
    SpreadCurve _guideCurve;
    Ooscili _carrier, _modulator;
    double _minIndex = 0, _indexRange = 0, _startGuide = 0;
    float _deviation = 0, _pan = 0;
    std::array<double, kGuide + 1> _fields{};  // at the last control point
    std::array<int, kGuide + 1> _movingFields{};
    int _movingCount = 0;
    bool _guideFromField = false;
    bool _steadyModulator = false;  // so that a run's modulator can be filled at once
    bool _steadyPan = false;        // and the run then mixed at once
};

}  // namespace

VORNIC_INSTRUMENT(AM)
VORNIC_INSTRUMENT(AMINST)
VORNIC_INSTRUMENT(FMINST)

}  // namespace vornic
