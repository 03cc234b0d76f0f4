/*
 * Opens, creates and closes sound files by joining the header code, the plain descriptors and the
 * table of registered files. Opening reads the header, moves to the first sample and registers the
 * descriptor; creating assembles the header in memory, writes it and then registers. Until
 * release() hands the number to the caller, a Descriptor owns it, so an early return closes the
 * file. Closing may first update the header, then removes the entry and closes.
 */
#include "sfile/support.h"

#include "base/Descriptor.h"
#include "base/numeric.h"
#include "sfile/currentHeader.h"
#include "sfile/diagnostics.h"
#include "sfile/headerEdits.h"
#include "sfile/headerWriter.h"
#include "sfile/sampleFile.h"

#include <cerrno>
#include <cstring>

namespace vornic {

namespace {

bool checkPath(const char* path)
{
    if (path && std::strlen(path) <= kMaxSoundFilePath)
        return true;
    // open() is not called for a refused path, so errno has to be set here.
    errno = path ? ENAMETOOLONG : EINVAL;
    return false;
}

/// A header with a comment area of `areaSize` bytes, assembled before anything is written.
class PreparedHeader {
public:
    PreparedHeader(NewHeader header, int64_t areaSize, const char* comment) : _header(header)
    {
        std::string area = comment ? comment : std::string(1, kEmptyCommentMarker);
        // The NeXT/Sun writer adds the last byte itself.
        const bool oneLess = header.type == kNextHeader && areaSize > 0 && areaSize % 4 == 0;
        // Pads a short comment with zero bytes and cuts a long one. An area of 768 becomes 767 for
        // a NeXT/Sun header.
        area.resize(areaSize - oneLess);
        // `_header` was copied before this, so the stored header does not refer to the local
        // `area`.
        header.comment = area;
        if (WRITEABLE_HEADER_TYPE(header.type) && header.format > kNoSound)
            _bytes = assembleHeader(header);
        else
            errno = EINVAL;
        if (!_bytes)
            complain(kFailure);
    }

    explicit operator bool() const { return _bytes.has_value(); }
    int dataLocation() const { return static_cast<int>(_bytes->size()); }

    int write(int fd) const
    {
        // The descriptor may stand anywhere, and the header belongs at the very start.
        if (::lseek(fd, 0, SEEK_SET) < 0)
            return complainWithErrno("sfile_write_header: lseek");
        return writeAssembledHeader(fd, _header, *_bytes) == 0 ? 0 : complain(kFailure);
    }

private:
    static constexpr const char* kFailure = "sfile_write_header: Can't write header\n";

    NewHeader _header;
    std::optional<std::string> _bytes;
};

int open_rd_or_rdwr(const char* path, int (*open)(const char*), FileHeader* result)
{
    Descriptor file(checkPath(path) ? open(path) : -1);
    if (!file)
        return -1;
    const FileHeader header = readCurrentHeader(file.get());
    if (!header)
        return -1;
    if (::lseek(file.get(), header.dataLocation, SEEK_SET) < 0)
        return complainWithErrno("open_rd_or_rdwr: lseek");
    // Registered after the last step that can fail, so a failed open leaves no entry behind.
    sfl_file_set_descriptors(file.get(), path, header.format, sampleLayout(header.format).bytes,
                             header.dataLocation, header.channels, header.type);
    if (result)
        *result = header;
    return file.release();
}

}  // namespace

int sfile_create(const char* sfname, int type, int format, int srate, int chans)
{
    if (!checkPath(sfname))
        return -1;
    // Assembled before the file is opened, because sfl_file_create() truncates whatever is there.
    const PreparedHeader header({type, format, srate, chans}, kCommentAreaSize, nullptr);
    Descriptor file(header ? sfl_file_create(sfname) : -1);
    if (!file || header.write(file.get()) < 0)
        return -1;
    sfl_file_set_descriptors(file.get(), sfname, format, sampleLayout(format).bytes,
                             header.dataLocation(), chans, type);
    return file.release();
}

int sfile_write_header(int fd, bool update, int type, int format, int srate, int chans,
                       const char* comment, int* dataloc)
{
    // Cleared first, so that the caller finds 0 after a failure.
    if (dataloc)
        *dataloc = 0;
    int64_t areaSize = kCommentAreaSize;
    if (update && comment) {
        const FileHeader present = readCurrentHeader(fd);
        areaSize = present.comment.size();
        if (!present || areaSize > kMaxAllocation)
            return complain("sfile_write_header: Error reading header\n");
        // This is a warning, not a failure: the comment is then cut to the size of the area.
        if (std::cmp_greater(std::strlen(comment), areaSize))
            complain("WARNING: Not enough room in header for peak stats and comment.\n");
    }
    const PreparedHeader header({type, format, srate, chans}, areaSize, comment);
    if (!header || header.write(fd) < 0)
        return -1;
    if (dataloc)
        *dataloc = header.dataLocation();
    return 0;
}

int sfile_open_read(const char* sfname, FileHeader* header)
{
    return open_rd_or_rdwr(sfname, sfl_file_open_read, header);
}

int sfile_open_write(const char* sfname, FileHeader* header)
{
    return open_rd_or_rdwr(sfname, sfl_file_reopen_write, header);
}

int sfile_close(int fd, bool update, int type, int format, int64_t nsamps)
{
    // The header must be updated while the descriptor is still open. `nsamps` counts samples over
    // all channels, not frames: 1000 of 16 bits are recorded as 2000 bytes.
    const bool complete =
        !update || sfl_header_update_with_fd(fd, type, sfl_samples_to_bytes(format, nsamps)) == 0;
    // The entry is removed before close() frees the number for reuse by another thread. Unlike
    // sfl_file_close(), this also closes a descriptor that was never registered.
    sfl_file_close_descriptors(fd);
    return ::close(fd) == 0 && complete ? 0 : -1;
}

int sfile_set_header_data_size(int fd, int type, int64_t bytes)
{
    return sfl_header_update_with_fd(fd, type, bytes);
}

int sfile_read_header(int fd)
{
    return sfl_header_read_with_fd(fd);
}

}  // namespace vornic
