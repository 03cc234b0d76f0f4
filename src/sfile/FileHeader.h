#pragma once

#include "sfile/formats.h"

#include <span>
#include <string>
#include <vector>

namespace vornic {

/// The positions of a text's first and last byte; both 0 if there is none.
struct ByteRange {
    int64_t first = 0, last = 0;

    /// A single byte counts as no text.
    int64_t size() const { return last > first ? last - first + 1 : 0; }
};

/// What a file that has no known header is taken to hold.
struct RawDefaults {
    int rate = 44100, channels = 2, format = kBigShort;
};

/// What a sound file's header says. Positions are in bytes from the start of the file.
///
/// A valid header has 1 to kMaxChannels channels, a rate of at least 1 and a data location that
/// fits an int, and its samples and comments lie inside the file; its data format may still be one
/// that nothing converts. One that is not valid holds what was found before the reader gave up.
struct FileHeader {
    static constexpr int kMaxChannels = 32767;

    struct Loop {
        int mode = 0, start = 0, end = 0;  // in AIFF, start and end are marker ids
    };
    struct Marker {
        int id, frame;
    };
    struct SoundFontSample {
        std::string name;
        int start, end, loopStart, loopEnd;
    };

    explicit operator bool() const { return valid; }
    int64_t dataBytes() const { return sfl_samples_to_bytes(format, samples); }
    int64_t dataEnd() const { return dataLocation + dataBytes(); }

    bool valid = false;
    int type = kNoHeaderRead;
    int format = kUnsupportedFormat;
    int rate = 0;
    int channels = 0;
    int64_t dataLocation = 0;
    int64_t samples = 0;  ///< of all channels together
    int64_t fileLength = 0;
    ByteRange comment;

    int originalFormat = 0;    ///< the header's own code for its data format
    int typeSpecifier = 0;     ///< the four characters that name the type, as they lie in memory
    bool distributed = false;  ///< the type carries more than the basic fields
    int bitsPerSample = 0, factSamples = 0, blockAlign = 0;
    int baseNote = 0, baseDetune = 0;
    std::array<ByteRange, 4> auxComments;
    std::array<Loop, 2> loops;
    std::vector<Marker> markers;
    std::vector<SoundFontSample> soundFont;

    /// Where AIFF and WAVE keep their sizes, and what those claim, whatever the file's length.
    struct Form {
        std::endian order = std::endian::big;
        int64_t size = 0;
        int64_t frameCountField = 0, dataSizeField = 0;  // positions; 0 if there is none
        int64_t dataChunkEnd = 0;
    } form;
};

// These keep no state, accept any bytes, and report what is wrong with them (see diagnostics.h).
// `name` is for those reports.

FileHeader parseFileHeader(std::span<const uint8_t> file, const char* name = nullptr,
                           RawDefaults raw = {});

/// The descriptor does not move. A header that is not valid leaves errno set.
FileHeader readFileHeader(int fd, const char* name = nullptr, RawDefaults raw = {});

}  // namespace vornic
