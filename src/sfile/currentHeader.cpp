#include "sfile/currentHeader.h"

#include "base/Descriptor.h"
#include "sfile/Shared.h"
#include "sfile/headerCommon.h"
#include "sfile/sampleFile.h"

namespace vornic {

namespace {

/// Used by the parsing thread and by whichever thread closes an output file.
struct HeaderState {
    FileHeader header;
    RawDefaults raw;
};

Shared<HeaderState> headerState;

RawDefaults rawDefaults()
{
    return headerState.with([](const HeaderState& state) { return state.raw; });
}

/// Joins what `describe(record, size)` makes of each range that is set.
template <typename Describe>
std::optional<std::string> collectComments(const char* name, std::span<const ByteRange> ranges,
                                           Describe describe)
{
    const Descriptor file(sfl_file_open_read(name));
    if (!file)
        return std::nullopt;
    FileBytes bytes(file.get());
    std::string text;
    for (const ByteRange& range : ranges)
        if (range.first > 0 && range.size() > 0)
            text += describe(Record{bytes, range.first}, range.size());
    return text.empty() ? std::nullopt : std::optional(text);
}

}  // namespace

FileHeader currentHeader()
{
    return headerState.with([](const HeaderState& state) { return state.header; });
}

void setCurrentHeader(const FileHeader& header)
{
    headerState.with([&](HeaderState& state) { state.header = header; });
}

FileHeader readCurrentHeader(int fd, const char* name)
{
    FileHeader header = readFileHeader(fd, name, rawDefaults());
    setCurrentHeader(header);
    return header;
}

int sfl_header_read(const char* name)
{
    return headers::withFile(name, sfl_file_open_read, "read header",
                             [&](int fd) { return sfl_header_read_with_fd_and_name(fd, name); });
}

void sfl_header_set_raw_defaults(int srate, int chans, int format)
{
    headerState.with([&](HeaderState& state) { state.raw = {srate, chans, format}; });
}

void sfl_header_raw_defaults(int* srate, int* chans, int* format)
{
    const RawDefaults raw = rawDefaults();
    *srate = raw.rate;
    *chans = raw.channels;
    *format = raw.format;
}

void sfl_header_snd_set_header(int srate, int chans, int format)
{
    headerState.with([&](HeaderState& state) {
        state.header.rate = srate;
        state.header.channels = chans;
        state.header.format = format;
        state.header.samples = sfl_bytes_to_samples(format, state.header.fileLength);
    });
}

int sfl_header_data_format_to_bytes_per_sample()
{
    return sfl_data_format_to_bytes_per_sample(sfl_header_format());
}

int sfl_header_aiff_p()
{
    return sfl_header_type_specifier() == sfl_char_to_uninterpreted_int("AIFF");
}

int sfl_header_mark_position(int id)
{
    const auto markers = currentHeader().markers;
    const auto found = std::ranges::find(markers, id, &FileHeader::Marker::id);
    return found != markers.end() ? found->frame : -1;
}

std::optional<std::string> sfl_header_aiff_aux_comment(const char* name,
                                                       std::span<const ByteRange> ranges)
{
    return collectComments(name, ranges, [](Record comment, int64_t size) {
        std::string text = comment.text(0, size);
        std::ranges::replace(text, '\0', ' ');
        return text + '\n';
    });
}

std::optional<std::string> sfl_header_riff_aux_comment(const char* name,
                                                       std::span<const ByteRange> ranges)
{
    using namespace headers;
    return collectComments(name, ranges, [](Record list, int64_t size) {
        std::string text;
        const int64_t end = list.position + size;
        walkChunks(list.little().at(4), end, [&](const Chunk& chunk) {
            if (chunk.size < 1 || chunk.end() > end)
                return Walk::kStop;
            text += chunk.id + ": " + chunk.text(Chunk::kHeadSize, chunk.size) + '\n';
            return Walk::kGoOn;
        });
        std::erase(text, '\0');
        return text;
    });
}

}  // namespace vornic
