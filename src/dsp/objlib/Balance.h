#pragma once

#include "dsp/firstOrder.h"

namespace vornic {

inline constexpr int kDefaultRmsWindow = 200;

/// Follows the RMS level of a signal. The result is renewed every window + 1 samples.
class RMS : private RmsFollower<double> {
public:
    explicit RMS(double rate) : RmsFollower(rate, kDefaultRmsWindow) {}

    /// The cutoff that smooths the square; 10 Hz at first.
    void setFreq(double frequency) { setSmoothing(frequency); }
    void setWindowSize(int window) { setWindow(window); }
    using RmsFollower::clear;

    double tick(double x) { return step(x); }
    double lastOut() const { return output(); }
};

/// Scales a signal to the level of a comparator, taking new aim every window + 1 samples. The gain
/// starts from 1.
class Balance : private Balancer<double> {
public:
    explicit Balance(double rate) : Balancer(rate, kDefaultRmsWindow, 1) {}

    void setFreq(double frequency) { setSmoothing(frequency); }
    /// A window below 1 is taken as 1.
    void setWindowSize(int window) { setWindow(window); }
    void setInitialGain(double gain) { setGain(gain); }
    void clear() { restart(1); }

    double tick(double x, double comparator) { return step(x, comparator); }
    double lastOut() const { return output(); }
};

}  // namespace vornic
