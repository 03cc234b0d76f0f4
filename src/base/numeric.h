// The checks through which a number from a score, a file or the host becomes an integer, a size or
// a phase. All of them take any double, NaN and the infinities included.
#pragma once

#include <cmath>
#include <concepts>
#include <cstddef>
#include <limits>
#include <numbers>
#include <optional>

namespace vornic {

inline constexpr double kPi = std::numbers::pi;
inline constexpr double kTwoPi = 2 * std::numbers::pi;

/// The sample value of a full-scale signal, everywhere inside the engine.
inline constexpr double kFullScale = 32768;

/// The most elements that a score or a file may have us allocate in one piece.
inline constexpr int kMaxAllocation = 1 << 26;

/// Truncates toward zero like a cast, but stops at the ends of the type. NaN gives the lowest
/// value, so that it fails any range check that follows.
template <std::integral Int = int>
constexpr Int saturate(double x)
{
    using Limits = std::numeric_limits<Int>;
    if (x >= static_cast<double>(Limits::max()))
        return Limits::max();
    return x > static_cast<double>(Limits::min()) ? static_cast<Int>(x) : Limits::min();
}

/// Like std::clamp, but NaN gives `low`.
template <std::floating_point Real>
constexpr Real confine(Real x, std::type_identity_t<Real> low, std::type_identity_t<Real> high)
{
    return x > high ? high : x >= low ? x : low;
}

/// `count`, truncated, if it lies in 0 to `limit`; nothing if it is negative, absurd or NaN.
constexpr std::optional<int> checkedSize(double count, int limit = kMaxAllocation)
{
    if (count > -1 && count < limit + 1.0)
        return static_cast<int>(count);
    return std::nullopt;
}

/// Brings a phase into [0, period) in constant time. A phase that is not finite becomes 0.
template <std::floating_point Real>
inline Real wrapPhase(Real phase, std::type_identity_t<Real> period)
{
    if (phase >= 0 && phase < period) [[likely]]
        return phase;
    phase = phase >= period && phase < 2 * period ? phase - period : std::fmod(phase, period);
    if (phase < 0)
        phase += period;
    return phase < period ? phase : 0;  // NaN, or a tiny negative phase that rounded up
}

}  // namespace vornic
