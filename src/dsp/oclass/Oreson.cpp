#include "dsp/oclass/Oreson.h"

#include "base/numeric.h"

namespace vornic {

void Oreson::setparams(float centre, float bandwidth)
{
    _b2 = static_cast<float>(std::exp(-kTwoPi * bandwidth / _rate));
    const double b2 = _b2;
    _b1 = static_cast<float>(std::cos(kTwoPi * centre / _rate) * 4 * b2 / (1 + b2));
    const double b1 = _b1;

    // Rounding can take the square of the gain below 0 when the band is low and narrow.
    const auto root = [](double square) { return square > 0 ? std::sqrt(square) : 0; };
    if (_scale == NoScale)
        _a0 = 1;
    else if (_scale == PeakScale)
        _a0 = static_cast<float>((1 - b2) * (b2 > 0 ? root(1 - b1 * b1 / (4 * b2)) : 1));
    else
        _a0 = static_cast<float>(root(((1 + b2) * (1 + b2) - b1 * b1) * (1 - b2) / (1 + b2)));
}

}  // namespace vornic
