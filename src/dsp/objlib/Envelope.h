#pragma once

#include <vornic/vornic.h>

#include <algorithm>

namespace vornic {

/// A straight ramp toward a target. It starts at rest at 0, with a rate of 0.001 per sample.
class VORNIC_API Envelope {
public:
    explicit Envelope(double sampleRate) : _sampleRate(sampleRate) {}

    void keyOn() { setTarget(1); }
    void keyOff() { setTarget(0); }

    // Both make a negative argument positive, with a complaint on standard error.
    /// The change per sample.
    void setRate(double rate);
    /// The seconds taken to cover a distance of 1.
    void setTime(double seconds);

    void setTarget(double target)
    {
        _target = target;
        _moving = _moving || _value != target;
    }

    /// Jumps there, and rests.
    void setValue(double value)
    {
        _value = _target = value;
        _moving = false;
    }

    /// 1 while moving, 0 at rest.
    int getState() const { return _moving; }

    double tick()
    {
        if (_moving) {
            _value = _value < _target ? std::min(_target, _value + _rate)
                                      : std::max(_target, _value - _rate);
            _moving = _value != _target;
        }
        return _value;
    }

    /// Ticks, and returns the state.
    int informTick()
    {
        tick();
        return getState();
    }

    double lastOut() const { return _value; }

private:
    double _sampleRate;
    double _value = 0;
    double _target = 0;
    double _rate = 0.001;
    bool _moving = false;
};

}  // namespace vornic
