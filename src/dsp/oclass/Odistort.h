/*
 * Shapes samples one at a time through a plain function pointer chosen at construction, and keeps
 * nothing between calls.
 */
#pragma once

#include <cmath>

namespace vornic {

/// Applies a transfer function, made for samples of about ±1.
class Odistort {
public:
    using Function = float (*)(float x, float parameter);

    explicit Odistort(Function function = SoftClip) : _function(function) {}

    float next(float x, float parameter = 0) const { return _function(x, parameter); }

    /// A cubic that levels off at ±2/3.
    static float SoftClip(float x, float = 0)
    {
        if (x >= 1)
            return 2.0f / 3;
        if (x <= -1)
            return -2.0f / 3;
        // The slope, 1 - x², reaches 0 at ±1, so the cubic meets the limits without a corner.
        return x - (1.0f / 3) * (x * x * x);
    }

    /// Adds the second harmonic.
    static float SimpleTube(float x, float = 0) { return (x + 0.5f) * (x + 0.5f) - 0.25f; }

    static float VariableClip(float x, float hardness)
    {
        // A negative base with a fractional exponent would give NaN; the sine brings the sign
        // back.
        const double knee = std::pow(std::abs(x), hardness);
        return static_cast<float>(std::sin(static_cast<double>(x)) *
                                  std::pow(std::atan(knee), 1.0 / hardness));
    }

    static float WaveShape(float x, float drive)
    {
        // With drive 3, an input of 1 gives 4 / 4 = 1, and 0.5 gives 1.75 / 2.25, about 0.78.
        const float size = std::abs(x);
        return x * (size + drive) / (x * x + (drive - 1) * size + 1);
    }

private:
    Function _function;
};

}  // namespace vornic
