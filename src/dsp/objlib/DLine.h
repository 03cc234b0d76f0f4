// Delay lines of a fixed length. Delays are in samples; one that the line cannot hold wraps round.
#pragma once

#include "dsp/Ring.h"
#include "dsp/objlib/QXFilter.h"

namespace vornic {

/// What both lines share. The length is the longest delay plus 2, and until a delay is set it is
/// half the length.
class DLine : public QXFilter {
public:
    DLine() : DLine(0) {}
    explicit DLine(long maxDelay) : _ring(std::max(maxDelay, 0L) + 2.0)
    {
        _ring.setHead(_ring.size() / 2);
    }

    /// Writes without reading; getSample(1) then gives this sample.
    void putSample(double x) { _ring.put(x); }

    void clear() { _ring.fill(_lastOut = 0); }

protected:
    /// The place in the ring, in [0, size). A delay that is not finite counts as 0.
    double positionOf(double delay) const
    {
        const double position = _ring.head() - (std::isfinite(delay) ? delay : 0);
        const bool wrapsOnce = position < 0 && position > -_ring.size();
        return wrapPhase(wrapsOnce ? position + _ring.size() : position, _ring.size());
    }

    Ring<double> _ring;
    int _read = 0;
};

/// Delays by whole samples.
class DLineN : public DLine {
public:
    using DLine::DLine;

    void setDelay(double delay) { _read = static_cast<int>(positionOf(std::trunc(delay))); }

    double getSample(long delay)
    {
        return _lastOut = _ring[static_cast<int>(positionOf(static_cast<double>(delay)))];
    }

    double tick(double x)
    {
        putSample(x);
        _lastOut = _ring[_read];
        _read = _ring.after(_read);
        return _lastOut;
    }
};

/// Interpolates linearly.
class DLineL : public DLine {
public:
    using DLine::DLine;

    void setDelay(double delay)
    {
        const double position = positionOf(delay);
        _read = static_cast<int>(position);
        _alpha = position - _read;
    }

    double getSample(double delay)
    {
        const double position = positionOf(delay);
        const int i = static_cast<int>(position);
        return _lastOut = _ring[i] + (_ring[_ring.after(i)] - _ring[i]) * (position - i);
    }

    double tick(double x)
    {
        putSample(x);
        const double older = _ring[_read];
        _read = _ring.after(_read);
        return _lastOut = older * (1 - _alpha) + _ring[_read] * _alpha;
    }

private:
    double _alpha = 0;
};

}  // namespace vornic
