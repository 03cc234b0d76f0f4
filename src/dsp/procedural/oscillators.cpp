#include "dsp/procedural/oscillators.h"

#include <cstdint>

namespace vornic {
namespace {

/// The closed form of a sum of cosines: sin(kθ) ÷ sin(θ) with k = 2 × harmonics + 1. Where the
/// divisor is 0, or nearer to it than `tiny`, the pulse is at its peak.
inline float pulse(float amplitude, float increment, float harmonics, std::span<const double> sine,
                   float& phase, float tiny)
{
    constexpr int kMask = kBuzzTableLength - 1;
    const auto now = static_cast<float>(stepPhase(phase, increment, kBuzzTableLength));
    if (sine.size() < kBuzzTableLength || harmonics == 0 || !std::isfinite(harmonics))
        return 0;

    const int i = static_cast<int>(now);
    const float k = 2 * harmonics + 1;
    // Quantised, so that the divisor is read at the same angle as the truncated dividend.
    const float fraction = k != 0 ? static_cast<float>(saturate((now - i) * k)) / k : 0;
    const auto divisor = static_cast<float>(sine[i] + fraction * (sine[(i + 1) & kMask] - sine[i]));
    if (divisor == 0 || std::abs(divisor) < tiny)
        return amplitude;
    const auto dividend = static_cast<float>(sine[saturate<int64_t>(k * now) & kMask]);
    return (dividend / divisor - 1) * amplitude / (2 * harmonics);
}

}  // namespace

float buzz(float amplitude, float increment, float harmonics, std::span<const double> sine,
           float& phase)
{
    return pulse(amplitude, increment, harmonics, sine, phase, 1e-7f);
}

void bbuzz(float amplitude, float increment, float harmonics, std::span<const double> sine,
           float& phase, std::span<float> out)
{
    for (float& sample : out)
        sample = pulse(amplitude, increment, harmonics, sine, phase, 0);
}

}  // namespace vornic
