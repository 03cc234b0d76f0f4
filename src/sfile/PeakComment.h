// The peak statistics that a header keeps as text, after any free comment:
//
//     [maxamp: 0.5 at 1200, 0.25 at 77; time=1700000000]
//
// Results are 0 or -1, reports go to standard error, and descriptors do not move.
#pragma once

#include "sfile/FileHeader.h"

#include <optional>

namespace vornic {

struct PeakComment {
    /// Of a wider file, the statistics cover the first eight channels.
    static constexpr int MAXCHANS = 8;
    static constexpr int kMaxTextLength = 511;

    bool hasStatistics() const { return offset != -1; }

    int offset = -1;  ///< of the statistics in the comment area; writers set 0 to have them written
    std::array<float, MAXCHANS> peaks{};
    std::array<int64_t, MAXCHANS> locations{};  ///< in frames
    int64_t time = 0;  ///< when the statistics were made, in seconds since the epoch
    std::string text;
};

/// Takes the text of a comment area apart. Statistics that cannot be parsed are warned about, and
/// stay part of the free text.
PeakComment parsePeakComment(const std::string& area, int chans);

/// The text for a comment area. Nothing if the statistics would be longer than 255 characters.
std::optional<std::string> format_raw_comment(const PeakComment& comment, int chans);

int readPeakComment(int fd, const FileHeader& header, PeakComment& comment);
int sfile_get_header_comment(int fd, PeakComment& comment);
int sfile_get_current_header_comment(int fd, PeakComment& comment);

/// Stores the record as it stands in the header's comment area; nothing else in the file changes.
/// Fails, having written nothing, if the area is too small or missing. A raw file is left alone.
int writePeakComment(int fd, const FileHeader& header, const PeakComment& comment);

// The same with new statistics, stamped with the present time, or a new free text, or both. What is
// not given (empty spans, a null comment) stays as the file has it.
int sfile_put_header_comment(int fd, std::span<const float> peaks,
                             std::span<const int64_t> locations, const char* comment = nullptr);
int sfile_put_current_header_comment(int fd, std::span<const float> peaks,
                                     std::span<const int64_t> locations,
                                     const char* comment = nullptr);

/// Whether the current header has room for the text; for null, whether its area is of our size.
bool sfile_current_header_comment_alloc_good(const char* rawText);

/// Whether the file was last changed no more than two seconds after the statistics were made.
bool sfcomment_peakstats_current(const PeakComment& comment, int fd);

/// Describes the current header. A verbosity above 0 adds the statistics (those of the file, if
/// `comment` is null), and 2 also the sizes.
std::string sfile_print_current_header_stats(int fd, const PeakComment* comment, int verbosity);

/// A time stamp in local time, as `date` shows it.
std::string timeStampText(int64_t time);

}  // namespace vornic
