#pragma once

#include "dsp/congruential.h"
#include "dsp/timeSeed.h"

namespace vornic {

/// Uniform noise of 15 bits, from a sequence of its own that the seed repeats.
class Orand {
public:
    Orand() = default;
    explicit Orand(int seed) : _state(seed) {}

    void seed(int seed) { _state = seed; }
    void timeseed() { _state = timeSeed(); }

    /// In [0, 1).
    float random() { return congruential::unipolar(advance()); }
    /// In [-1, 1).
    float rand() { return congruential::bipolar(advance()); }
    float range(float low, float high) { return low + random() * (high - low); }

private:
    uint32_t advance() { return _state = congruential::advance(_state); }

    uint32_t _state = 1;
};

}  // namespace vornic
