#pragma once

#include "dsp/toolkit/Toolkit.h"

#include <cstdint>

namespace vornic::toolkit {

/// White noise in [−1, 1). Every object has a sequence of its own, so no two notes are alike and
/// none takes a lock.
class VORNIC_API Noise {
public:
    Noise();

    /// A draw in [0, 1), which leaves lastOut() as it is.
    double uniform()
    {
        _state = _state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<int32_t>(_state >> 33) * 0x1p-31;
    }

    double tick() { return _lastOut = 2 * uniform() - 1; }
    double lastOut() const { return _lastOut; }

    std::span<double> tick(std::span<double> samples)
    {
        std::ranges::generate(samples, [this] { return tick(); });
        return samples;
    }

private:
    uint64_t _state;
    double _lastOut = 0;
};

}  // namespace vornic::toolkit
