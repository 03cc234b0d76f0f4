#pragma once

#include <vornic/vornic.h>

#include <optional>

namespace vornic {

/// The responses of an equaliser section. Scores may give these numbers.
enum class EqType : int {
    kLowPass,
    kHighPass,
    kBandPassSkirt,  ///< peak gain Q
    kBandPass,       ///< peak gain 0 dB
    kNotch,
    kAllPass,
    kPeaking,
    kLowShelf,
    kHighShelf,
    kInvalid,
};

/// Of (b0 + b1 z^-1 + b2 z^-2) ÷ (1 + a1 z^-1 + a2 z^-2).
template <typename Real>
struct BiquadCoefficients {
    Real b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

/// Designs an equaliser section, in float or double throughout. The gain, in dB, matters only to
/// the peak and the shelves. Nothing comes of an invalid type, or of settings (such as a Q of 0)
/// that give no finite coefficients.
template <typename Real>
VORNIC_API std::optional<BiquadCoefficients<Real>>
designEqualizer(EqType type, Real rate, Real frequency, Real q, Real gain);

/// An equaliser section in direct form I, silent until its first design.
template <typename Real>
class EqualizerSection {
public:
    EqualizerSection() = default;
    EqualizerSection(Real rate, EqType type) : _rate(rate), _type(type) {}

    void clear() { _x1 = _x2 = _y1 = _y2 = 0; }

    EqType type() const { return _type; }
    /// Takes effect at the next design, which keeps the history.
    void setType(EqType type) { _type = type; }

protected:
    /// Keeps the history. False, and nothing changes, if there is no such filter.
    bool design(Real frequency, Real q, Real gain)
    {
        const auto designed = designEqualizer(_type, _rate, frequency, q, gain);
        _c = designed.value_or(_c);
        return designed.has_value();
    }

    Real step(Real x)
    {
        const Real y = _c.b0 * x + _c.b1 * _x1 + _c.b2 * _x2 - _c.a1 * _y1 - _c.a2 * _y2;
        _x2 = _x1;
        _x1 = x;
        _y2 = _y1;
        return _y1 = y;
    }

    Real output() const { return _y1; }

private:
    Real _rate = 1;
    EqType _type = EqType::kInvalid;
    BiquadCoefficients<Real> _c;
    Real _x1 = 0, _x2 = 0, _y1 = 0, _y2 = 0;
};

}  // namespace vornic
