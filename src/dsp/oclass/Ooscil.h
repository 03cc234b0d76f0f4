#pragma once

#include "dsp/lookup.h"

namespace vornic {

/// An oscillator over one borrowed cycle of any length, with a double-precision phase. Any
/// frequency will do (Hz; negative runs backwards). An empty table is silent.
class Ooscil {
public:
    Ooscil() = default;
    Ooscil(float rate, float frequency, std::span<const double> table)
        : _table(orSilence(table)), _lengthOverRate(static_cast<double>(getlength()) / rate)
    {
        setfreq(frequency);
    }

    void setfreq(float frequency) { _increment = frequency * _lengthOverRate; }

    /// In entries.
    void setphase(double position) { _phase = wrapPhase(position, getlength()); }
    double getphase() const { return _phase; }

    int getlength() const { return static_cast<int>(_table.size()); }

    /// Without interpolation.
    float next() { return advanceAfter(_table[static_cast<int>(_phase)]); }
    float nexti() { return advanceAfter(interpolateCycle(_table, _phase)); }

private:
    float advanceAfter(double sample)
    {
        setphase(_phase + _increment);
        return static_cast<float>(sample);
    }

    std::span<const double> _table = kSilentTable;
    double _lengthOverRate = 0;
    double _increment = 0;
    double _phase = 0;
};

}  // namespace vornic
