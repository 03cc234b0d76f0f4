// What the readers and writers of the header types share. Private to this folder.
#pragma once

#include "base/Descriptor.h"
#include "sfile/FileBytes.h"
#include "sfile/FileHeader.h"
#include "sfile/diagnostics.h"

#include <algorithm>
#include <optional>

namespace vornic::headers {

/// Fills in a header from the record at the start of the file, which is big-endian until the reader
/// knows better. Counts may be wild: they are limited afterwards, in one place.
using Reader = bool (*)(Record file, FileHeader& header);

/// As a count: all that the file has.
inline constexpr int64_t kRestOfFile = INT64_MAX / 16;

inline constexpr int kIrcamHeaderSize = 1024, kNistHeaderSize = 1024;
inline constexpr int kIrcamVaxMagic = 0x1A364, kIrcamSunMagic = 0x2A364;

/// A header type's own code for a data format.
struct FormatCode {
    int code, format;
};

// Where two codes mean one format, the first is the one to write.
inline constexpr auto kNextCodes = std::to_array<FormatCode>({{1, kMulaw},
                                                              {2, kSignedByte},
                                                              {3, kBigShort},
                                                              {4, kBigInt24},
                                                              {5, kBigInt},
                                                              {6, kBigFloat},
                                                              {7, kBigDouble},
                                                              {18, kBigShort},
                                                              {27, kAlaw},
                                                              {30, kLittleInt},
                                                              {31, kLittleFloat},
                                                              {32, kBigNormalizedInt},
                                                              {33, kLittleNormalizedInt},
                                                              {34, kLittleDouble}});
inline constexpr auto kIrcamCodes = std::to_array<FormatCode>(
    {{2, kBigShort}, {4, kBigFloat}, {0x10001, kAlaw}, {0x20001, kMulaw}, {0x40004, kBigInt}});

enum WaveTag {
    kWavePcm = 1,
    kWaveFloat = 3,
    kWaveAlaw = 6,
    kWaveMulaw = 7,
    kWaveIbmMulaw = 257,
    kWaveIbmAlaw = 258
};

int formatOfCode(std::span<const FormatCode> codes, int code, int otherwise = kUnsupportedFormat);

/// The format with this encoding and width, in `order` if that matters.
int findFormat(SampleLayout::Encoding encoding, int bits, std::endian order);

int waveFormat(int tag, int bits, std::endian order);

/// A decimal integer after any blanks, or 0.
int leadingInteger(const std::string& text);

/// An id, a size of 32 bits, and that many bytes.
struct Chunk : Record {
    static constexpr int kHeadSize = 8;

    bool named(std::string_view name) const { return id == name; }
    int64_t end() const { return position + kHeadSize + size; }
    /// From `offset` to the end of the chunk.
    ByteRange range(int offset = kHeadSize) const { return {position + offset, end() - 1}; }

    std::string id;
    int64_t size;
};

enum class Walk { kGoOn, kStop };

/// Visits the chunks that start from `first` up to before `limit`. Sizes are unsigned, so the walk
/// only ever goes forward. Returns the position at which the chunks or the file ran out, or nothing
/// if the visitor stopped it.
template <typename Visitor>
std::optional<int64_t> walkChunks(Record first, int64_t limit, Visitor visit, bool padToEven = true)
{
    int64_t offset = 0;
    while (first.position + offset < std::min(limit, first.file.size() - Chunk::kHeadSize + 1)) {
        Chunk chunk{first.at(offset), first.text(offset, 4), first.u32(offset + 4)};
        if (visit(chunk) == Walk::kStop)
            return std::nullopt;
        offset += Chunk::kHeadSize + chunk.size + (padToEven ? chunk.size & 1 : 0);
    }
    return first.position + offset;
}

/// Reports a header that cannot be read. Returns false.
bool unreadable(const std::string& text, ReportSite site = {});

/// The same for a walk that lost its way: `text` is followed by the position.
bool lostAt(const char* text, int64_t position, ReportSite site = {});

/// Opens a file, returns what `action(fd)` does and closes it; or reports that it "can't `verb`".
template <typename Action>
int withFile(const char* name, int (*open)(const char*), const char* verb, Action action,
             ReportSite site = {})
{
    Descriptor file(open(name));
    if (!file)
        return headerError(kCannotOpenFile,
                           formatted("can't %s of %s: %s", verb, name, errnoText().c_str()), site);
    const int fd = file.get(), result = action(fd);
    if (file.close() != 0)
        return headerError(kCannotCloseFile,
                           formatted("can't close file %d, %s: %s", fd, name, errnoText().c_str()),
                           site);
    return result;
}

/// `form` is where the FORM begins.
bool read_aiff_header(Record form, FileHeader& header);

// Of otherHeaders.cpp.
bool read_bicsf_header(Record file, FileHeader& header);

// These read one of the less common types, or give nothing if the file is none of them: the first
// those that begin as RIFF or FORM do, the second the rest.
std::optional<bool> readOtherForms(Record file, FileHeader& header);
std::optional<bool> readOtherHeader(Record file, FileHeader& header);

}  // namespace vornic::headers
