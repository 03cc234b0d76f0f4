#pragma once

#include "dsp/lookup.h"
#include "dsp/wide/phase.h"

#include <vornic/vornic.h>

#include <algorithm>
#include <cstdint>

namespace vornic {

/// An interpolating oscillator over one borrowed cycle, with a 16.16 fixed-point phase. Any
/// frequency will do (Hz; negative runs backwards, non-finite stands still). Over a table that it
/// does not accept it is silent: an instrument asks `accepts` first, and refuses the note.
class VORNIC_API Ooscili {
public:
    static constexpr int kFracShift = 1 << 16;
    static constexpr int kMaxLength = kFracShift / 2 - 1;

    static bool accepts(std::span<const double> table)
    {
        return !table.empty() && table.size() <= kMaxLength;
    }

    Ooscili() = default;
    Ooscili(float rate, float frequency, std::span<const double> table);
    /// Over a numbered table.
    Ooscili(float rate, float frequency, int slot);

    /// Starts again from phase 0.
    void init(float frequency);

    void setfreq(float frequency) { _increment = wrapFixed(frequency * _fixedPerHertz); }

    /// In entries.
    void setphase(double position) { _phase = wrapFixed(position * kFracShift); }
    double getphase() const { return static_cast<double>(_phase) / kFracShift; }
    void setPhaseRadians(double radians);

    int getlength() const { return static_cast<int>(_table.size()); }

    float next()
    {
        const float sample = sampleAt(_phase);
        _phase = sum(_phase, _increment);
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
    uint32_t wrapFixed(double value) const
    {
        if (std::abs(value) < _period) [[likely]]
            return wide::wrappedSteps(static_cast<int32_t>(value), _period);
        return static_cast<uint32_t>(wrapPhase(std::trunc(value), _period));
    }

    uint32_t sum(uint32_t a, uint32_t b) const { return wide::wrappedSum(a, b, _period); }

    float sampleAt(uint32_t phase) const
    {
        const size_t i = phase / kFracShift;
        const double here = _table[i], there = _table[i + 1 < _table.size() ? i + 1 : 0];
        const double fraction = static_cast<int>(phase % kFracShift) * (1.0 / kFracShift);
        return static_cast<float>(here + (there - here) * fraction);
    }

    void fillWithAvx2(std::span<float> out);
    void fillModulatedOneByOne(std::span<float> signal, float hz, float deviation);
    /// Steps as fillModulatedOneByOne() does, and gives the phase at each sample in place of it.
    void phasesOneByOne(std::span<const float> signal, float hz, float deviation, uint32_t* phases);
    void fillModulatedWithAvx2(std::span<float> signal, float hz, float deviation);

    std::span<const double> _table = kSilentTable;
    std::span<const double> _envelope = kSilentTable;  // the table, even if it is too long to play
    double _fixedPerHertz = 0;  // length ÷ rate × 2^16: the scaling by 2^16 rounds nothing
    double _envelopeIncrement = 0;
    float _rate = 1;
    uint32_t _period = kFracShift;
    uint32_t _increment = 0;
    uint32_t _phase = 0;
};

}  // namespace vornic
