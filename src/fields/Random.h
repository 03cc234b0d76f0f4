// The random generators behind random fields, random tables and grain streams.
#pragma once

#include "base/RefCounted.h"
#include "dsp/congruential.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vornic {

/// A stream of numbers from `min` to `max`. One seed always gives the same stream. A generator does
/// not guard its state: one thread at a time.
class VORNIC_API Random : public RefCounted {
public:
    virtual double value() = 0;

    void setRange(double min, double max)
    {
        _min = min;
        _max = max;
    }

    /// Only ProbRandom looks at these.
    void setFocus(double mid, double tight)
    {
        _mid = mid;
        _tight = tight;
    }

protected:
    Random(double min, double max, int seed) : _min(min), _max(max), _state(seed) {}

    /// One of the 32,768 values 0, 1/32768, ... 32767/32768.
    double uniform()
    {
        _state = congruential::advance(_state);
        return congruential::unipolar(_state);
    }

    double fitRange(double fraction) const { return _min + fraction * (_max - _min); }

    double _min, _max, _mid = 0, _tight = 0;

private:
    uint32_t _state;
};

/// Every value is equally likely.
class VORNIC_API LinearRandom final : public Random {
public:
    LinearRandom(double min, double max, int seed) : Random(min, max, seed) {}
    double value() override { return fitRange(uniform()); }
};

/// The likelihood falls in a straight line toward `max`.
class VORNIC_API LowLinearRandom final : public Random {
public:
    LowLinearRandom(double min, double max, int seed) : Random(min, max, seed) {}
    double value() override;
};

/// The likelihood rises in a straight line toward `max`.
class VORNIC_API HighLinearRandom final : public Random {
public:
    HighLinearRandom(double min, double max, int seed) : Random(min, max, seed) {}
    double value() override;
};

/// The likelihood falls in straight lines from the middle to both ends.
class VORNIC_API TriangleRandom final : public Random {
public:
    TriangleRandom(double min, double max, int seed) : Random(min, max, seed) {}
    double value() override;
};

/// A bell around the middle, cut off at three standard deviations.
class VORNIC_API GaussianRandom final : public Random {
public:
    GaussianRandom(double min, double max, int seed) : Random(min, max, seed) {}
    double value() override;
};

/// A narrow peak in the middle, with long tails.
class VORNIC_API CauchyRandom final : public Random {
public:
    CauchyRandom(double min, double max, int seed) : Random(min, max, seed) {}
    double value() override;
};

/// Values crowd toward `mid` when `tight` is above 1, and away from it when it is below.
class VORNIC_API ProbRandom final : public Random {
public:
    ProbRandom(double min, double max, double mid, double tight, int seed) : Random(min, max, seed)
    {
        setFocus(mid, tight);
    }
    double value() override;
};

/// One draw around a middle, as the prob generator and the score's prob() make it: a first step
/// chooses the side (above when it is over one half), a second the distance, `range` times that
/// step to the power `exponent`. Gives the distance, negative below the middle.
template <class Uniform>
double offsetAround(Uniform&& uniform, double range, double exponent)
{
    const bool above = uniform() > 0.5;
    const double distance = std::pow(uniform(), exponent) * range;
    return above ? distance : -distance;
}

/// The generators, by the numbers that scores know them by.
enum class Distribution { kLinear, kLow, kHigh, kTriangle, kGaussian, kCauchy, kProb };

/// "linear" or "even", "low", "high", "triangle", "gaussian", "cauchy", "prob".
std::optional<Distribution> distributionNamed(std::string_view name);

/// `mid` and `tight` matter to kProb alone.
Ref<Random> makeRandom(Distribution, double min, double max, double mid, double tight, int seed);

/// The seed that a score asks for: `seed` truncated, or the clock's microseconds if that is 0.
int seedOrClock(double seed);

}  // namespace vornic
