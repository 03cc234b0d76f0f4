#pragma once

#include "dsp/firstOrder.h"

namespace vornic {

/// Follows the RMS level of a signal. The result is renewed every window + 1 samples.
class Orms : private RmsFollower<float> {
public:
    Orms(float rate, int window) : RmsFollower(rate, window) {}

    using RmsFollower::clear;
    void setwindow(int window) { setWindow(window); }

    float next(float x) { return step(x); }
    float last() const { return output(); }
};

/// Scales a signal to the level of a comparator, taking new aim every window + 1 samples. The gain
/// starts from 0.
class Obalance : private Balancer<float> {
public:
    Obalance(float rate, int window) : Balancer(rate, window, 0) {}

    /// Returns the window, which is at least 1.
    int setwindow(int window) { return setWindow(window); }
    void clear() { restart(0); }

    float next(float x, float comparator) { return step(x, comparator); }
    float last() const { return output(); }
};

}  // namespace vornic
