// Combs whose delay, in samples, may change with every tick, up to twice the loop time (in seconds)
// that they were made for.
#pragma once

#include "dsp/objlib/DLine.h"

namespace vornic {

/// An interpolating line that is told its delay with every sample, and acts only on a change.
class SweptLine : public QXFilter {
public:
    SweptLine(double rate, double loopTime) : _line(saturate(rate * loopTime * 2)) {}

    void clear()
    {
        _line.clear();
        _lastOut = 0;
    }

protected:
    double delayed(double x, double delay)
    {
        if (delay != _delay)
            _line.setDelay(_delay = delay);
        return _line.tick(x);
    }

private:
    DLineL _line;
    double _delay = -1;
};

/// A recirculating comb.
class ZComb : public SweptLine {
public:
    ZComb(double rate, double loopTime, double reverbTime)
        : SweptLine(rate, loopTime), _loopTime(loopTime)
    {
        setReverbTime(reverbTime);
    }

    /// The time to decay by 60 dB at the constructor's loop time. A negative one inverts the
    /// feedback.
    void setReverbTime(double time)
    {
        _feedback = std::copysign(decayGain(_loopTime, std::abs(time)), time);
    }

    double tick(double x, double delay)
    {
        return _lastOut = delayed(x + _feedback * _lastOut, delay);
    }

private:
    double _loopTime;
    double _feedback = 0;
};

/// A feed-forward comb: the input plus a scaled, delayed copy.
class ZNotch : public SweptLine {
public:
    ZNotch(double rate, double loopTime, double scaler) : SweptLine(rate, loopTime), _scaler(scaler)
    {
    }

    void setScaler(double scaler) { _scaler = scaler; }

    double tick(double x, double delay) { return _lastOut = x + _scaler * delayed(x, delay); }

private:
    double _scaler;
};

}  // namespace vornic
