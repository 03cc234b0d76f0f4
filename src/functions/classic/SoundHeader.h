// The header record of the classic file table. Results are 0, or -1 after a report on standard
// error.
#pragma once

#include "sfile/PeakComment.h"

#include <algorithm>

namespace vornic {

inline constexpr int SF_MAXCHAN = 4;

/// Bytes per sample.
enum SampleClass : int { SF_SHORT = 2, SF_FLOAT = 4 };

/// The largest magnitude of each channel, and the frame that has it.
struct MaxampBlock {
    std::array<float, SF_MAXCHAN> value{};
    std::array<int64_t, SF_MAXCHAN> location{};
    int64_t time = 0;  ///< in seconds since the epoch; 0 if the file has no statistics

    float largest() const { return std::max(0.f, std::ranges::max(value)); }
};

/// Describes a file of 16-bit or float samples, in either byte order, with 1 to 4 channels.
struct SoundHeader {
    int headerType = 0;
    int dataFormat = 0;
    int dataLocation = 0;
    int64_t dataSize = 0;  ///< in bytes
    float samplingRate = 0;
    int channels = 0;
    int sampleClass = 0;
    MaxampBlock peaks{};
    std::array<char, PeakComment::kMaxTextLength + 1> comment{};

    int bytesPerFrame() const { return channels * sampleClass; }
};

/// Leaves the descriptor at the first sample.
int sfile_rheader(int fd, SoundHeader& header);

/// An empty file gets a new header. In any other only the comment and the peaks are replaced, in
/// place; if the file has no room for them it is left alone.
int sfile_wheader(int fd, SoundHeader& header);

/// Sets the data size, in the file and in the record, to the sound that the file holds.
int putlength(int fd, SoundHeader& header);

inline int getheadersize(const SoundHeader& header)
{
    return header.dataLocation;
}

/// Names one of a record's two blocks.
struct SoundCode {
    enum : int16_t { kPeaks = 1, kComment = 2 };
    int16_t code, size;
};

inline constexpr SoundCode ampcode = {SoundCode::kPeaks, 60};

/// Where the block's SoundCode would be, right before its data; none is stored there. Or null.
char* getsfcode(SoundHeader& header, int code);
/// Copies a MaxampBlock or a text into the record.
int putsfcode(SoundHeader& header, const void* data, SoundCode code);
int getsfmaxamp(const SoundHeader& header, MaxampBlock& peaks);

/// Notes whether a record's samples are big-endian, and so swapped on their way to and from this
/// host. The names are not used. Returns 0.
int check_byte_order(const SoundHeader& header, const char* program, const char* file);

/// What check_byte_order() found last. It belongs to the parsing thread.
struct ByteOrderCheck {
    bool swap = false;
    bool isNext = false;  // cleared by every check
};
const ByteOrderCheck& lastByteOrderCheck();

/// Prints a record for the host.
void printsf(const SoundHeader& header);
/// Prints a file's header on standard output.
void sfstats(int fd);

}  // namespace vornic
