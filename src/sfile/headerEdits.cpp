/*
 * Changes sizes, comments and sample length inside an existing sound file. Resizing and size
 * updates check that the header's sizes can be edited and that the byte count fits, then hand over
 * to writeSizes, which picks the fields by header type. A NIST header is assembled again as a
 * whole, while NeXT/Sun and form headers have single 32-bit fields overwritten. Every sequence of
 * writes stops at its first failure, which outcome turns into a report.
 */
#include "sfile/headerEdits.h"

#include "base/numeric.h"
#include "sfile/currentHeader.h"
#include "sfile/fileAccess.h"
#include "sfile/headerCommon.h"
#include "sfile/headerWriter.h"
#include "sfile/sampleFile.h"

#include <cerrno>

namespace vornic {

using namespace headers;

namespace {

constexpr int kFormSizeField = 4;

enum NextField { kNextLocation = 4, kNextSize = 8, kNextRate = 16, kNextChannels = 20 };

// Keeps only the low 32 bits of the value, so callers have to bound a size before it gets here.
bool writeField(int fd, int64_t position, int64_t value, std::endian order = kBigEndian)
{
    return writeAll(fd, position, storedNumber(static_cast<uint32_t>(value), order));
}

/// The result of an edit, by whether its writes went through.
int outcome(bool written, ReportSite site = {})
{
    return written ? 0 : headerError(kWriteFailed, "update header failed: " + errnoText(), site);
}

int refuse(const std::string& text, int error = EINVAL, ReportSite site = {})
{
    errno = error;
    return headerError(kInvalidHeaderType, text, site);
}

int refuseUpdate(int type, ReportSite site = {})
{
    return refuse(formatted("Sfile can't update %s headers", sfl_header_type_name(type)), EINVAL,
                  site);
}

int refuseSize(int64_t bytes, ReportSite site = {})
{
    return refuse(
        formatted("a header can't record %lld bytes of sound", static_cast<long long>(bytes)),
        EFBIG, site);
}

bool isForm(int type)
{
    return type == kAiffHeader || type == kAifcHeader || type == kRiffHeader;
}

// Chunks start at even offsets: 155 becomes 156, and 156 stays.
int64_t evenUp(int64_t position)
{
    return position + (position & 1);
}

/// How many bytes of a form's chunks follow its samples.
int64_t trailingBytes(const FileHeader& header)
{
    // The form may claim more than the file holds, so the smaller end counts. Without a pad byte
    // after odd samples the difference is -1, hence the floor of 0.
    const int64_t formEnd = std::min(header.form.size + Chunk::kHeadSize, header.fileLength);
    return std::max<int64_t>(formEnd - evenUp(header.form.dataChunkEnd), 0);
}

/// The most sample data, in whole frames, that the header's sizes can stand for.
int64_t sizeLimit(const FileHeader& header)
{
    if (header.type == kRawHeader || header.type == kIrcamHeader)
        return kRestOfFile;
    const int64_t frame = sfl_samples_to_bytes(header.format, header.channels);
    // What stands before and after the samples uses up the form's size too. With room for 1003
    // bytes and frames of 4, the limit is 1000.
    const int64_t others = header.dataLocation + trailingBytes(header);
    return std::max<int64_t>(kMaxFormSize - others, 0) / frame * frame;
}

// The header must still describe the layout before the change, since the trailing bytes are worked
// out from it. For samples at 54 and 101 new bytes, dataEnd is 155; with 20 trailing bytes the
// form ends at 156 + 20 = 176, and its size is 168.
bool writeFormSizes(int fd, const FileHeader& header, int64_t bytes)
{
    const FileHeader::Form& form = header.form;
    const int64_t dataEnd = header.dataLocation + bytes, trailing = trailingBytes(header);
    const int64_t formEnd = trailing > 0 ? evenUp(dataEnd) + trailing : dataEnd;
    const int64_t frames = sfl_bytes_to_samples(header.format, bytes) / header.channels;
    // A form that is right as it stands keeps its size, and with it any pad byte.
    const bool formIsRight =
        dataEnd == form.dataChunkEnd && form.size + Chunk::kHeadSize == evenUp(formEnd);
    // A frameCountField of 0 means that there is none to write. The data size counts from just
    // behind its own field, which takes in the 8 bytes that SSND has before its samples.
    return (formIsRight ||
            writeField(fd, kFormSizeField, formEnd - Chunk::kHeadSize, form.order)) &&
           (form.frameCountField == 0 || writeField(fd, form.frameCountField, frames)) &&
           writeField(fd, form.dataSizeField, dataEnd - form.dataSizeField - 4, form.order);
}

bool hasEditableSizes(const FileHeader& header)
{
    if (header.type == kNistHeader)  // it is written anew
        return header.dataLocation == kNistHeaderSize && header.format > kNoSound;
    return isForm(header.type) ? header.form.dataSizeField > 0 : WRITEABLE_HEADER_TYPE(header.type);
}

bool writeSizes(int fd, const FileHeader& header, int64_t bytes)
{
    // The new text holds format, rate, channels and sizes only, so other fields of the old header
    // are not carried over.
    if (header.type == kNistHeader) {
        const auto text =
            assembleHeader({kNistHeader, header.format, header.rate, header.channels, {}, bytes});
        return text && writeAll(fd, 0, *text);
    }
    if (header.type == kNextHeader)
        return writeField(fd, kNextSize, bytes);
    return !isForm(header.type) || writeFormSizes(fd, header, bytes);
}

// Pads the file to an even length, then adds the chunk and its own pad. Both pads count in the
// form's size but not in the chunk's: 5 bytes of text on a file of 101 add 1 + 8 + 5 + 1 = 15.
bool appendChunk(int fd, std::string id, std::string_view text, std::endian order)
{
    FileBytes file(fd);
    const int64_t formSize = Record{file, 0, order}.u32(kFormSizeField);
    std::string chunk = std::string(file.size() & 1, '\0') + id;
    chunk.append(storedNumber(static_cast<uint32_t>(text.size()), order))
        .append(text)
        .append(text.size() & 1, '\0');
    return writeAll(fd, file.size(), chunk) &&
           writeField(fd, kFormSizeField, formSize + std::ssize(chunk), order);
}

bool continueNextComment(int fd, int64_t location, std::string_view comment)
{
    // The old comment may end in zeros, which would cut the joined text short. As spaces they keep
    // it in one piece.
    std::string text = FileBytes(fd).text(location - 4, 4);
    std::ranges::replace(text, '\0', ' ');
    return writeAll(fd, location - 4, text) && writeAll(fd, location, comment);
}

}  // namespace

int patchHeaderComment(int fd, const FileHeader& header, std::string_view text)
{
    if (std::ssize(text) >= header.comment.size())
        return refuse("no room for the comment", ENOSPC);
    // Only the old text is wiped: what another program keeps behind it stays.
    FileBytes file(fd);
    std::string bytes = text.empty() ? std::string(1, kEmptyCommentMarker) : std::string(text);
    int64_t oldLength = 0;
    while (oldLength < header.comment.size() && file[header.comment.first + oldLength] != 0)
        ++oldLength;
    // At least one zero ends the new text, and more cover the rest of a longer old one: 3 bytes
    // over 10 become 3 and 7 zeros, 12 over 10 become 12 and 1.
    bytes.resize(std::max(std::ssize(bytes) + 1, oldLength));
    return outcome(writeAll(fd, header.comment.first, bytes));
}

int resizeSampleData(int fd, int64_t bytes)
{
    const FileHeader header = readFileHeader(fd);
    if (!header)
        return -1;
    const int64_t tailStart =
        isForm(header.type) ? evenUp(header.form.dataChunkEnd) : header.fileLength;
    if (!WRITEABLE_HEADER_TYPE(header.type) || !hasEditableSizes(header) ||
        header.fileLength - tailStart > kMaxAllocation)
        return refuseUpdate(header.type);
    if (bytes < 0 || bytes > sizeLimit(header))
        return refuseSize(bytes);

    FileBytes file(fd);
    // Read before anything is written, since the new samples or the moved tail may cover its old
    // place.
    const std::string tail = file.text(tailStart, kMaxAllocation);
    const int64_t dataEnd = header.dataLocation + bytes;
    const int64_t newTailStart = tail.empty() ? dataEnd : evenUp(dataEnd);
    // The sizes are among what moves when, in an AIFF file, COMM follows the samples.
    FileHeader moved = header;
    if (moved.form.frameCountField >= tailStart)
        moved.form.frameCountField += newTailStart - tailStart;

    // Growing first means that a file which cannot grow has lost nothing.
    const int64_t newLength = newTailStart + std::ssize(tail),
                  keptEnd = std::min(header.dataEnd(), dataEnd);
    // Old bytes between the kept samples and the new tail must become zero. If samples end at 200,
    // a tail of 50 follows and the new end is 400, this is 250 - 200 = 50; from 250 on, ftruncate
    // supplies the zeros.
    const int64_t stale = std::min(header.fileLength, newTailStart) - keptEnd;
    if (stale > kMaxAllocation)
        return refuseUpdate(header.type);
    // The sizes are written last, so the header changes only once the samples and the tail are in
    // place.
    return outcome(!file.error() && ::ftruncate(fd, std::max(newLength, header.fileLength)) == 0 &&
                   writeAll(fd, newTailStart, tail) &&
                   writeAll(fd, keptEnd, std::string(std::max<int64_t>(stale, 0), '\0')) &&
                   ::ftruncate(fd, newLength) == 0 && writeSizes(fd, moved, bytes));
}

int sfl_header_update_with_fd(int fd, int type, int64_t bytes)
{
    if (type == kRawHeader || type == kIrcamHeader)  // they have no sizes
        return 0;
    if (!sfl_header_writable(type, kAnyFormat))
        return refuseUpdate(type);
    if (bytes < 0)
        return refuseSize(bytes);
    if (type == kNextHeader) {  // where 0 stands for all that the file has
        const bool fits = bytes <= kMaxFormSize;
        // The 0 is written even when the size does not fit, so the header stays usable although
        // the caller gets -1.
        return outcome(writeField(fd, kNextSize, fits ? bytes : 0)) < 0 ? -1
               : fits                                                   ? 0
                                                                        : refuseSize(bytes);
    }
    const FileHeader header = readCurrentHeader(fd);
    if (!header)
        return -1;
    if (!hasEditableSizes(header))
        return refuseUpdate(header.type);
    if (outcome(writeSizes(fd, header, std::min(bytes, sizeLimit(header)))) < 0)
        return -1;
    // The largest size that fits has been written by now, and only the shortfall is left to
    // report.
    return bytes <= sizeLimit(header) ? 0 : refuseSize(bytes);
}

int sfl_header_update(const char* name, int type, int64_t size, int srate, int format, int chans,
                      int loc)
{
    return withFile(name, sfl_file_reopen_write, "update header", [&](int fd) {
        const int result = sfl_header_update_with_fd(fd, type, sfl_samples_to_bytes(format, size));
        if (result < 0 || type != kNextHeader)
            return result;
        const auto set = [&](NextField field, int value) {
            return value == 0 || writeField(fd, field, value);
        };
        return outcome(set(kNextRate, srate) && set(kNextChannels, chans) &&
                       set(kNextLocation, loc));
    });
}

int sfl_header_update_comment(const char* name, int loc, std::string_view comment, int type)
{
    // With its 8-byte head the chunk stays within 256 bytes. The NeXT/Sun case uses the uncut
    // comment.
    const std::string_view chunkText = comment.substr(0, 248);
    return withFile(name, sfl_file_reopen_write, "update header comment",
                    [&, site = ReportSite()](int fd) {
                        switch (type) {
                        case kRawHeader:
                            return 0;
                        case kNextHeader:
                            return outcome(continueNextComment(fd, loc, comment), site);
                        case kAiffHeader:
                        case kAifcHeader:
                            return outcome(appendChunk(fd, "ANNO", chunkText, kBigEndian), site);
                        case kRiffHeader:
                            return outcome(appendChunk(fd, "INFO", chunkText, kLittleEndian), site);
                        default:
                            return refuse(formatted("Sfile can't udpate %s header comments",
                                                    sfl_header_type_name(type)),
                                          EINVAL, site);
                        }
                    });
}

}  // namespace vornic
