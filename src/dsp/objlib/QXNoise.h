// Noise from -1 to 1. All these objects draw from one process-wide sequence, which making or
// seeding any of them restarts. Any thread may do either. A seed of 0 is taken from the clock.
#pragma once

#include "dsp/objlib/QXFilter.h"

#include <vornic/vornic.h>

#include <algorithm>
#include <cstdint>

namespace vornic {

/// White noise.
class VORNIC_API QXNoise : public QXFilter {
public:
    explicit QXNoise(uint32_t firstSeed = 0) { seed(firstSeed); }

    static void seed(uint32_t seed);

    double tick() { return _lastOut = (draw() - 1073741823.0) * 9.3132258e-10; }

private:
    /// From 0 to 2^31 - 1.
    static int32_t draw();
};

/// Holds each value for a number of samples, at least 1.
class VORNIC_API SubNoise : public QXNoise {
public:
    explicit SubNoise(int holdLength = 15, uint32_t seed = 0) : QXNoise(seed)
    {
        setHowOften(holdLength);
    }

    void setHowOften(int holdLength) { _holdLength = std::max(holdLength, 1); }

    double tick()
    {
        if (_countdown == 0) {
            QXNoise::tick();
            _countdown = _holdLength;
        }
        --_countdown;
        return _lastOut;
    }

protected:
    int _holdLength = 1;

private:
    int _countdown = 0;
};

/// Ramps to each new value over the hold length, starting from 0.
class VORNIC_API SubNoiseL : private SubNoise {
public:
    using SubNoise::SubNoise;

    using SubNoise::seed, SubNoise::setHowOften;

    double tick()
    {
        if (const double held = SubNoise::tick(); held != _target) {
            _increment = (held - _target) / _holdLength;
            _target = held;
        }
        return _output += _increment;
    }

    double lastOut() const { return _output; }

private:
    double _target = 0, _increment = 0, _output = 0;
};

}  // namespace vornic
