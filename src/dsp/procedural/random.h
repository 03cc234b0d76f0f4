// The process-wide random sequences. They start from seed 1 at load, the engine never resets them,
// and any thread may draw from them.
#pragma once

#include <vornic/vornic.h>

#include <array>
#include <cstdint>
#include <span>

namespace vornic {

/// The next value, in [-1, 1), of the sequence that scores and instruments share.
VORNIC_API float rrand();
/// The next `out.size()` values of it, for the price of one atomic step.
VORNIC_API void rrand(std::span<float> out);
VORNIC_API void srrand(uint32_t seed);

/// Fills a block with noise within ±amplitude, from a second sequence of the same kind.
VORNIC_API void brrand(float amplitude, std::span<float> out);
VORNIC_API void sbrrand(uint32_t seed);

/// The successor of `x` in a sequence on a grid of 2^-20 in [0, 1). The caller keeps the state.
VORNIC_API float crandom(float x);

/// Deals the numbers 0 to size - 1 in random order, each once per round.
struct SprayState {
    static constexpr int kMostSlots = 512;

    int size = 0;
    int remaining = 0;
    std::array<int, kMostSlots> slot{};
};

/// Also seeds rrand. The size is limited to kMostSlots.
VORNIC_API void sprayinit(SprayState& state, int size, uint32_t seed);
/// 0 if there is nothing to deal.
VORNIC_API int spray(SprayState& state);

}  // namespace vornic
