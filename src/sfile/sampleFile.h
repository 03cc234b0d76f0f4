// The table of open sound files, and sample transfer by way of it. The table is locked for each
// look-up, so none of this is for the audio thread, which reads through SoundFile and writes to the
// bare descriptor.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vornic {

// Descriptor numbers that stand for audio output with no file.
inline constexpr int kDiscardingDescriptor = 252520, kAudioOutDescriptor = 252525;

// Each gives a descriptor, or -1 with errno set.
int sfl_file_open_read(const char* name);
int sfl_file_reopen_write(const char* name);
/// At the end of the file, which is created if need be.
int sfl_file_open_write(const char* name);
/// Empty, for reading and writing.
int sfl_file_create(const char* name);

/// Whether the file can be opened for reading.
bool sfl_file_probe(const char* name);

/// Registers a descriptor. A `format` of 0 marks a closed stream.
int sfl_file_set_descriptors(int fd, const char* name, int format, int bytesPerSample,
                             int64_t location, int chans, int type);

// For a descriptor that is not registered, these do nothing and give -1, 0.0 or nothing.
int sfl_file_close_descriptors(int fd);
int sfl_file_close(int fd);
int sfl_file_set_data_clipped(int fd, bool clipped);
int sfl_file_set_header_type(int fd, int type);
int sfl_file_set_chans(int fd, int chans);
/// The gain with which floating-point samples are read.
float sfl_file_set_prescaler(int fd, float value);
int sfl_file_header_type(int fd);
float sfl_file_prescaler(int fd);
std::optional<std::string> sfl_file_fd_name(int fd);

/// Gives the byte position, or -1.
int64_t sfl_file_seek_frame(int fd, int64_t frame);

/// As lseek(), but with SEEK_SET the offset and the result are what they would be if the samples
/// had two bytes each.
int64_t sfl_file_seek(int fd, int64_t offset, int whence);

/// One array for each channel of the data, of integers with a full scale of 2^23. The transfers use
/// the indexes from `beg` on; a reader skips the arrays that are null, and those for which a
/// channel mask `cm` holds 0.
using ChannelArrays = std::span<int32_t* const>;

// These give the frames read, or -1, and set to 0 what the file did not fill.
int sfl_file_read_any(int fd, int beg, int n, ChannelArrays bufs, std::span<const int> cm);
int sfl_file_read_file(int fd, int beg, int n, ChannelArrays bufs);
int sfl_file_read_buffer(int format, int beg, int n, ChannelArrays bufs,
                         std::span<const uint8_t> bytes);

// The same up to and including `end`, but the result counts the frames that were set to 0.
int sfl_file_read_chans(int fd, int beg, int end, ChannelArrays bufs, std::span<const int> cm);
int sfl_file_read(int fd, int beg, int end, ChannelArrays bufs);

// 0 or -1. Clipping also changes the arrays.
int sfl_file_write(int fd, int beg, int end, ChannelArrays bufs);
int sfl_file_write_file(int fd, int beg, int end, ChannelArrays bufs);
int sfl_file_write_buffer(int format, int beg, int end, ChannelArrays bufs,
                          std::span<uint8_t> bytes, bool clipped);

/// Writes the bytes of `num` samples, all zero. Gives `num`, or -1.
int64_t sfl_file_write_zeros(int fd, int64_t num);

/// Takes what is written to kAudioOutDescriptor. The host has the audio hardware, so it is dropped.
inline int sfl_audio_write(std::span<const uint8_t>)
{
    return 0;
}

/// An absolute path: a leading "~" is the home directory, and "//" starts over from the root.
/// Nothing for a null or empty name.
std::optional<std::string> sfl_expand_filename(const char* name);

constexpr float sfl_fclamp(float lo, float x, float hi)
{
    return x > hi ? hi : x < lo ? lo : x;
}
constexpr int sfl_iclamp(int lo, int x, int hi)
{
    return x > hi ? hi : x < lo ? lo : x;
}

}  // namespace vornic
