/*
 * Turns the type, frequency, Q and gain of an equaliser section into five biquad coefficients.
 * designEqualizer converts the frequency to an angle per sample, has terms() work out six raw
 * terms for the type, and divides them by a0. Inputs are not checked beforehand: bad ones show up
 * as a result that is not finite. Nothing is kept between calls.
 */
#include "dsp/Biquad.h"

#include "base/numeric.h"

#include <array>

namespace vornic {
namespace {

/// b0, b1, b2, a0, a1, a2
template <typename Real>
using Terms = std::array<Real, 6>;

template <typename Real>
Terms<Real> lowShelf(Real c, Real alpha, Real a)
{
    // `a` is the square root of the shelf's linear gain, which comes to a * a at zero frequency:
    // 20 dB gives about 3.162, hence 10. At 0 dB, `a` is 1, numerator and denominator are equal,
    // and the signal passes unchanged.
    const Real beta = 2 * std::sqrt(a) * alpha;
    const Real top = (a + 1) - (a - 1) * c, bottom = (a + 1) + (a - 1) * c;
    return {a * (top + beta), 2 * a * ((a - 1) - (a + 1) * c), a * (top - beta),
            bottom + beta,    -2 * ((a - 1) + (a + 1) * c),    bottom - beta};
}

template <typename Real>
Terms<Real> terms(EqType type, Real omega, Real q, Real gain)
{
    const Real s = std::sin(omega), c = std::cos(omega), alpha = s / (2 * q);
    // Called only for the peak and the shelves, so the gain cannot affect the other types.
    const auto amplitude = [&] { return static_cast<Real>(std::pow(10.0, gain / 40.0)); };
    const auto overResonance = [&](Real b0, Real b1, Real b2) {
        return Terms<Real>{b0, b1, b2, 1 + alpha, -2 * c, 1 - alpha};
    };

    switch (type) {
    case EqType::kLowPass:
        return overResonance((1 - c) / 2, 1 - c, (1 - c) / 2);
    case EqType::kHighPass:
        return overResonance((1 + c) / 2, -(1 + c), (1 + c) / 2);
    case EqType::kBandPassSkirt:
        return overResonance(s / 2, 0, -s / 2);
    case EqType::kBandPass:
        return overResonance(alpha, 0, -alpha);
    case EqType::kNotch:
        return overResonance(1, -2 * c, 1);
    case EqType::kAllPass:
        return overResonance(1 - alpha, -2 * c, 1 + alpha);
    case EqType::kPeaking: {
        const Real a = amplitude();
        return {1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a};
    }
    case EqType::kLowShelf:
        return lowShelf(c, alpha, amplitude());
    case EqType::kHighShelf: {  // the low shelf, mirrored about a quarter of the rate
        // Negating c, b1 and a1 swaps the two ends of the spectrum, while the sine, and so alpha,
        // stays the same. A high shelf at 0.1 of the rate is thus a low shelf at 0.4, mirrored.
        const auto [b0, b1, b2, a0, a1, a2] = lowShelf(-c, alpha, amplitude());
        return {b0, -b1, b2, a0, -a1, a2};
    }
    default:
        // All zeros, a0 included, so the division in designEqualizer gives NaN and the design is
        // refused.
        return {};
    }
}

}  // namespace

template <typename Real>
std::optional<BiquadCoefficients<Real>> designEqualizer(EqType type, Real rate, Real frequency,
                                                        Real q, Real gain)
{
    const auto omega = static_cast<Real>(kTwoPi * frequency / rate);
    const auto [b0, b1, b2, a0, a1, a2] = terms(type, omega, q, gain);
    const BiquadCoefficients<Real> c{b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
    // One infinity or NaN among the five spoils the sum, so a single test covers them all.
    if (!std::isfinite(c.b0 + c.b1 + c.b2 + c.a1 + c.a2))
        return std::nullopt;
    return c;
}

template std::optional<BiquadCoefficients<float>> designEqualizer(EqType, float, float, float,
                                                                  float);
template std::optional<BiquadCoefficients<double>> designEqualizer(EqType, double, double, double,
                                                                   double);

}  // namespace vornic
