// Sound files for the tests, written and read back by libsndfile, in the engine's scale.
#pragma once

#include "sfile/PeakComment.h"
#include "sfile/support.h"
#include "support/measure.h"

#include <gtest/gtest.h>
#include <sndfile.hh>

namespace vornic::test {

inline constexpr int kWave16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
inline constexpr int kWaveFloat = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

/// Samples that tell their own index, and are never 0.
inline Signal numbered(int samples)
{
    return collect(samples, [i = 0]() mutable { return i++ % 30000 + 1; });
}

/// A title goes into a chunk after the samples.
inline void writeSound(const char* path, int format, int channels, Samples samples,
                       const char* title = nullptr, int rate = kRate)
{
    SndfileHandle file(path, SFM_WRITE, format, channels, rate);
    file.command(SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
    ASSERT_EQ(file.write(samples.data(), std::ssize(samples)), std::ssize(samples));
    if (title)
        file.setString(SF_STR_TITLE, title);
}

inline Signal readSound(const char* path)
{
    SndfileHandle file(path);
    file.command(SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
    Signal samples(file.frames() * file.channels());
    file.read(samples.data(), std::ssize(samples));
    return samples;
}

/// A stereo float WAVE file of our own, whose header claims peaks of 111 and 222 at frames 1 and 2.
inline void writeSoundWithPeaks(const char* path, Samples samples)
{
    const int fd = sfile_create(path, kRiffHeader, kLittleFloat, kRate, 2);
    ASSERT_EQ(write(fd, samples.data(), samples.size_bytes()), samples.size_bytes());
    const float peaks[] = {111, 222};
    const int64_t frames[] = {1, 2};
    ASSERT_EQ(sfile_put_header_comment(fd, peaks, frames, "a remark"), 0);
    ASSERT_EQ(sfile_close(fd, true, kRiffHeader, kLittleFloat, std::ssize(samples)), 0);
}

}  // namespace vornic::test
