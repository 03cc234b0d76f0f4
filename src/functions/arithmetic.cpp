#include "functions/arithmetic.h"

#include "functions/refuse.h"

namespace vornic {
namespace {

/// What min() gives for no arguments; max() gives its negative.
constexpr float kExtreme = 1e22f;

double positive(const char* name, float x)
{
    if (x <= 0)
        refuse(name, "argument cannot be <= 0");
    return x;
}

/// Steps `x` by `limit` until it lies between 0 and `limit`, both included.
template <class Real>
Real wrapInto(Real x, Real limit)
{
    if (limit == 0)
        return 0;
    if (limit < 0)
        return 0 - wrapInto(-x, -limit);

    // Each step rounds, and that decides on which side of the limit a result falls. So the steps
    // are really taken, unless there would be too many.
    constexpr Real kMaxSteps = 4096;
    if (std::abs(x) / limit > kMaxSteps) {
        const Real rest = std::fmod(x, limit) + 0;
        x = rest == 0 && x > 0 ? limit : rest;
    }
    while (x > limit)
        x -= limit;
    while (x < 0)
        x += limit;
    return x;
}

}  // namespace

double m_sqrt(double x)
{
    if (static_cast<float>(x) < 0)
        refuse("sqrt", "argument cannot be < 0");
    return std::sqrt(x);
}

double m_log(float x)
{
    return std::log10(positive("log", x));
}

double m_ln(float x)
{
    return std::log(positive("ln", x));
}

double m_mod(float x, float modulus)
{
    if (!(modulus >= 1))
        refuse("mod", "Modulus must be >= 1");
    return std::fmod(m_trunc(x), m_trunc(modulus)) + 0.0;
}

double m_wrap(float x, float limit)
{
    return wrapInto(m_trunc(x), m_trunc(limit));
}

double m_fwrap(float x, float limit)
{
    return wrapInto(x, limit);
}

double m_max(Singles values)
{
    float largest = -kExtreme;
    for (float value : values)
        largest = std::max(largest, value);
    return largest;
}

double m_min(Singles values)
{
    float smallest = kExtreme;
    for (float value : values)
        smallest = std::min(smallest, value);
    return smallest;
}

double m_constrain(double value, double a, double b)
{
    return std::min(std::max(value, std::min(a, b)), std::max(a, b));
}

double m_map(double value, double low, double high, double outLow, std::optional<double> outHigh)
{
    if (!outHigh)
        return low + (high - low) * value;
    return (value - low) / (high - low) * (*outHigh - outLow) + outLow;
}

}  // namespace vornic
