/*
 * Mixes one channel of interleaved sound into a bus, whose length alone sets how many frames are
 * read.
 */
#include "engine/BusBuffers.h"

namespace vornic {
namespace {

// The bus must not overlap the source, as __restrict promises; 3 frames at stride 2 read
// source[0], source[2] and source[4].
inline void add(float* __restrict bus, const float* __restrict source, size_t stride, size_t frames)
{
    for (size_t i = 0; i < frames; ++i)
        bus[i] += audible(source[i * stride]);
}

}  // namespace

void addToBus(std::span<float> bus, const float* source, int stride)
{
    // With a constant stride the loop vectorises.
    if (stride == 1)
        add(bus.data(), source, 1, bus.size());
    else if (stride == 2)
        add(bus.data(), source, 2, bus.size());
    else
        add(bus.data(), source, stride, bus.size());
}

}  // namespace vornic
