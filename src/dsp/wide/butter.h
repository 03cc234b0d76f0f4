// The cascade of four BUTTER sections that runs them side by side, one section to a lane.
#pragma once

#include "dsp/wide/path.h"

#include <span>

namespace vornic {

class Butter;

namespace wide {

/// Runs a signal through four sections in series, as Butter::inSeries() does.
void fourInSeries(std::span<Butter, 4> sections, std::span<float> signal);

/// The kernel, a friend of Butter's.
struct SkewedCascade {
    template <typename, Path>
    [[gnu::always_inline]] static void run(std::span<Butter, 4> sections, std::span<float> signal);
};

}  // namespace wide
}  // namespace vornic
