#pragma once

#include "base/numeric.h"

#include <algorithm>
#include <vector>

namespace vornic {

/// The longest delay of any line, in samples: over six minutes at 44100 Hz.
inline constexpr int kMaxDelay = 1 << 24;

/// The feedback gain at which a loop decays by 60 dB in `reverbTime`. Both times are in the same
/// unit. With no positive reverb time there is no feedback.
inline double decayGain(double loopTime, double reverbTime)
{
    return reverbTime > 0 ? confine(std::pow(0.001, loopTime / reverbTime), 0, 1) : 0;
}

/// The circular buffer inside every delay line. A sample's age counts the writes since its own:
/// the newest has age 1 and the oldest age size(). Age 0 is the slot to be written next, and so
/// the oldest too.
template <typename Sample>
class Ring {
public:
    /// Zeroed. The size is truncated and held to 1 to kMaxDelay + 1.
    explicit Ring(double size = 1) : _samples(static_cast<int>(confine(size, 1, kMaxDelay + 1))) {}

    int size() const { return static_cast<int>(_samples.size()); }

    void put(Sample x)
    {
        _samples[_head] = x;
        _head = after(_head);
    }

    /// For an age from 0 to size().
    Sample aged(int age) const { return _samples[slotOf(age)]; }
    Sample oldest() const { return _samples[_head]; }

    void fill(Sample x) { std::ranges::fill(_samples, x); }

    /// Makes room for older samples, which are 0. Those that are there keep their ages.
    void grow(int size) { _samples.insert(_samples.begin() + _head, size - this->size(), 0); }
    /// Lets the ring grow to a size without allocating.
    void reserve(int size) { _samples.reserve(size); }

    // Slots, for lines that keep a read position.
    int head() const { return _head; }
    void setHead(int slot) { _head = slot; }
    int slotOf(int age) const { return _head < age ? _head - age + size() : _head - age; }
    int after(int slot) const { return slot + 1 < size() ? slot + 1 : 0; }
    Sample& operator[](int slot) { return _samples[slot]; }
    Sample operator[](int slot) const { return _samples[slot]; }

private:
    std::vector<Sample> _samples;
    int _head = 0;
};

/// One step of an allpass around a line: `delayed` is what left the line, and `feed` receives what
/// is to enter it.
template <typename Real, typename Feed>
inline Real allpassStep(Real x, Real gain, Real delayed, Feed&& feed)
{
    const Real entering = x + gain * delayed;
    feed(entering);
    return delayed - gain * entering;
}

}  // namespace vornic
