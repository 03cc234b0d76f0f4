// Pieces of score that tests of routing and timing are made from.
#pragma once

#include "base/messages.h"

namespace vornic::test {

/// A note of constant value, timed in frames at 44100 Hz. In stereo each side gets half.
inline std::string level(int start, int frames, double value = 1)
{
    return formatted("WAVETABLE(%d / 44100, %d / 44100, %f, 440, 0.5, {1, 1}, 0)\n", start, frames,
                     value);
}

}  // namespace vornic::test
