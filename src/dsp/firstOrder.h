// First-order filters and the level followers built on them, in either precision. The O classes
// and the object library each give them their own names.
#pragma once

#include "base/numeric.h"

#include <algorithm>
#include <climits>

namespace vornic {

/// The pole of a lowpass that is 3 dB down at `frequency`. A negative frequency gives the negative
/// pole of a highpass.
inline double poleForCutoff(double frequency, double rate)
{
    const double c = std::cos(kTwoPi * frequency / rate);
    const double t = frequency >= 0 ? 2 - c : 2 + c;
    const double pole = t - std::sqrt(t * t - 1);
    return frequency >= 0 ? pole : -pole;
}

template <typename Real>
struct OnePoleSection {
    Real inputGain = Real(0.1);
    Real pole = Real(0.9);
    Real output = 0;

    /// `gain` is that of the response's peak.
    void setPole(double newPole, Real gain = 1)
    {
        pole = static_cast<Real>(newPole);
        inputGain = gain * (1 - std::abs(pole));
    }

    Real step(Real x) { return output = inputGain * x + pole * output; }
};

template <typename Real>
class DcBlocker {
public:
    void clear() { _x1 = _y1 = 0; }

protected:
    Real step(Real x)
    {
        constexpr Real kPole = 0.99;
        _y1 = x - _x1 + kPole * _y1;
        _x1 = x;
        return _y1;
    }

    Real output() const { return _y1; }

private:
    Real _x1 = 0, _y1 = 0;
};

/// Smooths the square of a signal at 10 Hz, and takes the root on the first step and then on every
/// (window + 1)th.
template <typename Real>
class RmsFollower {
public:
    RmsFollower(Real rate, int window) : _rate(rate), _window(window) { setSmoothing(10); }

    void setSmoothing(Real hz) { _smoother.setPole(poleForCutoff(hz, _rate)); }

    void setWindow(int window)
    {
        _window = window;
        _countdown = 0;
    }

    void clear()
    {
        _level = _smoother.output = 0;
        _countdown = 0;
    }

    Real step(Real x)
    {
        const Real power = _smoother.step(x * x);
        if (_countdown > 0) {
            --_countdown;
            return _level;
        }
        _countdown = _window;
        return _level = std::sqrt(power);
    }

    Real output() const { return _level; }

private:
    Real _rate;
    int _window;
    int _countdown = 0;
    Real _level = 0;
    OnePoleSection<Real> _smoother;
};

/// Scales a signal to the level of another.
template <typename Real>
class Balancer {
protected:
    Balancer(Real rate, int window, Real gain) : _input(rate, 0), _comparator(rate, 0), _gain(gain)
    {
        setWindow(window);
    }

    /// Returns the window, which is at least 1.
    int setWindow(int window)
    {
        _window = std::clamp(window, 1, INT_MAX - 1);
        _countdown = _window + 1;
        _input.setWindow(_window);
        _comparator.setWindow(_window);
        return _window;
    }

    void setSmoothing(Real hz)
    {
        _input.setSmoothing(hz);
        _comparator.setSmoothing(hz);
    }

    void setGain(Real gain) { _gain = gain; }

    void restart(Real gain)
    {
        _input.clear();
        _comparator.clear();
        _countdown = 0;
        _increment = _output = 0;
        _gain = gain;
    }

    Real step(Real x, Real comparator)
    {
        const Real have = _input.step(x), want = _comparator.step(comparator);
        // A ramp laid out for one window runs for window + 1 steps, and so overshoots a little.
        if (_countdown-- <= 0) {
            _increment = ((have != 0 ? want / have : want) - _gain) / _window;
            _countdown = _window;
        }
        _output = x * _gain;
        _gain += _increment;
        return _output;
    }

    Real output() const { return _output; }

private:
    RmsFollower<Real> _input, _comparator;
    int _window = 1;
    int _countdown = 0;
    Real _gain;
    Real _increment = 0;
    Real _output = 0;
};

}  // namespace vornic
