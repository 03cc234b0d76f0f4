// The spectral delay lines: one for the magnitude and one for the phase of every bin.
#pragma once

#include <vornic/vornic.h>

#include <vector>

namespace vornic {

/// A delay of whole hops for each bin's (magnitude, phase) pair, all in one block that is made
/// once, just long enough for the longest delay that the note can ask for. A pair put h hops ago
/// is read with a delay of h; a delay of 0, or one longer than the lines, reads the oldest pair.
class VORNIC_API BinDelays {
public:
    BinDelays() = default;
    BinDelays(int bins, long longestHops)
        : _slots(static_cast<int>(longestHops) + 1), _heads(bins, 0),
          _pairs(static_cast<size_t>(bins) * _slots * 2, 0.0f)
    {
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
        pair[0] = magnitude;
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
