// Creating, opening and closing sound files. Failures give -1 with errno set, and any report goes
// to standard error. Any thread may call these; they allocate, and briefly take locks.
#pragma once

#include "sfile/FileHeader.h"

namespace vornic {

inline constexpr int kMaxSoundFilePath = 1024;

/// The room that a new header has for a comment and the peak statistics.
inline constexpr int kCommentAreaSize = 768;

/// Creates or replaces a file, and gives a descriptor that stands at the first sample. A file that
/// exists is untouched if this type of header cannot hold this format.
int sfile_create(const char* sfname, int type, int format, int srate, int chans);

/// Writes a whole header in our own layout, with a data size of 0, over the start of the file. With
/// `update` and a comment, the comment area keeps its size. That still moves the samples of a file
/// laid out by another program: edit those with headerEdits.h and sfile_put_header_comment().
int sfile_write_header(int fd, bool update, int type, int format, int srate, int chans,
                       const char* comment, int* dataloc);

// These give a descriptor that stands at the first sample. The file's header becomes the current
// one, and is also stored in `header` if that is given.
int sfile_open_read(const char* sfname, FileHeader* header = nullptr);
int sfile_open_write(const char* sfname, FileHeader* header = nullptr);

/// With `update`, first records that the file holds `nsamps` samples. The descriptor is closed even
/// if that fails.
int sfile_close(int fd, bool update, int type, int format, int64_t nsamps);

int sfile_set_header_data_size(int fd, int type, int64_t bytes);

/// Makes the file's header the current one.
int sfile_read_header(int fd);

}  // namespace vornic
