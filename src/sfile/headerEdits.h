// Changes to a file that has its header. They are made in place, in the file's own layout and byte
// order, so they are safe on the files of other programs. Descriptors must be open for reading and
// writing, and do not move. All return 0, or -1 after a report.
#pragma once

#include "sfile/FileHeader.h"

#include <string_view>

namespace vornic {

/// The first byte of a comment area that holds nothing. A NeXT/Sun area of nothing but zeros would
/// not be found again.
inline constexpr char kEmptyCommentMarker = '\x01';

/// Replaces the text in the comment area. It must be shorter than `header.comment.size()`.
int patchHeaderComment(int fd, const FileHeader& header, std::string_view text);

/// Makes the file hold `bytes` of sample data, and its header say so. New bytes are zero, and the
/// chunks that follow the samples move with their end: call this before writing beyond that end.
/// The type must be a WRITEABLE_HEADER_TYPE.
int resizeSampleData(int fd, int64_t bytes);

/// Sets the header's sizes alone, for `bytes` of sample data that are already in the file. If the
/// header cannot record so many, it gets the most that it can, and the result is -1.
int sfl_header_update_with_fd(int fd, int type, int64_t bytes);

/// The same by name, for `size` samples. A NeXT/Sun header also takes the `srate`, `chans` and
/// `loc` that are not 0.
int sfl_header_update(const char* name, int type, int64_t size, int srate, int format, int chans,
                      int loc);

/// AIFF, AIFC and WAVE: appends a chunk with the first 248 bytes of the comment. NeXT/Sun:
/// continues the comment that ends at `loc`, over whatever lies there.
int sfl_header_update_comment(const char* name, int loc, std::string_view comment, int type);

}  // namespace vornic
