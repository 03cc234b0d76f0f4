#pragma once

#include "dsp/Ring.h"

#include <vornic/vornic.h>

#include <cstdlib>

namespace vornic {

/// A delay line that grows when a lag outruns it. Lags are in samples, truncated, and held to 0 to
/// kMaxDelay. Use either putsamp and getsamp, or setdelay and next.
class VORNIC_API Odelay {
public:
    explicit Odelay(long defaultLength = 1) : _ring(defaultLength) { _ring.setHead(length() - 1); }

    void putsamp(float x) { _ring.put(x); }

    /// The sample put `lag` calls ago. A lag of 0 gives the oldest in the line.
    float getsamp(double lag)
    {
        setdelay(lag);
        return read();
    }

    void setdelay(double lag) { seek(confine(lag, 0, kMaxDelay)); }

    /// Returns the input of the set number of calls ago; with a delay of 0, `x` itself.
    float next(float x)
    {
        putsamp(x);
        return read();
    }

    float last() const { return _last; }

    /// The distance between the read and the write position. It is the delay only while the two
    /// have wrapped equally often, as in a new line.
    float delay() const { return static_cast<float>(std::abs(_read - _ring.head())); }

    int length() const { return _ring.size(); }

    void fill(double value) { _ring.fill(_last = static_cast<float>(value)); }
    void clear() { fill(0); }

    /// Grows to twice the length, or by `request` if that is more than twice the length. The
    /// samples keep their ages. Without the memory, the line stays as it is.
    void resize(long request);

    /// Sets aside the memory for growing to any lag up to this one, so that the audio thread need
    /// not allocate. It makes no difference to the sound.
    void reserve(double longestLag);

protected:
    /// For a lag within the limits.
    void seek(double lag)
    {
        int age = static_cast<int>(lag);
        if (age >= length()) [[unlikely]] {
            resize(static_cast<long>(lag + 0.5));
            age %= length();
        }
        _read = _ring.slotOf(age);
    }

    float read()
    {
        _last = _ring[_read];
        _read = _ring.after(_read);
        return _last;
    }

    /// Reads between the next sample (fraction 1) and the one after it (fraction 0).
    float readBetween(double fraction)
    {
        const double older = read(), newer = _ring[_read];
        return _last = static_cast<float>(newer - (newer - older) * fraction);
    }

private:
    Ring<float> _ring;
    int _read = 0;
    float _last = 0;
};

/// An Odelay that interpolates. Scores rely on its quirk: a lag of d delays by d - 1 samples.
class VORNIC_API Odelayi : private Odelay {
public:
    explicit Odelayi(long defaultLength = 1) : Odelay(defaultLength) {}

    using Odelay::clear, Odelay::fill, Odelay::last, Odelay::length, Odelay::putsamp;
    using Odelay::reserve, Odelay::resize;

    float getsamp(double lag)
    {
        setdelay(lag);
        return readBetween(_fraction);
    }

    void setdelay(double lag)
    {
        lag = confine(lag, 0, kMaxDelay);
        seek(lag);
        _fraction = lag - static_cast<int>(lag);
    }

    float next(float x)
    {
        putsamp(x);
        return readBetween(_fraction);
    }

    /// The same as `count` times getsamp(lag) and then putsamp(step(that sample)), for less: a
    /// line with its own feedback.
    template <typename Step>
    void recirculate(double lag, size_t count, Step&& step)
    {
        setdelay(lag);
        for (size_t i = 0; i < count; ++i)
            putsamp(step(readBetween(_fraction)));
    }

    float delay() const { return static_cast<float>(Odelay::delay() + _fraction); }

private:
    double _fraction = 0;
};

}  // namespace vornic
