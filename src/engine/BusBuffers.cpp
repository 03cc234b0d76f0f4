#include "engine/BusBuffers.h"

namespace vornic {
namespace {

/// A sample that is not finite would spoil every note on the bus and every effect after it, so it
/// goes in as silence. x - x is 0 for every finite x and NaN otherwise, and the test vectorises.
inline void add(float* __restrict bus, const float* __restrict source, size_t stride, size_t frames)
{
    for (size_t i = 0; i < frames; ++i) {
        const float x = source[i * stride];
        bus[i] += x - x == 0 ? x : 0.0f;
    }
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
