#pragma once

#include <span>

namespace vornic {

/// Takes one channel of interleaved input, or with channel -1 the mean of all of them.
inline void monoInput(std::span<const float> in, int channels, int channel, std::span<float> mono)
{
    if (channel >= 0) {
        for (size_t i = 0; i < mono.size(); ++i)
            mono[i] = in[i * channels + channel];
        return;
    }
    const float share = 1.0f / static_cast<float>(channels);
    for (size_t i = 0; i < mono.size(); ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += in[i * channels + c];
        mono[i] = sum * share;
    }
}

}  // namespace vornic
