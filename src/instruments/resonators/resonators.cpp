// Excitations heard through the bank of resonators that `setup` describes.
#include "dsp/procedural/oscillators.h"
#include "dsp/procedural/random.h"
#include "instruments/common/Processor.h"
#include "instruments/resonators/ResonatorBank.h"

namespace vornic {
namespace {

/// What the four share: the bank, the amplitude of `initamp` and the pan.
template <class Base>
class Resonated : public Base {
protected:
    // Makes the note's own copy of the bank. The init() methods refuse the note when this is
    // false.
    bool startBank() { return _bank.init(*this); }

    /// Sends a span of excitation through the bank to the output.
    void sound(std::span<float> excitation)
    {
        // Filters in place, so the excitation is lost. Amplitude and pan come after the bank and
        // so act on the ringing of the resonators as well as on new excitation.
        _bank.filter(excitation);
        this->addPanned(excitation, _amp.value(), _pan);
    }

    Amplitude _amp;
    float _pan = 0;

private:
    ResonatorBank _bank;
};

/// A band-limited pulse train at a pitch, with as many harmonics as fit below half the rate.
class BUZZ final : public Resonated<Generator> {
    enum Field { kStart, kDuration, kAmp, kPitch, kPan, kLast = kPan };
    static constexpr int kPulseSlot = 2;

    int init(double* p, int) override
    {
        _pan = static_cast<float>(p[kPan]);
        if (!setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo())
            return kRefused;
        _amp.initamp(*this, dur(), p, kAmp);
        _sine = functionTable(kPulseSlot);
        // An empty slot falls back to the default sine. A table that is present must have the
        // exact length, because tune() computes the increment for kBuzzTableLength entries.
        if (_sine.empty())
            _sine = defaultSine();
        else if (!require(_sine.size() == kBuzzTableLength,
                          "Wavetable must have exactly %d values.", kBuzzTableLength))
            return kRefused;
        tune(p[kPitch]);
        return startBank() ? nSamps() : kRefused;
    }

    void tune(double pitch)
    {
        // Zero, negative and NaN pitches all fail the comparison and become 0.01, so the increment
        // is not derived from them.
        const float given = pitch > 0 ? static_cast<float>(pitch) : 0.01f;
        if (given == _pitch)
            return;
        _pitch = given;
        // Table entries per frame. At 440 Hz and a rate of 44100, 0.5 / (440 / 44100) is 50.1, so
        // 50 harmonics are used and the highest lies at 22000 Hz, below the half rate of 22050.
        _increment = static_cast<float>(kBuzzTableLength * pitchToHz(given) / SR);
        // Above half the rate no harmonic fits, and the pulse would divide by zero.
        // In double, so that a pitch whose harmonic would fall on half the rate stops short of it.
        _harmonics =
            static_cast<float>(std::max(std::trunc(0.5 / (_increment / kBuzzTableLength)), 1.0));
    }

    void doupdate()
    {
        // When this returns true the p-fields are not read again, so pitch and pan stay as init()
        // set them. That is why init() has to call tune() itself.
        if (_amp.updateFast(currentFrame()))
            return;
        const auto p = readThrough<kLast>();
        _amp.update(p[kAmp], currentFrame());
        tune(p[kPitch]);
        _pan = static_cast<float>(p[kPan]);
    }

    int run() override
    {
        return renderSpans([&] { doupdate(); },
                           [&](std::span<float> mono) {
                               // Generated at amplitude 1; sound() applies the note's amplitude
                               // after the filters.
                               for (float& x : mono)
                                   x = buzz(1, _increment, _harmonics, _sine, _phase);
                               sound(mono);
                           });
    }

    std::span<const double> _sine;
    // _pitch starts at a value that tune() cannot produce, so the first call computes the
    // increment and the harmonics.
    float _phase = 0, _increment = 0, _harmonics = 1, _pitch = -1;
};

/// A train of single-frame impulses at a pitch.
class PULSE final : public Resonated<Generator> {
    enum Field { kStart, kDuration, kAmp, kPitch, kPan, kLast = kPan };
    // Phase units in one cycle of the pulse train; tune() scales the increment to it.
    static constexpr float kPeriod = 512;

    int init(double* p, int) override
    {
        _pan = static_cast<float>(p[kPan]);
        if (!setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo())
            return kRefused;
        _amp.initamp(*this, dur(), p, kAmp);
        tune(p[kPitch]);
        return startBank() ? nSamps() : kRefused;
    }

    // At 100 Hz and a rate of 44100 the increment is about 1.161, which takes 441 frames to cover
    // the 512 units.
    void tune(double pitch) { _increment = static_cast<float>(pitchToHz(pitch) * kPeriod / SR); }

    void doupdate()
    {
        // As in BUZZ, a true result leaves the pitch and pan from init() in force.
        if (_amp.updateFast(currentFrame()))
            return;
        const auto p = readThrough<kLast>();
        _amp.update(p[kAmp], currentFrame());
        tune(p[kPitch]);
        _pan = static_cast<float>(p[kPan]);
    }

    int run() override
    {
        return renderSpans([&] { doupdate(); },
                           [&](std::span<float> mono) {
                               for (float& x : mono) {
                                   const float next = _phase + _increment;
                                   x = next > kPeriod ? 1.0f : 0.0f;
                                   // Carries the excess over instead of restarting at 0, so that
                                   // the average period is right when it isn't a whole number of
                                   // frames: 1000 Hz at a rate of 44100 gives gaps of 44 frames,
                                   // and now and then 45.
                                   _phase = next > kPeriod ? next - kPeriod : next;
                               }
                               sound(mono);
                           });
    }

    // The comparison with kPeriod is strict, so the impulse on the first frame needs an increment
    // above 0; a phase of exactly 512 gives none.
    float _phase = kPeriod, _increment = 0;  // so that the first frame has an impulse
};

/// White noise from the shared sequence.
class IINOISE final : public Resonated<Generator> {
    enum Field { kStart, kDuration, kAmp, kPan };

    int init(double* p, int) override
    {
        _pan = static_cast<float>(p[kPan]);
        if (!setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo())
            return kRefused;
        _amp.initamp(*this, dur(), p, kAmp);
        return startBank() ? nSamps() : kRefused;
    }

    void doupdate()
    {
        if (_amp.updateFast(currentFrame()))
            return;
        // Start and duration are left out, as they matter only in init().
        const auto p = read<kAmp, kPan>();
        _amp.update(p[kAmp], currentFrame());
        _pan = static_cast<float>(p[kPan]);
    }

    int run() override
    {
        return renderSpans([&] { doupdate(); },
                           [&](std::span<float> mono) {
                               // Fills the whole span with fresh noise, which sound() then
                               // overwrites with the filtered signal.
                               rrand(mono);
                               sound(mono);
                           });
    }
};

/// One channel of the input.
class INPUTSIG final : public Resonated<Processor> {
    enum Field { kStart, kInskip, kDuration, kAmp, kChannel, kPan };

    int init(double* p, int) override
    {
        // Channel 0 is the default. The number is held here until setInput() has succeeded, and
        // only then goes to selectChannel().
        const double channel = fieldOr(p, kChannel, 0);
        _pan = static_cast<float>(p[kPan]);
        if (!setInput(p[kInskip]) || !setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo())
            return kRefused;
        _amp.initamp(*this, dur(), p, kAmp);
        if (!startBank() || !selectChannel(channel, "input."))
            return kRefused;
        return nSamps();
    }

    void doupdate()
    {
        if (_amp.updateFast(currentFrame()))
            return;
        // The channel is not among the fields read again, so it stays fixed for the note.
        const auto p = read<kAmp, kPan>();
        _amp.update(p[kAmp], currentFrame());
        _pan = static_cast<float>(p[kPan]);
    }

    int run() override
    {
        // Unlike the generators, this callback writes no excitation of its own: the span arrives
        // holding the input, and sound() filters it in place.
        return processSpans([&] { doupdate(); }, [&](std::span<float> mono) { sound(mono); });
    }
};

}  // namespace

VORNIC_INSTRUMENT(BUZZ)
VORNIC_INSTRUMENT(PULSE)
VORNIC_INSTRUMENT(IINOISE)
VORNIC_INSTRUMENT(INPUTSIG)

}  // namespace vornic
