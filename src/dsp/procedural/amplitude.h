// Conversions of level.
#pragma once

#include <cmath>

namespace vornic {

inline double ampdb(float decibels)
{
    return std::pow(10.0, decibels / 20.0);
}

/// Minus infinity for 0.
inline double dbamp(float amplitude)
{
    return 20 * std::log10(std::abs(static_cast<double>(amplitude)));
}

/// The gain that keeps the power of a linear pan (0 to 1) constant.
inline float boost(float pan)
{
    return static_cast<float>(1 / std::sqrt((1.0 - pan) * (1.0 - pan) + pan * pan));
}

}  // namespace vornic
