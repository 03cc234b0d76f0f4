// The linear congruential sequence behind rrand, brrand and Orand: 15 random bits per step.
#pragma once

#include <cstdint>

namespace vornic::congruential {

constexpr uint32_t advance(uint32_t state)
{
    return state * 1103515245u + 12345u;
}

/// In [0, 1).
constexpr float unipolar(uint32_t state)
{
    return static_cast<float>((state >> 16) & 0x7fff) / 32768;
}

/// In [-1, 1).
constexpr float bipolar(uint32_t state)
{
    return unipolar(state) * 2 - 1;
}

}  // namespace vornic::congruential
