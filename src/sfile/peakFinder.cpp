/*
 * Scans a span of sound file frames in blocks and gathers peak, mean magnitude, DC offset and RMS
 * per channel, optionally copying the bytes to another file on the way. Each block is read,
 * copied, decoded to floats and handed to accumulate(), which keeps running totals in the caller's
 * `channels`. Until the loop ends, those fields hold plain sums; the division after it turns them
 * into means, so a failed read or write leaves unfinished sums behind.
 */
#include "sfile/peakFinder.h"

#include "sfile/SampleCodec.h"
#include "sfile/diagnostics.h"
#include "sfile/fileAccess.h"

#include <algorithm>
#include <vector>

namespace vornic {

namespace {

constexpr int64_t kBlockSamples = 32768;

/// Adds interleaved frames to the peaks, and to the sums that will become the means.
void accumulate(std::span<const float> samples, int64_t firstFrame,
                std::span<ChannelStatistics> channels)
{
    for (size_t channel = 0; channel < channels.size(); ++channel) {
        ChannelStatistics sums = channels[channel];
        int64_t frame = firstFrame;
        for (size_t i = channel; i < samples.size(); i += channels.size(), ++frame) {
            const double sample = samples[i];
            // The strict comparison keeps the first of several equal peaks. A silent channel stays
            // at peak 0, location 0.
            if (std::abs(sample) > sums.peak) {
                sums.peak = std::abs(samples[i]);
                sums.peakLocation = frame;
            }
            sums.meanMagnitude += std::abs(sample);
            sums.dcOffset += sample;
            sums.rms += sample * sample;
        }
        channels[channel] = sums;
    }
}

}  // namespace

int sfile_findpeak(int infd, int outfd, int64_t indataloc, int64_t outdataloc, int informat,
                   int64_t startframe, int64_t nframes, std::span<ChannelStatistics> channels)
{
    std::ranges::fill(channels, ChannelStatistics{});
    const int sampleBytes = sfl_data_format_to_bytes_per_sample(informat);
    if (!isFloatFormat(informat) && sampleBytes != 2 && sampleBytes != 3)
        return complain("sfile_findpeak: can scan only 16-bit, 24-bit and float samples\n");
    const int64_t width = std::ssize(channels), frameBytes = width * sampleBytes;
    // The width is tested first because with no channels `frameBytes` is 0 and the division below
    // would fail.
    if (width == 0 || indataloc < 0 || nframes < 1 || startframe < 0 ||
        startframe > INT64_MAX / 2 / frameBytes)
        return complain("sfile_findpeak: invalid span of frames\n");

    const int64_t blockFrames = std::max<int64_t>(kBlockSamples / width, 1);
    std::vector<uint8_t> bytes(blockFrames * frameBytes);
    std::vector<float> samples(blockFrames * width);
    for (int64_t done = 0; done < nframes;) {
        const auto wanted =
            std::span(bytes).first(std::min(blockFrames, nframes - done) * frameBytes);
        const int64_t count = readBytes(infd, indataloc + (startframe + done) * frameBytes, wanted);
        if (count < 0)
            return complainWithErrno("sfile_findpeak: read");
        // A frame cut off by the end of the file is copied but not measured: of 10 bytes in 16-bit
        // stereo all 10 are written, but 10 / 4 * 2 gives 4 samples to decode.
        if (outfd >= 0 &&
            writeBytes(outfd, outdataloc + done * frameBytes, wanted.first(count)) < count)
            return complainWithErrno("sfile_findpeak: write");
        const auto block = std::span(samples).first(count / frameBytes * width);
        decodeSamples(informat, wanted, block);
        accumulate(block, startframe + done, channels);
        // Without this exit, a read of 0 bytes at the end of the file would leave `done` unchanged
        // and repeat for ever.
        if (count < std::ssize(wanted))
            break;
        done += count / frameBytes;
    }
    const auto frames = static_cast<double>(nframes);
    for (ChannelStatistics& channel : channels) {
        channel.meanMagnitude /= frames;
        channel.dcOffset /= frames;
        channel.rms = std::sqrt(channel.rms / frames);
    }
    return 0;
}

}  // namespace vornic
