/*
 * Turns the comment area of a sound file's header into a PeakComment and back. Reading fetches the
 * area's bytes and hands them to parsePeakComment; writing checks the header type, has
 * format_raw_comment build the text, checks the room and only then calls patchHeaderComment. The
 * put functions go through updateComment, which merges new values into the stored record before
 * writing. Functions with current_header in their names take the header from currentHeader() and
 * not from the descriptor, so the two must belong to the same file.
 */
#include "sfile/PeakComment.h"

#include "base/numeric.h"
#include "sfile/FileBytes.h"
#include "sfile/currentHeader.h"
#include "sfile/diagnostics.h"
#include "sfile/headerEdits.h"
#include "sfile/sampleFile.h"
#include "sfile/support.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace vornic {

namespace {

constexpr std::string_view kMarker = "[maxamp:";
constexpr size_t kMaxStatisticsLength = 255;
constexpr int kGraceSeconds = 2;

int coveredChannels(int chans)
{
    return std::min(chans, PeakComment::MAXCHANS);
}

/// Reads the number at `text`. Returns its end, or null if there is none or it is out of range.
template <typename Number>
const char* scanNumber(const char* text, Number& number)
{
    char* end;
    // The C functions leave errno alone on success, so an ERANGE from an earlier call would make a
    // good number look out of range.
    errno = 0;
    if constexpr (std::is_floating_point_v<Number>)
        number = static_cast<Number>(std::strtod(text, &end));
    else
        number = std::strtoll(text, &end, 10);
    return end != text && errno != ERANGE ? end : nullptr;
}

/// `next` is at the colon of the marker.
bool parseStatistics(const char* next, int chans, PeakComment& comment)
{
    // Each round starts on the colon or comma before a channel's pair and steps over it. With "
    // 0.5 at 1200, 0.25 at 77; time=9]" after the colon, round one stores 0.5 and 1200 and stops
    // on the comma; round two stores 0.25 and 77, meets the semicolon and reads 9 as the time.
    for (int channel = 0; channel < coveredChannels(chans) && *next; ++channel) {
        if (!scanNumber(++next, comment.peaks[channel]))
            return false;
        next = std::strchr(next, 'a');
        if (!next || next[1] != 't')
            return false;
        next = scanNumber(next + 2, comment.locations[channel]);
        if (!next)
            return false;
        // The semicolon may come before the last channel, whose values then keep their defaults. A
        // list that goes on past the covered channels never gets here and is refused.
        if (*next == ';') {
            next = std::strchr(next, '=');
            return next && scanNumber(next + 1, comment.time);
        }
    }
    return false;
}

/// 1 if the header's type has a comment that we write, 0 for a raw file, else -1 after a report.
int takesComment(const FileHeader& header)
{
    if (!WRITEABLE_HEADER_TYPE(header.type))
        return complain("sfile_put_current_header_comment:\n  can't write this type of header.\n");
    return header.type != kRawHeader;
}

int updateComment(int fd, const FileHeader& header, std::span<const float> peaks,
                  std::span<const int64_t> locations, const char* text)
{
    if (const int takes = takesComment(header); takes < 1)
        return takes;
    const size_t given = std::min({peaks.size(), locations.size(), size_t{PeakComment::MAXCHANS}});
    PeakComment comment;
    // The stored record is needed only for the part the caller left out. With both parts given,
    // nothing is read, so an unreadable old comment cannot block the update.
    if ((!text || given == 0) && readPeakComment(fd, header, comment) < 0)
        return -1;
    if (given > 0) {
        std::copy_n(peaks.begin(), given, comment.peaks.begin());
        std::copy_n(locations.begin(), given, comment.locations.begin());
        comment.time = std::time(nullptr);
        // Any value but -1 makes hasStatistics() true; the writer does not use it as a position.
        comment.offset = 0;
    }
    if (text)
        comment.text = text;
    return writePeakComment(fd, header, comment);
}

}  // namespace

PeakComment parsePeakComment(const std::string& area, int chans)
{
    // Going through c_str() ends the text at the first null byte, so leftover bytes behind it in
    // the area are ignored.
    const std::string text = area.starts_with(kEmptyCommentMarker) ? "" : area.c_str();
    PeakComment comment;
    comment.text = text.substr(0, PeakComment::kMaxTextLength);
    // The statistics come last, so searching from the end passes over a marker that the free text
    // itself contains.
    const size_t marker = text.rfind(kMarker);
    if (marker == text.npos)
        return comment;
    if (!parseStatistics(&text[marker + kMarker.size() - 1], chans, comment)) {
        complain("WARNING: Can't parse peak amp stats!\n");
        return comment;
    }
    // Set only after a successful parse: on failure the record may hold some parsed peaks, but
    // still counts as having no statistics.
    comment.offset = static_cast<int>(marker);
    // Drops the statistics and the one newline that format_raw_comment puts before them: in
    // "hi\n[maxamp:" the marker is at 3 and the text becomes "hi". A marker beyond the shortened
    // text needs no cut.
    if (marker <= comment.text.size())
        comment.text.resize(marker > 0 && text[marker - 1] == '\n' ? marker - 1 : marker);
    return comment;
}

std::optional<std::string> format_raw_comment(const PeakComment& comment, int chans)
{
    const std::string text = comment.text.substr(0, PeakComment::kMaxTextLength);
    if (!comment.hasStatistics())
        return text;
    std::string statistics(kMarker);
    // Nine significant digits are enough to get the same float back when the text is parsed.
    for (int channel = 0; channel < coveredChannels(chans); ++channel)
        statistics += formatted(" %.9g at %lld,", comment.peaks[channel],
                                static_cast<long long>(comment.locations[channel]));
    // The last channel's comma becomes the semicolon that parseStatistics needs before the time.
    statistics.back() = ';';
    statistics += formatted(" time=%lld]", static_cast<long long>(comment.time));
    if (statistics.size() > kMaxStatisticsLength) {
        complain("format_raw_comment: Not enough comment space for peak stats\n");
        return std::nullopt;
    }
    return text.empty() ? statistics : text + '\n' + statistics;
}

int readPeakComment(int fd, const FileHeader& header, PeakComment& comment)
{
    // Clears the caller's record first, so a missing area or a failed read leaves it empty and not
    // stale.
    comment = {};
    if (header.comment.size() == 0)
        return 0;
    FileBytes file(fd);
    const std::string area =
        file.text(header.comment.first, std::min<int64_t>(header.comment.size(), kMaxAllocation));
    // An area larger than kMaxAllocation is read only in part, and so ends up here as a failure
    // too.
    if (file.error() || std::ssize(area) < header.comment.size())
        return complain("get_current_header_raw_comment: Read failed\n");
    comment = parsePeakComment(area, header.channels);
    return 0;
}

int sfile_get_header_comment(int fd, PeakComment& comment)
{
    const FileHeader header = readCurrentHeader(fd);
    return header ? readPeakComment(fd, header, comment)
                  : complain("sfile_get_header_comment: Error reading header\n");
}

int sfile_get_current_header_comment(int fd, PeakComment& comment)
{
    return readPeakComment(fd, currentHeader(), comment);
}

int writePeakComment(int fd, const FileHeader& header, const PeakComment& comment)
{
    if (const int takes = takesComment(header); takes < 1)
        return takes;
    const auto text = format_raw_comment(comment, header.channels);
    if (!text)
        return -1;
    // The text must be shorter than the area, not equal to it: 1024 bytes take at most 1023
    // characters. A missing area has size 0 and refuses even an empty text.
    if (std::ssize(*text) >= header.comment.size())
        return complain(
            "sfile_put_current_header_comment:  not enough space for comment in file header\n");
    return patchHeaderComment(fd, header, *text);
}

int sfile_put_header_comment(int fd, std::span<const float> peaks,
                             std::span<const int64_t> locations, const char* comment)
{
    // Samples without a header can look like one of any type, or like an empty file.
    if (sfl_file_header_type(fd) == kRawHeader)
        return 0;
    const FileHeader header = readCurrentHeader(fd);
    return header ? updateComment(fd, header, peaks, locations, comment)
                  : complain("sfile_put_header_comment: Error reading header\n");
}

int sfile_put_current_header_comment(int fd, std::span<const float> peaks,
                                     std::span<const int64_t> locations, const char* comment)
{
    return updateComment(fd, currentHeader(), peaks, locations, comment);
}

bool sfile_current_header_comment_alloc_good(const char* rawText)
{
    const int64_t size = currentHeader().comment.size();
    // The same strict comparison as in writePeakComment.
    return rawText ? std::cmp_less(std::strlen(rawText), size) : size == kCommentAreaSize;
}

bool sfcomment_peakstats_current(const PeakComment& comment, int fd)
{
    struct stat status;
    if (::fstat(fd, &status) == 0)
        return comment.time >= status.st_mtime - kGraceSeconds;
    complainWithErrno("sfcomment_peakstats_current");
    return false;
}

std::string sfile_print_current_header_stats(int fd, const PeakComment* comment, int verbosity)
{
    const FileHeader header = currentHeader();
    // Samples count all channels together: 88200 in stereo are 44100 frames. The lower bound of 1
    // avoids dividing by zero when the header has no channels.
    const long long frames = header.samples / std::max(header.channels, 1);
    std::string text = formatted("%s, %s\nsrate: %d  chans: %d\nduration: %g seconds\n",
                                 sfl_header_type_name(header.type),
                                 sfl_data_format_name(header.format), header.rate, header.channels,
                                 static_cast<float>(frames) / static_cast<float>(header.rate));
    if (verbosity == 2)
        text += formatted("frames: %lld\nheader size: %d bytes\n", frames,
                          static_cast<int>(header.dataLocation));
    if (verbosity <= 0)
        return text;

    PeakComment stored;
    // A failed read is reported but does not end the description; the empty record then leads to
    // the line about missing statistics.
    if (!comment && readPeakComment(fd, header, stored) < 0)
        complain("Can't read header comment!\n");
    const PeakComment& shown = comment ? *comment : stored;
    if (!shown.hasStatistics())
        return text + "(no peak amp stats)\n";
    text += "peak amplitudes:\n";
    for (int channel = 0; channel < coveredChannels(header.channels); ++channel)
        text += formatted("  chan %d:  peak: %g  loc: %lld\n", channel, shown.peaks[channel],
                          static_cast<long long>(shown.locations[channel]));
    return text + "  peak stats updated: " + timeStampText(shown.time) + '\n';
}

std::string timeStampText(int64_t time)
{
    const time_t seconds = time;
    std::tm local;
    // Starts zeroed, so a time that localtime_r cannot convert gives an empty string.
    std::array<char, 80> text{};
    if (::localtime_r(&seconds, &local))
        std::strftime(text.data(), text.size() - 1, "%a %b %d %H:%M:%S %Z %Y", &local);
    return text.data();
}

}  // namespace vornic
