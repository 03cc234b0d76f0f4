#pragma once

#include "dsp/wide/mix.h"

#include <algorithm>
#include <span>
#include <vector>

namespace vornic {

/// One buffer of sound for each of a row of buses. All exist from the start, so that configuring a
/// bus never changes what the audio thread holds.
class BusBuffers {
public:
    BusBuffers() = default;
    BusBuffers(int buses, int frames)
        : _samples(static_cast<size_t>(buses) * frames), _starts(buses), _frames(frames)
    {
        for (size_t bus = 0; bus < _starts.size(); ++bus)
            _starts[bus] = &_samples[bus * _frames];
    }

    int count() const { return static_cast<int>(_starts.size()); }
    size_t frames() const { return _frames; }
    std::span<float> operator[](int bus) const { return {_starts[bus], _frames}; }

    /// One pointer per bus, as the devices take them.
    float** pointers() { return _starts.data(); }

    void clear() { std::ranges::fill(_samples, 0.0f); }
    void clear(int bus) { std::ranges::fill((*this)[bus], 0.0f); }

private:
    std::vector<float> _samples;
    std::vector<float*> _starts;
    size_t _frames = 0;
};

using wide::audible;

/// Adds one channel of interleaved frames to a stretch of a bus; `source` is its first sample.
void addToBus(std::span<float> bus, const float* source, int stride);

/// Copies `frames` samples from one channel to another, of buffers with any numbers of channels.
inline void copyChannel(float* to, int toStride, const float* from, int fromStride, size_t frames)
{
    for (size_t i = 0; i < frames; ++i)
        to[i * toStride] = from[i * fromStride];
}

}  // namespace vornic
