// Analysis files made on the spot for the tests of the linear-prediction instruments.
#pragma once

#include "support/TempDir.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vornic::test {

/// One frame: amplitude, second amplitude, error, pitch, then the coefficients.
using LpcFrame = std::vector<float>;

inline std::vector<LpcFrame> steadyFrames(int count, float pitch, std::vector<float> coefficients,
                                          float amp = 1000, float error = 0)
{
    LpcFrame frame{amp, 1, error, pitch};
    frame.insert(frame.end(), coefficients.begin(), coefficients.end());
    return std::vector<LpcFrame>(count, frame);
}

/// The bytes of an analysis file, with the 32-byte header or without, in either byte order.
inline std::string lpcFile(const std::vector<LpcFrame>& frames, bool header = true,
                           bool swapped = false, int headerPoles = -1)
{
    std::string bytes;
    const auto word = [&](auto value) {
        auto bits = std::bit_cast<uint32_t>(value);
        if (swapped)
            bits = __builtin_bswap32(bits);
        bytes.append(reinterpret_cast<const char*>(&bits), 4);
    };
    const int poles = static_cast<int>(frames.at(0).size()) - 4;
    if (header) {
        word(int32_t{32});
        word(int32_t{999});
        word(int32_t{headerPoles >= 0 ? headerPoles : poles});
        word(int32_t{poles + 4});
        word(112.0f);
        word(44100.0f);
        word(1.0f);
        bytes.append("text");
    }
    for (const LpcFrame& frame : frames)
        for (float value : frame)
            word(value);
    return bytes;
}

}  // namespace vornic::test
