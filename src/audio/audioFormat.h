// The two words of flags that describe a device, and the shape in which frames are handed over.
#pragma once

#include "sfile/formats.h"

namespace vornic {

/// A format word is a DataFormat in its low 12 bits, and these.
enum AudioFormat : int {
    kSampleCodeBits = 0xfff,
    kNonInterleaved = 0x1000,
    kInterleaved = 0x2000,
    kLayoutBits = kNonInterleaved | kInterleaved,
    kNormalized = 0x10000,  ///< floats with a full scale of 1.0
    kClipped = 0x100000,    ///< the samples are already limited to full scale
};

constexpr int formatWord(int sampleCode, int flags)
{
    return sampleCode | flags;
}
constexpr int sampleCodeOf(int format)
{
    return format & kSampleCodeBits;
}
constexpr bool isInterleaved(int format)
{
    return (format & kLayoutBits) == kInterleaved;
}
constexpr bool hasFloatSamples(int format)
{
    return isFloatFormat(sampleCodeOf(format));
}

/// Floats at the engine's scale, which can carry values beyond full scale.
constexpr bool hasHeadroom(int format)
{
    return hasFloatSamples(format) && !(format & (kNormalized | kClipped));
}

/// The engine's own frames: one array of floats per channel, full scale 32768.
inline constexpr int kEngineFormat = formatWord(kLittleFloat, kNonInterleaved);

enum AudioOpenMode : int {
    kRecord = 0x1,
    kPlayback = 0x2,
    kDuplex = kRecord | kPlayback,
    kDirectionBits = 0xf,
    kPassive = 0x10,  ///< another device keeps time: no thread, and the queue may change in play
    kCheckPeaks = 0x100,
    kReportClipping = 0x200,  ///< on standard error
};

/// One array per channel; or, in an interleaved format, the one array of all channels.
using Frames = float* const*;

}  // namespace vornic
