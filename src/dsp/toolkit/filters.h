// The toolkit's filters. All compute y = gain (b0 x + b1 x1 + …) − (a1 y1 + a2 y2 + …), and keep
// their history when their coefficients change.
#pragma once

#include "dsp/toolkit/Toolkit.h"

#include <vector>

namespace vornic::toolkit {

/// A block with a gain on its input.
template <class Derived>
class GainBlock : public Block<Derived> {
public:
    void setGain(double gain) { _gain = gain; }
    double getGain() const { return _gain; }

protected:
    double _gain = 1;
};

/// A filter of any order, which starts as a plain wire. The setters divide all coefficients by
/// a[0], clear a history whose length changes, and throw a ToolkitError for an empty list or an
/// a[0] of 0.
class VORNIC_API Filter : public GainBlock<Filter> {
public:
    using Coefficients = std::span<const double>;

    Filter() = default;
    Filter(Coefficients b, Coefficients a) { setCoefficients(b, a); }

    void setCoefficients(Coefficients b, Coefficients a);
    void setNumerator(Coefficients b);
    void setDenominator(Coefficients a);
    void clear();

    using Block::tick;
    double tick(double input);

private:
    std::vector<double> _b{1}, _a{1};
    std::vector<double> _inputs{0}, _outputs{0};  // newest first
};

/// Two poles and two zeros; starts as a plain wire. Frequencies are in Hz.
class BiQuad : public GainBlock<BiQuad> {
public:
    void setB0(double b0) { _b0 = b0; }
    void setB1(double b1) { _b1 = b1; }
    void setB2(double b2) { _b2 = b2; }
    void setA1(double a1) { _a1 = a1; }
    void setA2(double a2) { _a2 = a2; }

    /// Places the poles. `normalize` also puts zeros at 0 Hz and the Nyquist frequency, for a peak
    /// gain of 1.
    void setResonance(double frequency, double radius, bool normalize = false)
    {
        _a2 = radius * radius;
        _a1 = pairCoefficient(frequency, radius);
        if (normalize)
            setEdgeZeroes(0.5 - 0.5 * _a2);
    }

    void setNotch(double frequency, double radius)
    {
        _b2 = radius * radius;
        _b1 = pairCoefficient(frequency, radius);
    }

    /// Makes the gain of a resonance the same at any frequency.
    void setEqualGainZeroes() { setEdgeZeroes(1); }

    void clear() { _in1 = _in2 = _lastOut = _out2 = 0; }

    using Block::tick;
    double tick(double input)
    {
        const double in = _gain * input;
        const double out = _b0 * in + _b1 * _in1 + _b2 * _in2 - (_a1 * _lastOut + _a2 * _out2);
        _in2 = std::exchange(_in1, in);
        _out2 = std::exchange(_lastOut, out);
        return out;
    }

private:
    void setEdgeZeroes(double scale)
    {
        _b0 = scale;
        _b1 = 0;
        _b2 = -scale;
    }

    double _b0 = 1, _b1 = 0, _b2 = 0, _a1 = 0, _a2 = 0;
    double _in1 = 0, _in2 = 0, _out2 = 0;
};

/// One pole, at 0.9 unless given, with a peak gain of 1.
class OnePole : public GainBlock<OnePole> {
public:
    OnePole() = default;
    explicit OnePole(double pole) { setPole(pole); }

    void setB0(double b0) { _b0 = b0; }
    void setA1(double a1) { _a1 = a1; }

    void setPole(double pole)
    {
        _b0 = 1 - std::abs(pole);
        _a1 = -pole;
    }

    void clear() { _lastOut = 0; }

    using Block::tick;
    double tick(double input) { return _lastOut = _b0 * _gain * input - _a1 * _lastOut; }

private:
    double _b0 = 0.1, _a1 = -0.9;
};

/// One zero, at −1 (the mean of two samples) unless given, with a peak gain of 1.
class OneZero : public GainBlock<OneZero> {
public:
    OneZero() = default;
    explicit OneZero(double zero) { setZero(zero); }

    void setB0(double b0) { _b0 = b0; }
    void setB1(double b1) { _b1 = b1; }

    void setZero(double zero)
    {
        _b0 = 1 / (1 + std::abs(zero));
        _b1 = -zero * _b0;
    }

    void clear() { _in1 = _lastOut = 0; }

    using Block::tick;
    double tick(double input)
    {
        _lastOut = _b0 * _gain * input + _b1 * _in1;
        _in1 = _gain * input;
        return _lastOut;
    }

private:
    double _b0 = 0.5, _b1 = 0.5;
    double _in1 = 0;
};

/// One pole and one zero; starts as a plain wire.
class PoleZero : public GainBlock<PoleZero> {
public:
    void setB0(double b0) { _b0 = b0; }
    void setB1(double b1) { _b1 = b1; }
    void setA1(double a1) { _a1 = a1; }

    void setAllpass(double coefficient)
    {
        _b0 = _a1 = coefficient;
        _b1 = 1;
    }

    /// Blocks DC. The nearer the pole is to 1, the less else it takes away.
    void setBlockZero(double pole = 0.99)
    {
        _b0 = 1;
        _b1 = -1;
        _a1 = -pole;
    }

    void clear() { _in1 = _lastOut = 0; }

    using Block::tick;
    double tick(double input)
    {
        _lastOut = _b0 * _gain * input + _b1 * _in1 - _a1 * _lastOut;
        _in1 = _gain * input;
        return _lastOut;
    }

private:
    double _b0 = 1, _b1 = 0, _a1 = 0;
    double _in1 = 0;
};

}  // namespace vornic::toolkit
