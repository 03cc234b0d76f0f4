/*
 * Produces pseudo-random numbers from two process-wide atomic states, one behind rrand and one
 * behind brrand, both advanced by the same lock-free helper. spray draws through rrand, so its
 * deals depend on whatever else uses or reseeds that sequence. crandom touches neither state.
 */
#include "dsp/procedural/random.h"

#include "base/numeric.h"
#include "dsp/congruential.h"

#include <algorithm>
#include <atomic>
#include <numeric>

namespace vornic {
namespace {

struct Sequences {  // shared by the parsing and the audio thread
    std::atomic<uint32_t> shared = 1;
    std::atomic<uint32_t> block = 1;
} sequences;

/// Takes a run of consecutive values. If another thread draws meanwhile, the run is made again.
inline void draw(std::atomic<uint32_t>& sequence, float amplitude, std::span<float> out)
{
    uint32_t first = sequence.load(std::memory_order_relaxed);
    uint32_t state;
    // The values are written before the run is claimed. A failed exchange, which the weak form may
    // also report without a rival, reloads `first`, and the next pass overwrites `out`.
    do {
        state = first;
        for (float& value : out) {
            state = congruential::advance(state);
            value = congruential::bipolar(state) * amplitude;
        }
    } while (!sequence.compare_exchange_weak(first, state, std::memory_order_relaxed));
}

void startRound(SprayState& state)
{
    state.remaining = state.size;
    std::iota(state.slot.begin(), state.slot.begin() + state.size, 0);
}

}  // namespace

float rrand()
{
    float value;
    draw(sequences.shared, 1, {&value, 1});
    return value;
}

void rrand(std::span<float> out)
{
    draw(sequences.shared, 1, out);
}

void srrand(uint32_t seed)
{
    sequences.shared = seed;
}

void brrand(float amplitude, std::span<float> out)
{
    draw(sequences.block, amplitude, out);
}

void sbrrand(uint32_t seed)
{
    sequences.block = seed;
}

float crandom(float x)
{
    constexpr int kGrid = 1 << 20;
    const int64_t step = saturate(x * kGrid);
    // The product is 64 bits wide, since a step far off the grid would overflow an int. For x = 0
    // the result is 221589 / 1048576, about 0.2113.
    return static_cast<float>((step * 1061 + 221589) % kGrid) / kGrid;
}

void sprayinit(SprayState& state, int size, uint32_t seed)
{
    state.size = std::clamp(size, 0, SprayState::kMostSlots);
    startRound(state);
    srrand(seed);
}

int spray(SprayState& state)
{
    if (state.remaining < 1)
        return 0;
    const double uniform = (rrand() + 1) * 0.5;
    // Rounds to an index from 0 to remaining - 1. With four slots left, 3 * uniform + 0.5 stays
    // below 3.5, and the two end slots have half the chance of the inner ones.
    const auto chosen =
        state.slot.begin() + static_cast<int>((state.remaining - 1) * uniform + 0.5);
    const int result = *chosen;
    // Closes the gap, so the undealt numbers stay packed at the front; the result must be read
    // before this.
    std::copy(chosen + 1, state.slot.begin() + state.remaining, chosen);
    if (--state.remaining == 0)
        startRound(state);
    return result;
}

}  // namespace vornic
