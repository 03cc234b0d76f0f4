#pragma once

#include "base/Descriptor.h"
#include "sfile/formats.h"

#include <optional>
#include <span>

namespace vornic {

/// An open sound file in a playable format, and the facts of its header. It has at least one
/// channel and a rate of at least 1, and its samples lie inside the file.
struct SoundFile {
    Descriptor descriptor;
    int headerType = kNoHeaderRead;
    int dataFormat = kUnsupportedFormat;
    int dataLocation = 0;  ///< the byte position of the first sample
    double samplingRate = 0;
    int channels = 0;
    int64_t samples = 0;  ///< of all channels together

    int64_t frames() const { return samples / channels; }
    double duration() const { return static_cast<double>(frames()) / samplingRate; }
    int bytesPerFrame() const { return channels * sfl_data_format_to_bytes_per_sample(dataFormat); }
    /// The byte position of a frame.
    int64_t positionOf(int64_t frame) const { return dataLocation + frame * bytesPerFrame(); }
    int64_t dataEnd() const { return positionOf(frames()); }

    /// Fills `destination` with interleaved frames of `destinationChannels` samples in the engine's
    /// scale, from the frame at byte `position` on. Those are the file's first channels; a channel
    /// that the file lacks, and everything past the end of the data, reads as 0.
    ///
    /// `scratch` must hold one frame of the file (kScratchSize always does); the larger it is, the
    /// fewer system calls are made. Any number of threads may read at once, each with its own
    /// scratch, and nothing is allocated. Returns 0; or -5 after a report on standard error, with
    /// the frames that could not be read left as they were.
    int readFrames(int64_t position, std::span<float> destination, int destinationChannels,
                   std::span<uint8_t> scratch) const;

    /// Holds the widest frame that a header may declare.
    static constexpr int kScratchSize = 1 << 18;
};

/// Reports a refusal as an error of `caller`.
std::optional<SoundFile> open_sound_file(const char* caller, const char* path);

}  // namespace vornic
