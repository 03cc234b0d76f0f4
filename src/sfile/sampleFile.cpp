/*
 * Maps open descriptors to the layout of their sound data, and moves samples between those files
 * and arrays of fixed-point integers, one array per channel. A descriptor has to be registered
 * before it can be read, written or positioned by frame. Transfers copy the table entry first and
 * then work from that copy, a block at a time, with decodeFixed() after each read and
 * encodeFixed() before each write. They begin at the descriptor's current position, so a seek
 * comes first where the place matters. The two buffer functions convert in the same way but need
 * no descriptor.
 */
#include "sfile/sampleFile.h"

#include "base/Descriptor.h"
#include "sfile/SampleCodec.h"
#include "sfile/Shared.h"
#include "sfile/diagnostics.h"
#include "sfile/fileAccess.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <vector>

namespace vornic {

namespace {

constexpr int kBlockBytes = 65536;
// Full scale is 1 << 23 = 8388608, so a float sample of 1.0 becomes 8388608, one more than the
// largest value that clipping lets through.
constexpr int kFixedBits = 24, kFixedScale = 1 << (kFixedBits - 1);
constexpr mode_t kFileMode = 0666;

// What a transfer needs to know about a descriptor. A format of kNoSound marks a stream that is
// closed but still listed.
struct Entry {
    std::optional<std::string> name;
    int format, bytesPerSample;
    int64_t location;
    int channels, type;
    bool clipped = false;
    float prescaler = 1;
};

/// Used by the parsing thread and by whichever thread closes a file.
struct DescriptorTable {
    std::map<int, Entry> io_fds;
    // It never shrinks, so 0 means that nothing has been registered yet.
    int io_fd_size = 0;  // beyond every descriptor that has been registered
};

Shared<DescriptorTable> descriptors;

/// Applies `change` to the descriptor's entry and returns a copy, if there is one.
template <typename Change>
std::optional<Entry> changeEntry(int fd, Change change)
{
    // A copy is returned because another thread may erase the entry as soon as the table is
    // released. A transfer under way therefore keeps the clipping and prescaler it started with.
    return descriptors.with([&](DescriptorTable& table) -> std::optional<Entry> {
        const auto found = table.io_fds.find(fd);
        if (found == table.io_fds.end())
            return std::nullopt;
        change(found->second);
        return found->second;
    });
}

std::optional<Entry> findEntry(int fd)
{
    return changeEntry(fd, [](Entry&) {});
}

int tableSize()
{
    return descriptors.with([](const DescriptorTable& table) { return table.io_fd_size; });
}

/// The entry of a descriptor that is to be read or written, as `verb` says; or a report.
std::optional<Entry> entryFor(const char* verb, int fd, ReportSite site = {})
{
    const auto entry = findEntry(fd);
    // A closed stream still has an entry, so being listed is not enough; the two failures get
    // different error codes.
    if (entry && entry->format != kNoSound)
        return entry;
    if (entry)
        ioError(kFileClosed,
                formatted("attempt to %s closed file %s", verb, entry->name.value_or("").c_str()),
                site);
    else
        ioError(kUnregisteredDescriptor, "no file descriptors!", site);
    return std::nullopt;
}

bool isReserved(int fd)
{
    // Neither number belongs to a real file, so the seek functions answer 0 for them without a
    // look-up.
    return fd == kDiscardingDescriptor || fd == kAudioOutDescriptor;
}

/// How far a format's integers lie below the fixed-point scale. Those of 32 bits are taken to be on
/// it already, unless they are normalized.
template <int kFormat>
constexpr int fixedShift(SampleCodec<kFormat> codec)
{
    // A codec with 16 bits gives 24 - 16 = 8, so 0x7FFF is read as 0x7FFF00. Normalized 32-bit
    // samples give -8 and are shifted to the right.
    return kFormat == kBigInt || kFormat == kLittleInt ? 0 : kFixedBits - codec.kBits;
}

/// To the left, or for a negative count to the right.
constexpr int32_t shifted(int32_t value, int count)
{
    // A right shift rounds down, not towards zero: -300 by 8 places gives -2.
    return count >= 0 ? value << count : value >> -count;
}

bool isSelected(ChannelArrays arrays, std::span<const int> mask, size_t channel)
{
    // Channels beyond the end of the mask count as selected, so an empty mask selects every
    // channel that has an array.
    return arrays[channel] && (channel >= mask.size() || mask[channel] != 0);
}

/// Converts the whole frames among `bytes`, and returns their count.
int decodeFixed(int format, float prescaler, std::span<const uint8_t> bytes, ChannelArrays arrays,
                std::span<const int> mask, int first)
{
    // The division drops an incomplete last frame. Callers turn away an empty `arrays` beforehand,
    // as a frame would then have no bytes to divide by.
    const size_t frameBytes = sfl_samples_to_bytes(format, std::ssize(arrays)),
                 frames = bytes.size() / frameBytes;
    withSampleCodec(format, [&](auto codec) {
        for (size_t channel = 0; channel < arrays.size(); ++channel) {
            // The selection test sits in the loop condition, so an unselected channel ends its
            // loop at once and its array is left alone.
            for (size_t frame = 0; frame < frames && isSelected(arrays, mask, channel); ++frame) {
                const auto value = codec.load(&bytes[frame * frameBytes + channel * codec.kBytes]);
                // Only floating-point samples take the prescaler: with 0.5, a sample of 1.0
                // becomes 4194304. Integers are just shifted into place.
                if constexpr (codec.kFloating)
                    arrays[channel][first + frame] = saturate(value * (prescaler * kFixedScale));
                else
                    arrays[channel][first + frame] = shifted(value, fixedShift(codec));
            }
        }
    });
    return static_cast<int>(frames);
}

/// Fills `bytes`, which hold whole frames.
void encodeFixed(int format, bool clipped, ChannelArrays arrays, int first,
                 std::span<uint8_t> bytes)
{
    withSampleCodec(format, [&]<typename Codec>(Codec codec) {
        for (size_t i = 0; i < bytes.size() / Codec::kBytes; ++i) {
            // Samples go out interleaved: with two channels, i = 5 is channel 1 of frame 2. Unlike
            // the reader, this does not skip null arrays, so each channel needs one. The reference
            // lets clipping change the caller's array.
            int32_t& sample = arrays[i % arrays.size()][first + i / arrays.size()];
            // Limits to -8388608..8388607. Without this, 8388608 would be shifted to 32768 for a
            // 16-bit format, one more than 16 bits can hold.
            if (clipped)
                sample = sfl_iclamp(-kFixedScale, sample, kFixedScale - 1);
            // Divides by full scale, so 4194304 is stored as 0.5. The prescaler is not undone
            // here.
            if constexpr (Codec::kFloating)
                Codec::store(&bytes[i * Codec::kBytes],
                             static_cast<typename Codec::Value>(sample) / kFixedScale);
            else
                Codec::store(&bytes[i * Codec::kBytes], shifted(sample, -fixedShift(codec)));
        }
    });
}

/// A buffer of whole frames, of which a transfer uses a block at a time.
class FrameBlock {
public:
    // The size is rounded down to whole frames, but is at least one: 6 channels of 16 bits make
    // 12-byte frames, so 5461 of them in 65532 bytes. `_frameBytes` must stay declared before
    // `_bytes`, whose size is computed from it. The vector starts out as zeros, which
    // sfl_file_write_zeros() relies on.
    FrameBlock(int format, int64_t channels)
        : _frameBytes(sfl_samples_to_bytes(format, channels)),
          _bytes(std::max<int64_t>(kBlockBytes / _frameBytes, 1) * _frameBytes)
    {
    }

    int capacity() const { return static_cast<int>(std::ssize(_bytes) / _frameBytes); }
    std::span<uint8_t> upTo(int64_t frames)
    {
        // Callers pass all that is left to do; the cap makes this a full block until the last,
        // shorter one.
        return std::span(_bytes).first(std::min<int64_t>(frames, capacity()) * _frameBytes);
    }

private:
    int64_t _frameBytes;
    std::vector<uint8_t> _bytes;
};

int checked_write(int fd, const Entry& entry, std::span<const uint8_t> bytes)
{
    // Audio output has no file behind its number, so it must branch off before the write. For real
    // files, a partial write counts as a failure.
    if (fd == kAudioOutDescriptor)
        return sfl_audio_write(bytes);
    const int64_t written = writeBytes(fd, kCurrentPosition, bytes);
    if (written == std::ssize(bytes))
        return 0;
    return ioError(kWriteFailed,
                   formatted("IO write error (%s %s): %d of %zu bytes written for %d (%d %d %d)\n",
                             entry.name.value_or("").c_str(), errnoText().c_str(),
                             static_cast<int>(written), bytes.size(), fd, entry.format,
                             entry.bytesPerSample, entry.clipped));
}

int64_t divideDown(int64_t dividend, int divisor)
{
    // Rounds down for a positive divisor, where plain division would round towards zero: -3 / 2 is
    // -1 with a remainder of -1, giving -2.
    return dividend / divisor - (dividend % divisor < 0);
}

}  // namespace

// No descriptor is left open in the programs that a score starts.
int sfl_file_open_read(const char* name)
{
    return ::open(name, O_RDONLY | O_CLOEXEC);
}

int sfl_file_reopen_write(const char* name)
{
    // Without O_CREAT a missing file is an error. Reading is allowed too, since the header is read
    // through the same descriptor.
    return ::open(name, O_RDWR | O_CLOEXEC);
}

int sfl_file_open_write(const char* name)
{
    const int fd = ::open(name, O_RDWR | O_CREAT | O_CLOEXEC, kFileMode);
    // The file is not truncated, and the position is set just once. O_APPEND would instead force
    // each write to the end, whatever seek came before.
    if (fd >= 0)
        ::lseek(fd, 0, SEEK_END);
    return fd;
}

int sfl_file_create(const char* name)
{
    return ::open(name, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, kFileMode);
}

bool sfl_file_probe(const char* name)
{
    // The temporary Descriptor closes the file again before the function returns.
    return static_cast<bool>(Descriptor(sfl_file_open_read(name)));
}

int sfl_file_set_descriptors(int fd, const char* name, int format, int bytesPerSample,
                             int64_t location, int chans, int type)
{
    // Clipping and prescaler are left at their defaults, so registering a number again turns
    // clipping off and resets the gain to 1.
    const Entry entry{name ? std::optional<std::string>(name) : std::nullopt,
                      format,
                      bytesPerSample,
                      location,
                      chans,
                      type};
    descriptors.with([&](DescriptorTable& table) {
        table.io_fds[fd] = entry;
        if (fd >= table.io_fd_size)
            table.io_fd_size = fd + 8;
    });
    return 0;
}

int sfl_file_close_descriptors(int fd)
{
    return descriptors.with(
        [&](DescriptorTable& table) { return table.io_fds.erase(fd) ? 0 : -1; });
}

int sfl_file_close(int fd)
{
    // The entry goes first. Once the number is closed, another thread may open a file that gets
    // the same number, and erasing afterwards could remove that file's entry. An unregistered
    // descriptor is not closed.
    return sfl_file_close_descriptors(fd) == 0 ? ::close(fd) : -1;
}

int sfl_file_set_data_clipped(int fd, bool clipped)
{
    return changeEntry(fd, [&](Entry& entry) { entry.clipped = clipped; }) ? 0 : -1;
}

int sfl_file_set_header_type(int fd, int type)
{
    return changeEntry(fd, [&](Entry& entry) { entry.type = type; }) ? 0 : -1;
}

int sfl_file_set_chans(int fd, int chans)
{
    // This count enters the position that sfl_file_seek_frame() computes, but transfers go by the
    // number of arrays they are given.
    return changeEntry(fd, [&](Entry& entry) { entry.channels = chans; }) ? 0 : -1;
}

float sfl_file_set_prescaler(int fd, float value)
{
    return changeEntry(fd, [&](Entry& entry) { entry.prescaler = value; }) ? value : 0;
}

int sfl_file_header_type(int fd)
{
    const auto entry = findEntry(fd);
    return entry ? entry->type : -1;
}

float sfl_file_prescaler(int fd)
{
    const auto entry = findEntry(fd);
    return entry ? entry->prescaler : 0;
}

std::optional<std::string> sfl_file_fd_name(int fd)
{
    const auto entry = findEntry(fd);
    return entry ? entry->name : std::nullopt;
}

int64_t sfl_file_seek_frame(int fd, int64_t frame)
{
    if (isReserved(fd))
        return 0;
    if (tableSize() == 0)
        return ioError(kUnregisteredDescriptor, "no file descriptors!");
    if (fd < 0)
        return ioError(kUnregisteredDescriptor, formatted("file descriptor = %d?", fd));
    const auto entry = findEntry(fd);
    if (!entry)
        return ioError(kUnregisteredDescriptor,
                       formatted("file descriptors not realloc'd? (tfd: %d, io_fd_size: %d)", fd,
                                 tableSize()));
    if (entry->format == kNoSound)
        return ioError(kInvalidStream,
                       formatted("invalid stream: %s %d, %lld", entry->name.value_or("").c_str(),
                                 fd, static_cast<long long>(frame)));
    // With data at byte 28 and 16-bit stereo, frame 100 is at 28 + 100 * 2 * 2 = 428.
    return ::lseek(fd, entry->location + frame * entry->channels * entry->bytesPerSample, SEEK_SET);
}

int64_t sfl_file_seek(int fd, int64_t offset, int whence)
{
    if (isReserved(fd))
        return 0;
    const auto entry = findEntry(fd);
    const auto shown = static_cast<long long>(offset);
    if (!entry)
        return ioError(kUnregisteredDescriptor,
                       formatted("no file descriptor %d %lld %d", fd, shown, whence));
    if (entry->format == kNoSound)
        return ioError(kInvalidStream,
                       formatted("invalid stream: %s %d, %lld, %d",
                                 entry->name.value_or("").c_str(), fd, shown, whence));
    const int bytes = entry->bytesPerSample;
    // Two-byte samples need no conversion, and a relative or end-based offset is passed on as
    // plain bytes.
    if (bytes == 2 || whence != SEEK_SET)
        return ::lseek(fd, offset, whence);
    if (bytes != 1 && bytes != 3 && bytes != 4 && bytes != 8)
        return -1;
    const int64_t start = entry->location;
    // The distance from the data start is scaled to real bytes, and the position reached is scaled
    // back. With 24-bit data at 28, an offset of 228 is 200 two-byte units, so it seeks to 28 +
    // 300 = 328 and returns 228. With one-byte samples, 31 seeks to 29 and returns 30.
    const int64_t position = ::lseek(fd, start + divideDown((offset - start) * bytes, 2), SEEK_SET);
    return position < 0 ? -1 : start + divideDown((position - start) * 2, bytes);
}

int sfl_file_read_any(int fd, int beg, int n, ChannelArrays bufs, std::span<const int> cm)
{
    if (n < 1 || bufs.empty())
        return 0;
    const auto entry = entryFor("read", fd);
    if (!entry)
        return -1;
    FrameBlock block(entry->format, std::ssize(bufs));
    int done = 0;
    for (bool more = true; more && done < n;) {
        const auto bytes = block.upTo(n - done);
        const int64_t count = readBytes(fd, kCurrentPosition, bytes);
        if (count < 0)
            return -1;
        // Whole frames are counted, but the descriptor has also moved past any incomplete frame at
        // the end.
        done +=
            decodeFixed(entry->format, entry->prescaler, bytes.first(count), bufs, cm, beg + done);
        // A short read is taken as the end of the data and stops the loop.
        more = count == std::ssize(bytes);
    }
    // Clears the rest of the selected arrays after a short read. A failed read returns earlier and
    // leaves them as they are.
    for (size_t channel = 0; channel < bufs.size(); ++channel)
        if (isSelected(bufs, cm, channel))
            std::fill_n(bufs[channel] + beg + done, n - done, 0);
    return done;
}

int sfl_file_read_file(int fd, int beg, int n, ChannelArrays bufs)
{
    return sfl_file_read_any(fd, beg, n, bufs, {});
}

int sfl_file_read_buffer(int format, int beg, int n, ChannelArrays bufs,
                         std::span<const uint8_t> bytes)
{
    if (n < 1 || bufs.empty())
        return 0;
    const size_t wanted = sfl_samples_to_bytes(format, n * std::ssize(bufs));
    // There is no table entry to supply a gain, so floats are read with a prescaler of 1.
    return decodeFixed(format, 1, bytes.first(std::min(wanted, bytes.size())), bufs, {}, beg);
}

int sfl_file_read_chans(int fd, int beg, int end, ChannelArrays bufs, std::span<const int> cm)
{
    // `end` is inclusive: 0 to 511 is 512 frames. If the file has 300 of them, the result is still
    // 512. An `end` before `beg` gives 0.
    const int frames = std::max(end - beg + 1, 0);
    return sfl_file_read_any(fd, beg, frames, bufs, cm) < 0 ? -1 : frames;
}

int sfl_file_read(int fd, int beg, int end, ChannelArrays bufs)
{
    return sfl_file_read_chans(fd, beg, end, bufs, {});
}

int sfl_file_write(int fd, int beg, int end, ChannelArrays bufs)
{
    if (bufs.empty() || fd == kDiscardingDescriptor)
        return 0;
    const auto entry = entryFor("write", fd);
    if (!entry)
        return -1;
    FrameBlock block(entry->format, std::ssize(bufs));
    // A 64-bit index keeps the step past `end` from overflowing when `end` is near the largest
    // int. Blocks written before a failure stay in the file.
    for (int64_t first = beg; first <= end; first += block.capacity()) {
        const auto bytes = block.upTo(end - first + 1);
        encodeFixed(entry->format, entry->clipped, bufs, static_cast<int>(first), bytes);
        if (checked_write(fd, *entry, bytes) < 0)
            return -1;
    }
    return 0;
}

int sfl_file_write_file(int fd, int beg, int end, ChannelArrays bufs)
{
    return sfl_file_write(fd, beg, end, bufs);
}

int sfl_file_write_buffer(int format, int beg, int end, ChannelArrays bufs,
                          std::span<uint8_t> bytes, bool clipped)
{
    const size_t needed =
        sfl_samples_to_bytes(format, std::max(end - beg + 1, 0) * std::ssize(bufs));
    // Checked before encoding, so a buffer that is too small leaves the arrays unclipped.
    if (needed > bytes.size())
        return -1;
    encodeFixed(format, clipped, bufs, beg, bytes.first(needed));
    return 0;
}

int64_t sfl_file_write_zeros(int fd, int64_t num)
{
    if (fd == kDiscardingDescriptor)
        return 0;
    const auto entry = entryFor("write", fd);
    if (!entry)
        return -1;
    // With one channel a frame is one sample, so capacity() counts samples: 21845 a block for
    // 24-bit data.
    FrameBlock zeros(entry->format, 1);
    for (int64_t left = num; left > 0; left -= zeros.capacity())
        if (checked_write(fd, *entry, zeros.upTo(left)) < 0)
            return -1;
    return num;
}

std::optional<std::string> sfl_expand_filename(const char* name)
{
    std::string path = name ? name : "";
    if (path.empty())
        return std::nullopt;
    // The last "//" wins, and its second slash is kept: "/a//b/c.wav" becomes "/b/c.wav".
    if (const size_t restart = path.rfind("//"); restart != path.npos)
        path.erase(0, restart + 1);
    if (path[0] == '/')
        return path;
    if (path[0] == '~') {
        const char* home = std::getenv("HOME");
        return path.replace(0, 1, home ? home : "");
    }
    // With an error code, current_path() gives an empty path on failure instead of throwing.
    std::error_code ignored;
    return std::filesystem::current_path(ignored).string() + '/' + path;
}

}  // namespace vornic
