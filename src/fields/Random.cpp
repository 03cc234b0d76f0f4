/*
 * Shapes steps of a seeded uniform stream into draws of differing likelihood. Generators with a
 * fixed curve make a fraction from 0 to 1 and let fitRange() stretch it, while ProbRandom works in
 * the range's own units. Those that reject draws step again, so the number of steps behind one
 * value can vary.
 */
#include "fields/Random.h"

#include "base/numeric.h"
#include "dsp/timeSeed.h"

#include <algorithm>

namespace vornic {

double LowLinearRandom::value()
{
    // The smaller of two steps exceeds x with probability (1 - x) squared, so half the fractions
    // lie below about 0.29.
    return fitRange(std::min(uniform(), uniform()));
}

double HighLinearRandom::value()
{
    return fitRange(std::max(uniform(), uniform()));
}

double TriangleRandom::value()
{
    return fitRange((uniform() + uniform()) * 0.5);
}

double GaussianRandom::value()
{
    constexpr int kSteps = 12;  // their sum has a standard deviation of 1
    constexpr double kDeviation = 0.166666;
    for (;;) {
        double sum = 0;
        for (int i = 0; i < kSteps; ++i)
            sum += uniform();
        // The sum averages 6, so a sum of 9 gives 3 * 0.166666 + 0.5 = 0.999998, just inside.
        // Larger sums are drawn afresh: clipping would heap values on the ends.
        const double fraction = (sum - kSteps / 2) * kDeviation + 0.5;
        if (fraction >= 0 && fraction <= 1)
            return fitRange(fraction);
    }
}

double CauchyRandom::value()
{
    // A step of 0.25 has a tangent of 1 and gives 0.50628. The fraction leaves 0 to 1 once the
    // tangent passes about 79.6 either way.
    constexpr double kSpread = 0.00628338;
    for (;;) {
        // The pole of the tangent, at a step of one half, is far out of range like its neighbours.
        const double fraction = std::tan(uniform() * kPi) * kSpread + 0.5;
        if (fraction >= 0 && fraction <= 1)
            return fitRange(fraction);
    }
}

double ProbRandom::value()
{
    constexpr int kMaxTries = 100;
    const double above = _max - _mid, below = _mid - _min;
    double offset = 0;
    for (int i = 0; i < kMaxTries; ++i) {
        // The wider side sets the reach: from 0 to 10 with `_mid` at 2 it is 8, so an offset of -3
        // lands on -1 and is drawn again.
        offset = offsetAround([this] { return uniform(); }, std::max(above, below), _tight);
        const double draw = _mid + offset;
        if (draw >= _min && draw <= _max)
            return draw;
    }
    // The range is empty, or rounding puts every draw just outside it.
    const double distance = std::abs(offset);
    return confine(above > below ? _mid + distance : _mid - distance, _min, _max);
}

std::optional<Distribution> distributionNamed(std::string_view name)
{
    using enum Distribution;
    constexpr std::pair<std::string_view, Distribution> kNames[] = {
        {"even", kLinear},       {"linear", kLinear},     {"low", kLow},       {"high", kHigh},
        {"triangle", kTriangle}, {"gaussian", kGaussian}, {"cauchy", kCauchy}, {"prob", kProb},
    };
    for (const auto& [known, distribution] : kNames)
        if (known == name)
            return distribution;
    return std::nullopt;
}

Ref<Random> makeRandom(Distribution kind, double min, double max, double mid, double tight,
                       int seed)
{
    switch (kind) {
    case Distribution::kLinear:
        return makeRef<LinearRandom>(min, max, seed);
    case Distribution::kLow:
        return makeRef<LowLinearRandom>(min, max, seed);
    case Distribution::kHigh:
        return makeRef<HighLinearRandom>(min, max, seed);
    case Distribution::kTriangle:
        return makeRef<TriangleRandom>(min, max, seed);
    case Distribution::kGaussian:
        return makeRef<GaussianRandom>(min, max, seed);
    case Distribution::kCauchy:
        return makeRef<CauchyRandom>(min, max, seed);
    case Distribution::kProb:
        return makeRef<ProbRandom>(min, max, mid, tight, seed);
    }
    // Reached only by a number outside the enum that was cast to Distribution.
    return nullptr;
}

int seedOrClock(double seed)
{
    if (const int given = saturate(seed); given != 0)
        return given;
    return static_cast<int>(timeSeed());
}

}  // namespace vornic
