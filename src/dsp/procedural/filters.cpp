/*
 * Derives the resonator's coefficients and runs both filters over blocks, carrying the state from
 * one block to the next, so that a signal can be cut into blocks of any size.
 */
#include "dsp/procedural/filters.h"

#include "base/numeric.h"

#include <algorithm>
#include <numeric>

namespace vornic {

void rszset(float rate, float centre, float bandwidth, History history, ResonatorState& state)
{
    // Only the clearing is optional: the coefficients below are replaced in any case, so kKeep
    // retunes a filter that is still ringing.
    if (history == History::kClear)
        state = {};
    const auto r = static_cast<float>(std::exp(-kPi * bandwidth / rate));
    state.radius = r;
    state.gain = 1 - r;
    state.feedback1 = static_cast<float>(2 * r * std::cos(kTwoPi * centre / rate));
    state.feedback2 = -r * r;
}

void bresonz(std::span<const float> in, ResonatorState& state, std::span<float> out)
{
    ResonatorState local = state;  // which no store to `out` can touch
    for (size_t i = 0; i < in.size(); ++i)
        out[i] = resonz(in[i], local);
    state = local;
}

void ballpole(std::span<const float> in, AllPoleState& state, std::span<const float> coefficients,
              std::span<float> out)
{
    const size_t poles = state.history.size() / 2;
    // Surplus coefficients are ignored, and with no poles none remain, so `past` is not read.
    coefficients = coefficients.first(std::min(poles, coefficients.size()));
    for (size_t i = 0; i < in.size(); ++i) {
        // The oldest output is at `position`. With 3 poles and position 2, slots 2 to 4 are read,
        // then 2 and 5 are written, and position returns to 0.
        const auto past = state.history.begin() + state.position;
        out[i] = std::inner_product(coefficients.begin(), coefficients.end(), past, in[i]);
        if (poles > 0) {
            past[0] = past[poles] = out[i];
            state.position = state.position + 1 < poles ? state.position + 1 : 0;
        }
    }
}

}  // namespace vornic
