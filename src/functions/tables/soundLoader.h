// Reads a stretch of a sound file into a table, for maketable and for generator 1.
#pragma once

#include "sfile/SoundFile.h"

#include <vector>

namespace vornic {

/// Times are in seconds, or, if negative, in frames.
struct Excerpt {
    static constexpr int kAllChannels = -1;  // interleaved

    double duration;  ///< 0 is the whole file
    double skip;
    int channel;
    bool rounded;  ///< seconds become the nearest frame, not the one before
};

/// A refusal has been reported. The other failures each caller puts in its own words; errno tells
/// why a read failed.
enum class LoadResult { kLoaded, kRefused, kNoMemory, kReadError };

/// Replaces `table` by the samples, at a full scale of 32768. An excerpt ends where the file does.
LoadResult loadSound(const SoundFile& file, const Excerpt& excerpt, std::vector<double>& table,
                     const char* caller, const char* fileName);

}  // namespace vornic
