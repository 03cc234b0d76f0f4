// The spectral delay lines: one for the magnitude and one for the phase of every bin.
#pragma once

#include <vornic/vornic.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vornic {

/// A delay of whole hops for each bin's (magnitude, phase) pair, all in one block that is made
/// once, just long enough for the longest delay that the note can ask for. A pair put h hops ago
/// is read with a delay of h; a delay of 0, or one longer than the lines, reads the oldest pair.
///
/// Feedback of 1 or more makes a magnitude grow at every pass; it is held at ±kCeiling, so that the
/// resynthesis stays finite, and a magnitude that is not a number is put as 0.
class VORNIC_API BinDelays {
public:
    static constexpr float kCeiling = 1e30f;

    BinDelays() = default;
    BinDelays(int bins, long longestHops)
        : _slots(static_cast<int>(longestHops) + 1), _heads(bins, 0),
          _pairs(static_cast<size_t>(bins) * _slots * 2, 0.0f)
    {
    }

    /// A delay of `seconds` in whole hops of `hop` frames at `rate`, the frames rounded, lowered to
    /// a multiple of the overlap when that is 2 or more. Not a number is no delay.
    static long hopsFor(double seconds, double rate, int hop, int overlap)
    {
        const double frames = seconds * rate + 0.5;
        long hops = frames > 0 ? static_cast<long>(std::min(frames, 1e15)) / hop : 0;
        if (overlap >= 2)
            hops -= hops % overlap;
        return hops;
    }

    /// How many values the lines of `bins` bins delaying by up to `longestHops` hold.
    static double valuesFor(int bins, double longestHops) { return 2.0 * bins * (longestHops + 1); }

    struct Pair {
        float magnitude, phase;
    };

    Pair get(int bin, long hops) const
    {
        const int head = _heads[bin];
        const int age = hops > 0 && hops < _slots ? static_cast<int>(hops) : 0;
        const int slot = head < age ? head - age + _slots : head - age;
        const float* pair = &_pairs[(static_cast<size_t>(bin) * _slots + slot) * 2];
        return {pair[0], pair[1]};
    }

    void put(int bin, float magnitude, float phase)
    {
        int& head = _heads[bin];
        float* pair = &_pairs[(static_cast<size_t>(bin) * _slots + head) * 2];
        pair[0] = std::isnan(magnitude) ? 0 : std::clamp(magnitude, -kCeiling, kCeiling);
        pair[1] = phase;
        if (++head == _slots)
            head = 0;
    }

private:
    int _slots = 1;
    std::vector<int> _heads;
    std::vector<float> _pairs;
};

}  // namespace vornic
