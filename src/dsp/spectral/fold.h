// Folding a long window into a short FFT frame, and adding the frame back over the window.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

namespace vornic {

/// The place in a frame of `length` values of sample 0 of a window that begins at time `time`.
/// Any time will do, negative ones included.
inline size_t frameOffset(long time, size_t length)
{
    const long n = static_cast<long>(length);
    return static_cast<size_t>(((time % n) + n) % n);
}

/// Clears `frame`, then adds in[i] × window[i] to frame[(time + i) mod N] for every sample of the
/// window, so that the frame's phases refer to the stream's time rather than to the window's start.
inline void fold(std::span<const float> in, std::span<const float> window, std::span<float> frame,
                 long time)
{
    const size_t n = frame.size();
    std::fill(frame.begin(), frame.end(), 0.0f);
    size_t j = frameOffset(time, n);
    for (size_t i = 0; i < window.size(); ++i) {
        frame[j] += in[i] * window[i];
        if (++j == n)
            j = 0;
    }
}

/// The inverse of fold(): adds frame[(time + i) mod N] × window[i] to out[i] over the window.
inline void overlapAdd(std::span<const float> frame, std::span<const float> window,
                       std::span<float> out, long time)
{
    const size_t n = frame.size();
    size_t j = frameOffset(time, n);
    for (size_t i = 0; i < window.size(); ++i) {
        out[i] += frame[j] * window[i];
        if (++j == n)
            j = 0;
    }
}

}  // namespace vornic
