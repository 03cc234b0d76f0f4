// The score's arithmetic, registered through legacy<>.
#pragma once

#include "functions/legacy.h"

#include <cmath>

namespace vornic {

inline double m_sin(double radians)
{
    return std::sin(radians);
}
inline double m_cos(double radians)
{
    return std::cos(radians);
}
inline double m_pow(double x, double y)
{
    return std::pow(x, y);
}
inline double m_abs(float x)
{
    return std::abs(x);
}

/// Toward zero, and never the -0 that std::trunc can give.
inline double m_trunc(double x)
{
    return std::trunc(x) + 0.0;
}

/// Negative numbers come out one too high (-1.7 gives -1), and scores rely on it.
inline double m_round(float x)
{
    return m_trunc(x + 0.5);
}

double m_sqrt(double x);
double m_log(float x);
double m_ln(float x);

double m_mod(float x, float modulus);
double m_wrap(float x, float limit);
double m_fwrap(float x, float limit);

double m_max(Singles values);
double m_min(Singles values);
double m_constrain(double value, double a, double b);
double m_map(double value, double low, double high, double outLow, std::optional<double> outHigh);

}  // namespace vornic
