#pragma once

#include "dsp/lookup.h"
#include "dsp/wide/oscillator.h"

#include <vornic/vornic.h>

#include <algorithm>
#include <cstdint>

namespace vornic {

/// An interpolating oscillator over one borrowed cycle, with a 16.16 fixed-point phase. Any
/// frequency will do (Hz; negative runs backwards, non-finite stands still). Over a table that it
/// does not accept it is silent: an instrument asks `accepts` first, and refuses the note.
class VORNIC_API Ooscili {
public:
    static constexpr int kFracShift = wide::kEntry;
    static constexpr int kMaxLength = kFracShift / 2 - 1;

    static bool accepts(std::span<const double> table)
    {
        return !table.empty() && table.size() <= kMaxLength;
    }

    Ooscili() = default;
    // Inline, as init() is, so that an oscillator made in a note's init() is made in place.
    Ooscili(float rate, float frequency, std::span<const double> table)
        : _cycle{accepts(table) ? table.data() : kSilentTable,
                 static_cast<uint32_t>(accepts(table) ? table.size() : 1) * kFracShift, 0, 0},
          _envelope(table.empty() ? kSilentTable : table), _rate(rate)
    {
        init(frequency);
    }
    /// Over a numbered table.
    Ooscili(float rate, float frequency, int slot);

    /// Starts again from phase 0.
    void init(float frequency)
    {
        _fixedPerHertz = static_cast<double>(getlength()) / _rate * kFracShift;
        _envelopeIncrement = (_envelope.size() - 1.0) / (_rate / frequency);
        setfreq(frequency);
        _cycle.phase = 0;
    }

    void setfreq(float frequency) { _cycle.increment = wrapFixed(frequency * _fixedPerHertz); }

    /// In entries.
    void setphase(double position) { _cycle.phase = wrapFixed(position * kFracShift); }
    double getphase() const { return static_cast<double>(_cycle.phase) / kFracShift; }
    void setPhaseRadians(double radians);

    int getlength() const { return static_cast<int>(_cycle.period / kFracShift); }

    float next()
    {
        const float sample = sampleAt(_cycle.phase);
        _cycle.phase = sum(_cycle.phase, _cycle.increment);
        return sample;
    }

    /// The same samples as a next() for each, several times faster.
    void fill(std::span<float> out);

    /// Frequency modulation: replaces each x of `signal` by what setfreq(hz + x * deviation) and
    /// then next() would give, and leaves the oscillator as they would.
    void fillModulated(std::span<float> signal, float hz, float deviation);

    /// Reads the table as an envelope, which spans the note if the frequency given to the
    /// constructor or to init() was 1 ÷ duration. The phase plays no part, so the table may be
    /// of any length.
    float next(int frame) const
    {
        return static_cast<float>(interpolateAt(_envelope, frame * _envelopeIncrement));
    }

private:
    /// Truncates, then wraps into one period. Phase and increment both stay there, below 2^31, so
    /// their sum cannot overflow.
    uint32_t wrapFixed(double value) const { return wide::fixedPhase(value, _cycle.period); }

    uint32_t sum(uint32_t a, uint32_t b) const { return wide::wrappedSum(a, b, _cycle.period); }

    float sampleAt(uint32_t phase) const
    {
        return wide::sampleAt(_cycle.table, _cycle.period, phase);
    }

    /// The cycle played, in place, where the fills find and leave it.
    wide::Phasor _cycle = {kSilentTable, kFracShift, 0, 0};
    std::span<const double> _envelope = kSilentTable;  // the table, even if it is too long to play
    double _fixedPerHertz = 0;  // length ÷ rate × 2^16: the scaling by 2^16 rounds nothing
    double _envelopeIncrement = 0;
    float _rate = 1;
};

}  // namespace vornic
