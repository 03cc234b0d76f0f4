#pragma once

#include "dsp/oclass/Odistort.h"

namespace vornic {

/// What the distorting strings put round their string: a soft clipper, and a delay through which
/// the clipped sound returns into the string. The gains and levels are factors.
class StringFeedback {
public:
    /// The feedback gain is given as it would be after the clipper; with no distortion there is
    /// none.
    void set(float distortion, float feedbackGain, float clean, float distorted)
    {
        _distortion = distortion;
        _gain = distortion != 0 ? feedbackGain / distortion : 0;
        _clean = clean;
        _distorted = distorted;
    }

    /// One sample of the string and what surrounds it. `delay` takes the clipped sample and gives
    /// what comes back out of the line.
    float next(auto& string, auto&& delay)
    {
        const float x = string.next(_fedBack);
        const float clipped = Odistort::SoftClip(_distortion * x);
        _fedBack = delay(clipped) * _gain;
        return clipped * _distorted + x * _clean;
    }

private:
    float _distortion = 0, _gain = 0, _clean = 0, _distorted = 0;
    float _fedBack = 0;  // the delay's last output, times the gain
};

}  // namespace vornic
