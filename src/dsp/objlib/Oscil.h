// Oscillators and one-shot readers over borrowed tables. Those ending in N take the entry at or
// before the position, and those ending in L interpolate.
#pragma once

#include "dsp/lookup.h"
#include "dsp/objlib/QXFilter.h"

#include <vornic/vornic.h>

namespace vornic {

/// One cycle in 1024 entries, made on first use and kept for good.
VORNIC_API std::span<const double> getSineTable();

/// What the oscillators share. Any phase and any frequency will do (Hz; negative runs backwards).
class Oscil : public QXFilter {
public:
    /// An empty table stands for a sine.
    explicit Oscil(double rate, double radians = 0, std::span<const double> table = {})
        : _table(table.empty() ? getSineTable() : table), _size(std::ssize(_table)),
          _incrementPerHertz(_size / rate)
    {
        setPhase(radians);
    }

    void setPhase(double radians) { _phase = wrapPhase(radians / kTwoPi * _size, _size); }

protected:
    double advanceAfter(double sample, double frequency)
    {
        _phase = wrapPhase(_phase + frequency * _incrementPerHertz, _size);
        return _lastOut = sample;
    }

    std::span<const double> _table;
    double _phase = 0;

private:
    double _size;
    double _incrementPerHertz;
};

class OscilN : public Oscil {
public:
    using Oscil::Oscil;

    double tick(double frequency, double amplitude = 1)
    {
        return advanceAfter(amplitude * _table[static_cast<std::ptrdiff_t>(_phase)], frequency);
    }
};

class OscilL : public Oscil {
public:
    using Oscil::Oscil;

    double tick(double frequency, double amplitude = 1)
    {
        return advanceAfter(amplitude * interpolateCycle(_table, _phase), frequency);
    }
};

/// Spreads a table over a duration in seconds; before and after it the end values hold. An empty
/// table reads as 0, and with no positive duration the first entry holds.
template <double (*lookUp)(std::span<const double>, double)>
class TableReader : public QXFilter {
public:
    TableReader(double rate, double duration, std::span<const double> table)
        : _table(table), _increment(duration > 0 ? std::ssize(table) / (duration * rate) : 0)
    {
    }

    double tick(long frame, double amplitude = 1)
    {
        return _lastOut = amplitude * lookUp(_table, frame * _increment);
    }

private:
    std::span<const double> _table;
    double _increment;
};

using TableN = TableReader<entryAt>;
using TableL = TableReader<interpolateAt>;

}  // namespace vornic
