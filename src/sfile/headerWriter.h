// New headers. To change one that exists, see headerEdits.h.
#pragma once

#include "sfile/formats.h"

#include <optional>
#include <string>
#include <string_view>

namespace vornic {

/// The size fields of a header are signed numbers of 32 bits.
inline constexpr int64_t kMaxFormSize = INT32_MAX;

struct NewHeader {
    int type;
    int format;
    int rate;
    int channels;
    std::string_view comment = {};  ///< IRCAM takes 1004 bytes of it, NIST none
    int64_t dataBytes = 0;
    int dataLocation = 0;  ///< NeXT/Sun only: the samples start no earlier than this
};

/// The bytes that go before the first sample. Nothing, after a report and with errno set, if no
/// such header can be written. `name` is for the report.
std::optional<std::string> assembleHeader(const NewHeader& header, const char* name = nullptr);

/// Writes what assembleHeader() gave where the descriptor stands, and makes it the current header.
int writeAssembledHeader(int fd, const NewHeader& header, std::string_view bytes);

// 0 or -1. `size` counts samples and `loc` is NewHeader::dataLocation.
int sfl_header_write_with_fd_and_name(int fd, int type, int srate, int chans, int loc, int64_t size,
                                      int format, std::string_view comment, const char* name);
int sfl_header_write_with_fd(int fd, int type, int srate, int chans, int loc, int64_t size,
                             int format, std::string_view comment);
int sfl_header_write(const char* name, int type, int srate, int chans, int loc, int64_t size,
                     int format, std::string_view comment);

inline constexpr int kAnyFormat = -2;

/// Whether a header of this type describes samples of this format truly. The AIFF and NIST writers
/// accept more than that.
bool sfl_header_writable(int type, int format);

/// In frames. A base note of 0 stands for middle C.
struct AiffLoopInfo {
    int sustainStart, sustainEnd, releaseStart, releaseEnd, baseNote, detune;
};

/// For every AIFF and AIFC header written from now on; null for none. The caller keeps it alive.
void sfl_header_set_aiff_loop_info(const AiffLoopInfo* info);

}  // namespace vornic
