// The toolkit's delay lines. Delays are in samples. One that does not fit, or is not a number, is
// clamped with an advisory: every time, or only once if setDelay is handed a ReportOnce.
#pragma once

#include "dsp/toolkit/filters.h"

#include <vector>

namespace vornic::toolkit {

/// The ring of samples inside every line, with its two positions.
class VORNIC_API DelayRing {
public:
    static constexpr long kDefaultMaximum = 4095;

    /// The sum of the squares of the samples that have gone in and not yet come out.
    double energy() const;

    /// The sample that went in `age` ticks ago, from 1 up to the delay.
    double contentsAt(long age) const;

protected:
    explicit DelayRing(long maximum);

    long length() const { return _length; }
    long after(long position) const { return position + 1 < _length ? position + 1 : 0; }

    /// Brings a position that is less than one turn outside the ring into it.
    template <class Position>
    Position wrapped(Position position) const
    {
        if (position < 0)
            position += _length;
        return position < _length ? position : position - _length;
    }

    void write(double input)
    {
        _samples[_write] = input;
        _write = after(_write);
    }

    /// Takes a fractional delay, clamped from `shortest` to the longest. False if it was too short.
    bool takeDelay(double delay, double shortest, const char* name, ReportOnce* once)
    {
        if (delay >= shortest && delay <= _length - 1) [[likely]] {
            _delay = delay;
            return true;
        }
        return clampDelay(delay, shortest, name, once);
    }

    std::vector<double> _samples;
    long _write = 0, _read = 0;
    double _delay = 0;

private:
    bool clampDelay(double delay, double shortest, const char* name, ReportOnce* once);

    long _length;
};

/// A ring that ticks. Its gain can be set and read, but is never applied.
template <class Derived>
class DelayLine : public DelayRing, public GainBlock<Derived> {
public:
    /// In whole samples.
    long getDelay() const { return static_cast<long>(_delay); }

    void clear()
    {
        std::ranges::fill(_samples, 0);
        this->_lastOut = 0;
    }

protected:
    using DelayRing::DelayRing;
};

/// A delay of whole samples, from 0 to its maximum.
class VORNIC_API Delay : public DelayLine<Delay> {
public:
    explicit Delay(long delay = 0, long maximum = kDefaultMaximum) : DelayLine(maximum)
    {
        setDelay(delay);
    }

    void setDelay(long delay);

    /// What the next tick will return, if the delay is at least 1.
    double nextOut() const { return _samples[_read]; }

    using Block::tick;
    double tick(double input)
    {
        write(input);
        _lastOut = nextOut();
        _read = after(_read);
        return _lastOut;
    }
};

/// A line that reads between its samples, through `Derived::interpolate()`.
template <class Derived>
class FractionalLine : public DelayLine<Derived> {
public:
    /// What the next tick will return.
    double nextOut()
    {
        if (!std::exchange(_nextKnown, true))
            _nextOut = static_cast<Derived&>(*this).interpolate();
        return _nextOut;
    }

protected:
    using DelayLine<Derived>::DelayLine;

    /// The part of a tick that comes before the read position moves on.
    void exchange(double input)
    {
        this->write(input);
        this->_lastOut = _nextKnown ? _nextOut : static_cast<Derived&>(*this).interpolate();
        _nextKnown = false;
    }

private:
    double _nextOut = 0;
    bool _nextKnown = false;
};

/// A delay from 0 to its maximum, with linear interpolation: it glides cleanly but dulls the highs.
class DelayL : public FractionalLine<DelayL> {
public:
    DelayL() : DelayL(0, kDefaultMaximum) {}
    DelayL(double delay, long maximum) : FractionalLine(maximum) { setDelay(delay); }

    void setDelay(double delay, ReportOnce* once = nullptr)
    {
        takeDelay(delay, 0, "DelayL", once);
        const double pointer = wrapped(_write - _delay);
        _read = static_cast<long>(pointer);
        _alpha = pointer - _read;
    }

    double getDelay() const { return _delay; }

    using Block::tick;
    double tick(double input)
    {
        exchange(input);
        _read = after(_read);
        return _lastOut;
    }

private:
    friend FractionalLine;

    double interpolate() const
    {
        return _samples[_read] * (1 - _alpha) + _samples[after(_read)] * _alpha;
    }

    double _alpha = 0;
};

/// A delay from 0.5 to its maximum, with allpass interpolation: it loses nothing at any frequency.
class DelayA : public FractionalLine<DelayA> {
public:
    DelayA() : DelayA(kShortest, kDefaultMaximum) {}
    DelayA(double delay, long maximum) : FractionalLine(maximum) { setDelay(delay); }

    void setDelay(double delay, ReportOnce* once = nullptr)
    {
        const bool longEnough = takeDelay(delay, kShortest, "DelayA", once);
        const double pointer = wrapped(longEnough ? _write - _delay + 1 : _write + 0.4999999999);
        _read = static_cast<long>(pointer);

        // The allpass is most even over frequency when it makes up 0.5 to 1.5 samples.
        double alpha = 1 + _read - pointer;
        if (alpha < 0.5) {
            _read = after(_read);
            alpha += 1;
        }
        _coefficient = (1 - alpha) / (1 + alpha);
    }

    void clear()
    {
        DelayLine::clear();
        _allpassInput = 0;
    }

    using Block::tick;
    double tick(double input)
    {
        exchange(input);
        _allpassInput = _samples[_read];
        _read = after(_read);
        return _lastOut;
    }

private:
    friend FractionalLine;

    static constexpr double kShortest = 0.5;

    double interpolate() const
    {
        return _coefficient * _samples[_read] + _allpassInput - _coefficient * _lastOut;
    }

    double _coefficient = 0;
    double _allpassInput = 0;
};

}  // namespace vornic::toolkit
