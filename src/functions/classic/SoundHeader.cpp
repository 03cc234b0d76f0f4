/*
 * Moves a sound file's header between the file and a SoundHeader record, and answers the classic
 * calls that inspect or edit the record. sfile_rheader() fills the record from a file;
 * sfile_wheader() creates a header in an empty file or patches comment and peaks into an existing
 * one. putlength() then brings the data size up to date, and relies on the data location that
 * either of them has put into the record. What putsfcode() changes stays in the record until
 * sfile_wheader() stores it.
 */
#include "functions/classic/SoundHeader.h"

#include "base/numeric.h"
#include "sfile/currentHeader.h"
#include "sfile/diagnostics.h"
#include "sfile/fileAccess.h"
#include "sfile/headerEdits.h"
#include "sfile/support.h"

#include <unistd.h>

#include <cstddef>
#include <cstdio>

namespace vornic {
namespace {

ByteOrderCheck byteOrderCheck;

/// The bytes of sound in a file. In the types that have no chunks it runs to the end of the file,
/// and so it does after a header that was written before any sound and never brought up to date.
int64_t soundSize(const FileHeader& file)
{
    // The form's size leaves out its own 8-byte head. With the sound at byte 44 and a form size of
    // 36, 36 + 8 = 44: the form ends where the sound begins, so no sound was ever counted. If the
    // form reaches further, past an empty data chunk, the recorded size stands.
    constexpr int kFormHead = 8;
    const bool unfinished = file.form.dataChunkEnd == file.dataLocation &&
                            file.form.size + kFormHead <= file.dataLocation;
    if (file.type != kNextHeader && file.type != kIrcamHeader && !unfinished)
        return file.dataBytes();
    const int64_t rest = std::max<int64_t>(file.fileLength - file.dataLocation, 0);
    // Converting to samples and back drops a partial sample at the end: 101 bytes of 16-bit sound
    // count as 100.
    return sfl_samples_to_bytes(file.format, sfl_bytes_to_samples(file.format, rest));
}

void setComment(SoundHeader& header, const char* text)
{
    // Cuts a text that is too long and always ends it with a zero. The "%s" keeps percent signs in
    // the text from being read as formats.
    std::snprintf(header.comment.data(), header.comment.size(), "%s", text);
}

int writeNewHeader(int fd, SoundHeader& header)
{
    const bool floats = header.sampleClass == SF_FLOAT;
    if (header.headerType == kRiffHeader)
        header.dataFormat = floats ? kLittleFloat : kLittleShort;
    else
        header.dataFormat = floats ? kBigFloat : kBigShort;
    // Plain AIFF has no float samples, so such a file is written as AIFC, while the record keeps
    // the type that was asked for.
    const int type = header.headerType == kAiffHeader && floats ? kAifcHeader : header.headerType;
    return sfile_write_header(fd, false, type, header.dataFormat, saturate(header.samplingRate),
                              header.channels, nullptr, &header.dataLocation);
}

int patchComment(int fd, const SoundHeader& header)
{
    const FileHeader file = readCurrentHeader(fd);
    if (!file)
        return complain("sfile_write_header: Error reading header\n");

    PeakComment comment{.offset = 0, .time = header.peaks.time, .text = header.comment.data()};
    if (comment.text.size() == PeakComment::kMaxTextLength &&
        file.comment.size() > kCommentAreaSize)
        return 0;  // another program's long comment, of which the record holds only the start
    if (comment.time != 0) {
        std::ranges::copy(header.peaks.value, comment.peaks.begin());
        std::ranges::copy(header.peaks.location, comment.locations.begin());
    }
    // The text must be shorter than the comment area: one of 100 bytes takes at most 99. Otherwise
    // the file stays as it is and the result is still 0, so a caller cannot tell from it whether
    // anything was written.
    const auto text = format_raw_comment(comment, header.channels);
    return text && std::ssize(*text) < file.comment.size() ? patchHeaderComment(fd, file, *text)
                                                           : 0;
}

}  // namespace

// The record is not touched until the type, format and channel checks have passed, so a file that
// they refuse leaves it as it was.
int sfile_rheader(int fd, SoundHeader& header)
{
    const FileHeader file = readCurrentHeader(fd);
    if (!file)
        return complain("sfile_rheader: Error reading header\n");
    if (file.type == kRawHeader)
        return complain("File is probably not a sound file.\n");
    if (file.format != kBigShort && file.format != kLittleShort && !isFloatFormat(file.format))
        return complain("Sound file not in a supported data format. (Can be \n"
                        "16-bit linear or 32-bit float, either byte order.)\n");
    // The record's arrays have SF_MAXCHAN entries, and the copies of file.channels entries below
    // rely on this check.
    if (file.channels > SF_MAXCHAN) {
        std::fprintf(stderr, "Soundfile has %d channels (only %d supported)\n", file.channels,
                     SF_MAXCHAN);
        return -1;
    }

    // Assigning a whole record also clears the peaks and comment of the file it described before,
    // so peaks.time stays 0 if this one has no statistics.
    header = {.headerType = file.type,
              .dataFormat = file.format,
              .dataLocation = static_cast<int>(file.dataLocation),
              .dataSize = soundSize(file),
              .samplingRate = static_cast<float>(file.rate),
              .channels = file.channels,
              .sampleClass = sfl_data_format_to_bytes_per_sample(file.format)};
    PeakComment comment;
    readPeakComment(fd, file, comment);
    if (comment.hasStatistics()) {
        std::copy_n(comment.peaks.begin(), file.channels, header.peaks.value.begin());
        std::copy_n(comment.locations.begin(), file.channels, header.peaks.location.begin());
        header.peaks.time = comment.time;
    }
    setComment(header, comment.text.c_str());
    return lseek(fd, file.dataLocation, SEEK_SET) < 0 ? complainWithErrno("sfile_rheader: lseek")
                                                      : 0;
}

int sfile_wheader(int fd, SoundHeader& header)
{
    if (!WRITEABLE_HEADER_TYPE(header.headerType))
        return complain("sfile_wheader: Can't write this type of header\n");
    const int64_t length = fileLength(fd);
    if (length < 0)
        return complainWithErrno("sfile_wheader: lseek");
    if (length == 0)
        return writeNewHeader(fd, header);
    return header.headerType == kRawHeader ? 0 : patchComment(fd, header);
}

int putlength(int fd, SoundHeader& header)
{
    if (!WRITEABLE_HEADER_TYPE(header.headerType))
        return complain("putlength: Can't write this type of header.\n");
    const int64_t length = fileLength(fd);
    if (length < 0)
        return complainWithErrno("putlength: lseek");
    if (length < header.dataLocation)
        return complain("putlength: Invalid data_location\n");

    // The file is asked, not the record: another slot may hold it too, and have lengthened it.
    const FileHeader file = readCurrentHeader(fd);
    // Both calls of soundSize() use the header as it was read before the update, so file and
    // record get the same number. The record changes only after the file's update has succeeded.
    if (!file || sfl_header_update_with_fd(fd, file.type, soundSize(file)) != 0)
        return complain("putlength: Can't update header data size\n");
    header.dataSize = soundSize(file);
    return 0;
}

int check_byte_order(const SoundHeader& header, const char*, const char*)
{
    byteOrderCheck = {.swap = header.dataFormat == kBigShort || header.dataFormat == kBigFloat};
    return 0;
}

const ByteOrderCheck& lastByteOrderCheck()
{
    return byteOrderCheck;
}

char* getsfcode(SoundHeader& header, int code)
{
    if (code != SoundCode::kPeaks && code != SoundCode::kComment) {
        complain("getsfcode: Requested code type invalid\n");
        return nullptr;
    }
    const size_t block =
        code == SoundCode::kPeaks ? offsetof(SoundHeader, peaks) : offsetof(SoundHeader, comment);
    // A caller skips sizeof(SoundCode), two int16_t or 4 bytes, to reach the block. The bytes
    // skipped belong to the rest of the record and must not be written.
    return reinterpret_cast<char*>(&header) + block - sizeof(SoundCode);
}

// The code decides how `data` is read: as a complete MaxampBlock or as a zero-terminated text. The
// size in the code is not consulted.
int putsfcode(SoundHeader& header, const void* data, SoundCode code)
{
    if (code.code == SoundCode::kPeaks)
        header.peaks = *static_cast<const MaxampBlock*>(data);
    else if (code.code == SoundCode::kComment)
        setComment(header, static_cast<const char*>(data));
    else
        return complain("putsfcode: Requested code type invalid\n");
    return 0;
}

int getsfmaxamp(const SoundHeader& header, MaxampBlock& peaks)
{
    peaks = header.peaks;
    return 0;
}

void printsf(const SoundHeader& header)
{
    printMessage("sr: %f  nchans: %d  class: %d\n", header.samplingRate, header.channels,
                 header.sampleClass);
    if (header.peaks.time == 0) {
        postMessage("(no maxamp stats)\n");
        return;
    }
    for (int channel = 0; channel < header.channels; ++channel)
        printMessage("channel %d:  maxamp: %g  loc: %ld\n", channel, header.peaks.value[channel],
                     static_cast<long>(header.peaks.location[channel]));
    printMessage("maxamp updated: %s\n", timeStampText(header.peaks.time).c_str());
}

// Reads the header from the descriptor again, not from a slot's record, and so moves the
// descriptor to the first sample.
void sfstats(int fd)
{
    SoundHeader header;
    const bool readable = sfile_rheader(fd, header) == 0;
    std::printf("stats for soundfile w/ descriptor %d:\n\n", fd);
    if (!readable)
        return;
    std::printf("channels: %d\tsampling rate: %f\t%s file\n", header.channels, header.samplingRate,
                header.sampleClass == SF_SHORT ? "integer" : "floating point");
    std::puts("\nMAXAMP structure found, containing:\n\tchannel #\tmaxamp\tsample #");
    for (int channel = 0; channel < header.channels; ++channel)
        std::printf("\t %d\t %f\t %ld\n\n", channel, header.peaks.value[channel],
                    static_cast<long>(header.peaks.location[channel]));
    std::printf("\nSFCOMMENT structure found, containing:\n  %s\n\n", header.comment.data());
}

}  // namespace vornic
