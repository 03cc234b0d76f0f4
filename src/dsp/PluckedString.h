#pragma once

#include "dsp/Ring.h"

#include <vornic/vornic.h>

#include <array>
#include <span>

namespace vornic {

/// A string as a loop of a delay, a filter for loss and fine tuning, and a DC blocker. It is
/// silent until tuned and plucked, and allocates only when it is made.
class VORNIC_API PluckedString {
public:
    /// `longestLoop` is in samples, and sets the lowest pitch.
    explicit PluckedString(int longestLoop = 1);

    /// The decay times are the seconds in which the fundamental and the Nyquist frequency fall by
    /// 20 dB. The string keeps ringing. False if the pitch was too low for the loop, or not above
    /// 0 Hz; the string then sounds the lowest pitch that fits.
    bool tune(float rate, float frequency, float fundamentalDecay, float nyquistDecay);

    /// Stills the string and fills its loop with what `noise()` returns, less its mean.
    template <typename Noise>
    void pluck(Noise&& noise)
    {
        _line.fill(0);
        _line.setHead(_length + 1);
        _dcState = 0;
        float total = 0;
        for (float& sample : loop())
            total += sample = noise();
        for (float& sample : loop())
            sample -= total / _length;
    }

    /// Dulls a fresh pluck. The smoothing filter has unit gain at the fundamental, unless that
    /// takes a coefficient above `limit`.
    void squish(int passes, float limit = INFINITY);

    float next(float excitation)
    {
        float sum = 0;
        for (int i = 0; i < kTaps; ++i)
            sum += _taps[i] * _line.aged(_length + i);
        const float state = _dcPole * _dcState + excitation + sum;
        const float output = _dcGain * state - _dcGain * _dcState;
        _dcState = state;
        _line.put(output);
        return output;
    }

private:
    static constexpr int kTaps = 4;

    std::span<float> loop() { return {&_line[0], static_cast<size_t>(_length)}; }

    Ring<float> _line;
    int _length = 1;
    std::array<float, kTaps> _taps{};
    float _dcGain = 1, _dcPole = 0, _dcState = 0;
};

}  // namespace vornic
