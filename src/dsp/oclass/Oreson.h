#pragma once

#include <vornic/vornic.h>

namespace vornic {

/// A two-pole resonator. Centre and bandwidth are in Hz.
class VORNIC_API Oreson {
public:
    /// What has unit gain: the input, the peak of the response, or white noise.
    enum Scale : int { NoScale, PeakScale, RMSScale };

    Oreson(float rate, float centre, float bandwidth, Scale scale) : _rate(rate), _scale(scale)
    {
        setparams(centre, bandwidth);
    }

    void setparams(float centre, float bandwidth);
    void clear() { _y1 = _y2 = 0; }

    float next(float x)
    {
        const float y = _a0 * x + _b1 * _y1 - _b2 * _y2;
        _y2 = _y1;
        return _y1 = y;
    }

    float last() const { return _y1; }

private:
    float _rate;
    Scale _scale;
    float _a0 = 0, _b1 = 0, _b2 = 0;
    float _y1 = 0, _y2 = 0;
};

}  // namespace vornic
