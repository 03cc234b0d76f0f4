// The header that was read or written last, anywhere in the process. Each call is safe on any
// thread, but another thread's file may come between two of them: the engine's own code keeps the
// FileHeader that readCurrentHeader() or readFileHeader() returns.
#pragma once

#include "sfile/FileHeader.h"

#include <optional>

namespace vornic {

FileHeader currentHeader();
void setCurrentHeader(const FileHeader& header);

/// Reads a header under the raw defaults, and makes it the current one, valid or not.
FileHeader readCurrentHeader(int fd, const char* name = nullptr);

/// There is nothing to prepare.
inline int sfl_header_initialize()
{
    return 0;
}
/// AIFF and AIFC are told apart by their type codes.
inline void sfl_header_set_aifc() {}

// 0, or -1 if the header cannot be read or its type cannot be used.
int sfl_header_read(const char* name);
inline int sfl_header_read_with_fd_and_name(int fd, const char* name)
{
    return readCurrentHeader(fd, name) ? 0 : -1;
}
inline int sfl_header_read_with_fd(int fd)
{
    return sfl_header_read_with_fd_and_name(fd, nullptr);
}

void sfl_header_set_raw_defaults(int srate, int chans, int format);
void sfl_header_raw_defaults(int* srate, int* chans, int* format);

/// Takes the whole of the current file for samples of this kind.
void sfl_header_snd_set_header(int srate, int chans, int format);

// clang-format off
inline int sfl_header_samples() { return static_cast<int>(currentHeader().samples); }
inline int sfl_header_data_location() { return static_cast<int>(currentHeader().dataLocation); }
inline int sfl_header_chans() { return currentHeader().channels; }
inline int sfl_header_srate() { return currentHeader().rate; }
inline int sfl_header_type() { return currentHeader().type; }
inline int sfl_header_format() { return currentHeader().format; }
inline int sfl_header_distributed() { return currentHeader().distributed; }
inline int sfl_header_comment_start() { return static_cast<int>(currentHeader().comment.first); }
inline int sfl_header_comment_end() { return static_cast<int>(currentHeader().comment.last); }
inline int sfl_header_type_specifier() { return currentHeader().typeSpecifier; }
inline int sfl_header_bits_per_sample() { return currentHeader().bitsPerSample; }
inline int sfl_header_fact_samples() { return currentHeader().factSamples; }
inline int sfl_header_block_align() { return currentHeader().blockAlign; }
inline int sfl_header_true_length() { return static_cast<int>(currentHeader().fileLength); }
inline int sfl_header_original_format() { return currentHeader().originalFormat; }
inline int sfl_header_base_detune() { return currentHeader().baseDetune; }
inline int sfl_header_base_note() { return currentHeader().baseNote; }
inline int sfl_header_sf2_entries() { return static_cast<int>(currentHeader().soundFont.size()); }

// The index must be in range.
inline int sfl_header_aux_comment_start(int i) { return static_cast<int>(currentHeader().auxComments[i].first); }
inline int sfl_header_aux_comment_end(int i) { return static_cast<int>(currentHeader().auxComments[i].last); }
inline int sfl_header_loop_mode(int i) { return currentHeader().loops[i].mode; }
inline int sfl_header_loop_start(int i) { return currentHeader().loops[i].start; }
inline int sfl_header_loop_end(int i) { return currentHeader().loops[i].end; }
inline int sfl_header_sf2_start(int i) { return currentHeader().soundFont[i].start; }
inline int sfl_header_sf2_end(int i) { return currentHeader().soundFont[i].end; }
inline int sfl_header_sf2_loop_start(int i) { return currentHeader().soundFont[i].loopStart; }
inline int sfl_header_sf2_loop_end(int i) { return currentHeader().soundFont[i].loopEnd; }
inline std::string sfl_header_sf2_name(int i) { return currentHeader().soundFont[i].name; }
// clang-format on

int sfl_header_data_format_to_bytes_per_sample();
int sfl_header_aiff_p();

/// The name of a header type's own code for a format that we do not convert, if it has one.
std::optional<std::string> sfl_header_original_format_name(int code, int type);

/// The frame of an AIFF marker, or -1.
int sfl_header_mark_position(int id);

// The auxiliary comments of a file as one text, a line each. Nothing if it has none or cannot be
// opened.
std::optional<std::string> sfl_header_aiff_aux_comment(const char* name,
                                                       std::span<const ByteRange> ranges);
std::optional<std::string> sfl_header_riff_aux_comment(const char* name,
                                                       std::span<const ByteRange> ranges);

}  // namespace vornic
