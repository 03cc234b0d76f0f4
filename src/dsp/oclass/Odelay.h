#pragma once

#include "dsp/Ring.h"
#include "dsp/wide/lanes.h"

#include <vornic/vornic.h>

#include <algorithm>
#include <cstdlib>
#include <span>

namespace vornic {

/// What an interpolating line reads between two neighbours: `newer` at a fraction of 0, `older`
/// at 1, weighed in double precision (D, in each lane for vectors), and then rounded to a float.
template <typename D>
[[gnu::always_inline]] inline D weighed(D older, D newer, double fraction)
{
    return newer - (newer - older) * fraction;
}

template <typename L>
[[gnu::always_inline]] inline L interpolated(L older, L newer, double fraction)
{
    using D = wide::Like<double, L>;
    return wide::convert<L>(weighed(wide::convert<D>(older), wide::convert<D>(newer), fraction));
}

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

    /// `count` times readBetween(fraction) and then putsamp(step(that sample)), with the wrap of
    /// the two positions taken out of the inner loop.
    template <typename Step>
    void recirculateBetween(double fraction, size_t count, Step&& step)
    {
        const int size = length();
        while (count > 0) {
            const int head = _ring.head();
            const int run = static_cast<int>(std::min<size_t>(
                count, static_cast<size_t>(std::min(size - 1 - _read, size - head))));
            if (run <= 0) {  // a position wraps here
                _ring.put(step(readBetween(fraction)));
                --count;
                continue;
            }
            float* const samples = &_ring[0];
            float last = _last;
            for (int i = 0; i < run; ++i) {
                const float older = samples[_read + i], newer = samples[_read + i + 1];
                last = interpolated(older, newer, fraction);
                samples[head + i] = step(last);
            }
            _last = last;
            _read += run;
            _ring.setHead(head + run < size ? head + run : 0);
            count -= static_cast<size_t>(run);
        }
    }

    /// The writes since that of the sample at the read position.
    int readAge() const
    {
        const int age = _ring.head() - _read;
        return age < 0 ? age + length() : age;
    }

    /// `count` times readBetween(fraction) and then putsamp(), for a read position at which none of
    /// the samples put is read. `step(older, entering, first, n)` works out frames `first` to
    /// `first + n - 1` of them from the n + 1 samples at `older`, a pair of neighbours for each,
    /// and writes what enters the line at `entering`. What frame i writes may lie over samples
    /// that frames before i read, but never over one that i or a later frame reads: a step that
    /// reads a block of frames before it writes them is the same as one frame at a time.
    template <typename Step>
    void recirculateAhead(double fraction, size_t count, Step&& step)
    {
        const int size = length();
        for (size_t done = 0; done < count;) {
            const int head = _ring.head();
            if (_read == size - 1) {  // the newer neighbour is in the first slot
                const float pair[] = {_ring[_read], _ring[0]};
                step(pair, &_ring[head], done, 1);
                _last = interpolated(pair[0], pair[1], fraction);
                _read = 0;
                _ring.setHead(_ring.after(head));
                ++done;
                continue;
            }
            const int run = static_cast<int>(std::min<size_t>(
                count - done, static_cast<size_t>(std::min(size - 1 - _read, size - head))));
            const float* const older = &_ring[_read];
            step(older, &_ring[head], done, static_cast<size_t>(run));
            // The last frame's pair is still there: what a frame writes lies behind what it reads.
            _last = interpolated(older[run - 1], older[run], fraction);
            _read += run;
            _ring.setHead(head + run < size ? head + run : 0);
            done += static_cast<size_t>(run);
        }
    }

    /// Reads between the next sample (fraction 1) and the one after it (fraction 0).
    float readBetween(double fraction)
    {
        const float older = read(), newer = _ring[_read];
        return _last = interpolated(older, newer, fraction);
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

    /// A lag between -1 and 0 has the whole part 0 and itself as a negative fraction, so that the
    /// later of the two samples read weighs 1 - lag: for next(), the oldest in the ring times
    /// 1 - lag plus the input times the lag. A lag below -1 is held there.
    void setdelay(double lag)
    {
        if (lag >= 0) {
            lag = std::min(lag, static_cast<double>(kMaxDelay));
            seek(lag);
            _fraction = lag - static_cast<int>(lag);
        } else {
            seek(0);
            _fraction = lag < -1 ? -1 : lag >= -1 ? lag : 0;  // NaN is 0
        }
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
        recirculateBetween(_fraction, count, step);
    }

    /// Sets the lag, and gives the longest span that can be read before it is put: the most frames
    /// for which getsamp(lag) and putsamp() in turn would read none of the samples that they put.
    /// For a span of up to that many, and then for each next one, recirculateSpan() gives the
    /// same samples.
    size_t setSpanDelay(double lag)
    {
        setdelay(lag);
        return static_cast<size_t>(std::max(readAge() - 1, 0));
    }

    /// For no more frames than setSpanDelay() gave: the same as `frames` times getsamp() at the
    /// lag that it has set and then putsamp(), where `step(older, fraction, entering, first, n)`
    /// works out frames `first` to `first + n - 1` from the pairs of neighbours at `older`, which
    /// interpolated() weighs with `fraction`. What a frame writes at `entering` never lies over a
    /// sample that it or a later frame reads, so a step may read a block of frames before it
    /// writes them.
    template <typename Step>
    void recirculateSpan(size_t frames, Step&& step)
    {
        recirculateAhead(_fraction, frames,
                         [&](const float* older, float* entering, size_t first, size_t n) {
                             step(older, _fraction, entering, first, n);
                         });
    }

    float delay() const { return static_cast<float>(Odelay::delay() + _fraction); }

private:
    double _fraction = 0;
};

}  // namespace vornic
