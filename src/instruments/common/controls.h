// The values that a note refreshes at its control points.
#pragma once

#include "base/functionTables.h"
#include "base/messages.h"
#include "dsp/procedural/pitch.h"
#include "dsp/procedural/tables.h"
#include "engine/Instrument.h"
#include "instruments/common/readers.h"

#include <algorithm>
#include <cmath>

namespace vornic {

/// The numbered table that scales a note's amplitude, by convention.
inline constexpr int kEnvelopeSlot = 1;

/// A note's amplitude: its p-field, times the envelope in numbered table 1 if there is one.
class VORNIC_API Amplitude {
public:
    /// Spreads the envelope over `seconds`.
    void init(const Instrument& note, float seconds)
    {
        _envelope = {kEnvelopeSlot, note.SR, seconds};
    }

    /// The same, for an instrument that honours the option fast_update. While that is on, the note
    /// reads no p-fields as it plays: it follows p-field `index` if that is a table, and otherwise
    /// the envelope times the p-field's first value.
    void initamp(const Instrument& note, float seconds, const double* p, int index);

    /// Under fast update, the control point is this and nothing else, and the answer is true.
    bool updateFast(int frame)
    {
        if (_fast)
            update(_constant, frame);
        return _fast;
    }

    /// The field times the envelope at `frame`. Without `kEnvelope`, for a note that has none,
    /// the field alone, as the envelope's 1 changes no value.
    template <bool kEnvelope = true>
    void update(double field, int frame)
    {
        if constexpr (kEnvelope)
            _value = static_cast<float>(field) * _envelope.at(frame, 1);
        else
            _value = static_cast<float>(field);
    }

    /// The p-field that initamp() was given, for the control points to read.
    const PFieldSet::Reader& field() const { return _field; }

    bool isFast() const { return _fast; }
    bool hasEnvelope() const { return static_cast<bool>(_envelope); }
    float value() const { return _value; }

private:
    SpreadCurve _envelope;
    PFieldSet::Reader _field;
    float _value = 0, _constant = 0;
    bool _fast = false;
};

/// A p-field's last value, for work that is worth doing only when it moves.
template <class Real = float>
class Watched {
public:
    Watched() = default;
    explicit Watched(double value) : _value(static_cast<Real>(value)) {}

    /// Takes the new value and tells whether it differs. Without a first value, any does.
    bool changesTo(double value)
    {
        const Real previous = std::exchange(_value, static_cast<Real>(value));
        return _value != previous;
    }

    operator Real() const { return _value; }

private:
    Real _value = NAN;
};

/// A pitch p-field in Hz: below 15 it is octave.pitch-class.
inline double pitchToHz(double pitch)
{
    return pitch < 15 ? cpspch(pitch) : pitch;
}

/// A pitch p-field, converted only when it moves.
class Pitch {
public:
    Pitch() = default;
    explicit Pitch(double field) { changesTo(field); }

    bool changesTo(double field)
    {
        if (!_given.changesTo(field))
            return false;
        _hz = static_cast<float>(pitchToHz(_given));
        return true;
    }

    float hz() const { return _hz; }

private:
    Watched<> _given;
    float _hz = 0;
};

/// Silences the rest of a note whose feedback loop has run away, before its samples reach a bus.
class Runaway {
public:
    /// No stable loop comes near this, and no effect further on overflows from it.
    static constexpr float kLimit = 1e12f;

    /// Zeroes the span, and every one after it, once a sample is not finite or passes kLimit. The
    /// first time, it gives the warning in the note's name.
    void guard(std::span<float> samples, const char* name,
               const char* warning = "The sound has run away, so the rest of the note is silent.")
    {
        if (!_ranAway &&
            !std::ranges::all_of(samples, [](float x) { return std::abs(x) < kLimit; })) {
            _ranAway = true;
            vornic_warn(name, "%s", warning);
        }
        if (_ranAway)
            std::ranges::fill(samples, 0);
    }

    bool ranAway() const { return _ranAway; }

private:
    bool _ranAway = false;
};

/// Lets a note say something from run() once, rather than at every frame.
class Once {
public:
    bool first() { return !std::exchange(_done, true); }

private:
    bool _done = false;
};

}  // namespace vornic
