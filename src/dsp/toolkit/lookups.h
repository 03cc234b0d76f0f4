// The nonlinear curves that keep the blown and bowed models sounding.
#pragma once

#include "dsp/toolkit/Toolkit.h"

namespace vornic::toolkit {

/// A curve that can be shifted and tilted.
template <class Derived>
class AdjustableCurve : public Block<Derived> {
public:
    void setOffset(double offset) { _offset = offset; }
    void setSlope(double slope) { _slope = slope; }

protected:
    AdjustableCurve(double offset, double slope) : _offset(offset), _slope(slope) {}

    double _offset, _slope;
};

/// The grip of a bow, 0 to 1, for its velocity against the string. A steeper slope slips sooner.
class BowTabl : public AdjustableCurve<BowTabl> {
public:
    explicit BowTabl(double slope = 0.1) : AdjustableCurve(0, slope) {}

    using Block::tick;
    double tick(double velocity)
    {
        const double slip = std::abs((velocity + _offset) * _slope) + 0.75;
        return _lastOut = slip > 1 ? std::pow(slip, -4.0) : 1;
    }
};

/// The flow of an air jet, −1 to 1, for the pressure across it.
class JetTabl : public Block<JetTabl> {
public:
    using Block::tick;
    double tick(double pressure)
    {
        return _lastOut = std::clamp(pressure * (pressure * pressure - 1), -1.0, 1.0);
    }
};

/// How much a reed reflects, −1 to 1, for the pressure across it.
class ReedTabl : public AdjustableCurve<ReedTabl> {
public:
    explicit ReedTabl(double offset = 0.6, double slope = -0.8) : AdjustableCurve(offset, slope) {}

    using Block::tick;
    double tick(double pressure)
    {
        return _lastOut = std::clamp(_offset + _slope * pressure, -1.0, 1.0);
    }
};

}  // namespace vornic::toolkit
