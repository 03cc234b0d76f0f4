/*
 * Scales one input channel by an amplitude, sends it through a delay whose length an oscillator
 * sweeps, blends the result with the scaled input and pans it. Setup builds both a comb and a
 * notch, so a note can change from one to the other while it plays. For each span, doupdate()
 * refreshes the controls held in the fields and render() uses them sample by sample. The filters
 * and the oscillator carry their state from one span to the next.
 */
#include "dsp/objlib/Oscil.h"
#include "dsp/objlib/ZComb.h"
#include "instruments/common/Processor.h"

#include <strings.h>

namespace vornic {
namespace {

/// A flanger: one input channel through a delay that a waveform sweeps from the maximum delay
/// down to a shorter one, as a recirculating comb or a feed-forward notch, mixed with the dry
/// input.
class FLANGE final : public Processor {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kResonance,
        kMaxDelay,
        kDepth,
        kRate,
        kWetDry,
        kType,
        kChannel,
        kPan,
        kRingDown,
        kWaveform
    };
    enum Type { kUnknown = -1, kIIR, kFIR };
    static constexpr int kWaveformSlot = 2;

    // A plain 0 or 1 maps straight onto the enum, and other values are tried as a string, ignoring
    // case. _typeIsString stays set when a name matched, which stops doupdate() from reading the
    // field as a number later.
    Type typeFrom(double field)
    {
        if (field == 0 || field == 1)
            return static_cast<Type>(field);
        if (const char* text = numberToString(field)) {
            _typeIsString = true;
            if (strcasecmp(text, "IIR") == 0)
                return kIIR;
            if (strcasecmp(text, "FIR") == 0)
                return kFIR;
        }
        _typeIsString = false;
        return kUnknown;
    }

    int init(double* p, int) override
    {
        _wetDry = static_cast<float>(fieldOr(p, kWetDry, 0.5));
        if (!setInput(p[kInskip]) || !selectChannel(fieldOr(p, kChannel, 0)))
            return kRefused;
        endInputAfter(static_cast<float>(p[kDuration]));
        // With no ring-down given, the size of the resonance sets the tail: a resonance of -2 on a
        // 3-second note gives 5 seconds of output.
        const double ringDown = p[kRingDown] != 0 ? p[kRingDown] : std::abs(p[kResonance]);
        if (!setOutput(p[kStart], p[kDuration] + ringDown))
            return kRefused;
        if (given(kType)) {
            _type = typeFrom(p[kType]);
            if (_type == kUnknown)
                refuse(R"(Flanger type must be either "IIR" or "FIR".)");  // and plays as FIR
        }
        // The lines hold twice the maximum delay.
        if (!require(checkedSize(2 * SR * p[kMaxDelay]).has_value(),
                     "Maximum delay time (p5) must be from 0 to %g seconds.",
                     std::floor(kMaxAllocation / (2.0 * SR))))
            return kRefused;
        _comb.emplace(SR, p[kMaxDelay], p[kResonance]);
        _notch.emplace(SR, p[kMaxDelay], 5 * p[kResonance]);
        _maxDelay = static_cast<float>(p[kMaxDelay] * SR);
        if (!(p[kDepth] >= 0 && p[kDepth] <= 100))
            return refuse("Modulation depth must be between 0 and 100.");
        if (!(_wetDry >= 0 && _wetDry <= 1))
            return refuse("Wet/dry mix must be between 0 and 1.");

        std::span<const double> waveform = tableFrom(kWaveform, kWaveformSlot);
        if (waveform.empty()) {
            vornic_warn(name(), "No modulation wavetable specified, so using sine wave.");
            waveform = defaultSine();
        }
        // The frequency of 0 is only a starting value, since render() passes the rate with each
        // tick.
        _oscillator = OscilL(SR, 0, waveform);
        _amp.init(*this, static_cast<float>(p[kDuration]));
        return nSamps();
    }

    void doupdate()
    {
        const auto p = read<kResonance, kDepth, kRate, kWetDry, kType, kPan>();
        _amp.update(readOverInput(kAmp), currentFrame());
        if (!_typeIsString && given(kType)) {
            const Type type = p[kType] == 0 || p[kType] == -1 ? kIIR : kFIR;
            if (type != _type) {
                _type = type;
                // Only the filter in use receives resonance changes, so the one switched to may
                // hold an old value. Clearing the watcher makes the test below set it again.
                _resonance = {};
            }
        }
        // The notch takes five times the field, as it does in init(), so the two factors must stay
        // equal.
        if (_resonance.changesTo(p[kResonance])) {
            if (_type == kIIR)
                _comb->setReverbTime(_resonance);
            else
                _notch->setScaler(5 * _resonance);
        }
        _depth = confine(static_cast<float>(p[kDepth]), 0.0f, 100.0f) * 0.01f;
        _rate = static_cast<float>(p[kRate]);
        if (given(kWetDry))
            _wetDry = confine(static_cast<float>(p[kWetDry]), 0.0f, 1.0f);
        _pan = static_cast<float>(fieldOr(p.data(), kPan, 0.5));
    }

    void render(std::span<float> signal)
    {
        const float amp = _amp.value();
        for (float& x : signal) {
            x *= amp;
            // The oscillator's peak is 0.5, so m + 0.5 runs from 0 to 1 for a waveform within ±1.
            // With a maximum of 400 samples and a depth of 0.5, the delay moves between 400 and
            // 200.
            const double m = _oscillator.tick(_rate, 0.5);
            // A waveform beyond ±1 sweeps outside 0 to the maximum, and the line wraps round.
            const double delay = _maxDelay - (m + 0.5) * _depth * _maxDelay;
            const double y = _type == kIIR ? _comb->tick(x, delay) : _notch->tick(x, delay);
            x = static_cast<float>(y * _wetDry + (1 - _wetDry) * x);
        }
        addPanned(signal, 1, _pan);
    }

    int run() override
    {
        return processSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    Type _type = kIIR;
    bool _typeIsString = false;
    std::optional<ZComb> _comb;
    std::optional<ZNotch> _notch;
    OscilL _oscillator{1};
    Amplitude _amp;
    Watched<> _resonance;
    float _maxDelay = 0, _depth = 0, _rate = 0, _wetDry = 0.5f, _pan = 0.5f;
};

}  // namespace

VORNIC_INSTRUMENT(FLANGE)

}  // namespace vornic
