#pragma once

#include <cstdint>
#include <span>

namespace vornic {

/// Of one channel over a span of frames, in the engine's scale.
struct ChannelStatistics {
    float peak = 0;            ///< the largest magnitude
    int64_t peakLocation = 0;  ///< the first frame that has it, counted from the start of the file
    double meanMagnitude = 0, dcOffset = 0, rms = 0;
};

/// Scans `nframes` frames from `startframe` on; `channels` has one entry for each channel of the
/// file. The scan stops at the end of the file, not of the sample data, and the means are always
/// over `nframes`. With an `outfd` other than -1, the bytes are also copied there, to `outdataloc`.
///
/// Returns -1 after a report on standard error: for a failed read or write, a negative start, no
/// frames, or samples other than floats and integers of 16 or 24 bits. The descriptors do not move.
int sfile_findpeak(int infd, int outfd, int64_t indataloc, int64_t outdataloc, int informat,
                   int64_t startframe, int64_t nframes, std::span<ChannelStatistics> channels);

}  // namespace vornic
