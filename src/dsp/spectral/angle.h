#pragma once

#include <cmath>

namespace vornic {

/// The angle of re + j·im in radians, from −π to π, as atan2 gives it. It is worked out in double
/// precision and rounded once, so that it is the same float on every processor: the C library's
/// single-precision atan2 differs in the last place between processors for some inputs.
inline float angleOf(float re, float im)
{
    return static_cast<float>(std::atan2(static_cast<double>(im), static_cast<double>(re)));
}

}  // namespace vornic
