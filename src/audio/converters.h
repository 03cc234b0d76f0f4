// Conversion between engine-scale floats and the samples of a device. Channels that the source
// lacks become silence, and those that the destination lacks are dropped. Integers are truncated
// toward zero. Nothing here clips or allocates.
#pragma once

#include "audio/audioFormat.h"

#include <cstdint>

namespace vornic {

/// A borrowed buffer: one block per channel, or a single interleaved block.
template <class Unit>
struct Stream {
    Unit* const* blocks;
    int channels;
    bool interleaved;

    /// The distance from one sample of a channel to the next, in samples.
    int stride() const { return interleaved ? channels : 1; }
    /// The first sample of a channel, where a sample is `width` units.
    Unit* channel(int index, int width = 1) const
    {
        return interleaved ? blocks[0] + index * width : blocks[index];
    }
};

using FrameStream = Stream<float>;
using DeviceStream = Stream<uint8_t>;

/// Either is null where there is no such conversion.
struct Converters {
    void (*record)(DeviceStream in, FrameStream out, int frames) = nullptr;
    void (*playback)(FrameStream in, DeviceStream out, int frames) = nullptr;
};

/// By the two format words. The frames are taken to be native floats.
Converters findConverters(int frameFormat, int deviceFormat);

}  // namespace vornic
