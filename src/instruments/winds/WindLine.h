#pragma once

#include "dsp/Ring.h"

namespace vornic {

/// The short delay line of the clarinet and the flutes: 500 samples, read by a delay in samples.
/// Delays outside 0 to 500 are held there; 0 and 500 both give the sample about to be overwritten.
class WindLine {
public:
    static constexpr int kSize = 500;

    void put(float x) { _ring.put(x); }

    /// The sample written `delay` samples ago; 1 gives the last.
    float get(int delay) const { return _ring.aged(std::clamp(delay, 0, kSize)); }

    /// The same between two samples. The one older than 500 samples is the newest, the ring
    /// being full circle.
    float get(float delay) const
    {
        const float held = confine(delay, 0, kSize);
        const int whole = static_cast<int>(held);
        const float newer = _ring.aged(whole), older = _ring.aged(whole < kSize ? whole + 1 : 1);
        return newer + (older - newer) * (held - static_cast<float>(whole));
    }

private:
    Ring<float> _ring{kSize};
};

}  // namespace vornic
