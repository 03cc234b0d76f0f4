// Reads arbitrary bytes as a sound file, then edits it as the classic file routines would.
#include "sfile/PeakComment.h"
#include "sfile/SoundFile.h"
#include "sfile/diagnostics.h"
#include "sfile/fileAccess.h"
#include "sfile/headerEdits.h"
#include "sfile/peakFinder.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace vornic;

namespace {

void require(bool promise)
{
    // abort() makes the fuzzer record the input as a crash and, unlike assert(), also works with
    // NDEBUG defined.
    if (!promise)
        std::abort();
}

void checkPromises(const FileHeader& header)
{
    require(header.channels >= 1 && header.channels <= FileHeader::kMaxChannels &&
            header.rate >= 1);
    require(header.dataLocation >= 0 && header.samples >= 0);
    // A header without samples may place its data anywhere; otherwise the data must end within the
    // file.
    require(header.samples == 0 || header.dataEnd() <= header.fileLength);
    require(header.comment.first >= 0 && header.comment.last < header.fileLength);
}

void readSamples(int fd, const FileHeader& header)
{
    if (header.type == kRawHeader || !isPlayableFormat(header.format))
        return;
    static std::vector<uint8_t> scratch(SoundFile::kScratchSize);
    const SoundFile file = open_sound_file("fuzzer", formatted("/dev/fd/%d", fd).c_str()).value();
    // One frame more than the file holds, filled with 1.0: the read must overwrite that last frame
    // with silence, so a final sample still at 1 exposes a short fill.
    std::vector<float> stereo(2 * (file.frames() + 1), 1.0f);
    require(file.readFrames(file.dataLocation, stereo, 2, scratch) == 0 && stereo.back() == 0);

    std::vector<ChannelStatistics> statistics(file.channels);
    if (file.frames() > 0 && file.dataFormat != kBigInt && file.dataFormat != kLittleInt)
        require(sfile_findpeak(fd, -1, file.dataLocation, 0, file.dataFormat, 0, file.frames(),
                               statistics) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sfl_error_set_handler([](int, const char*) {});
    sfl_print_set_handler([](const char*) {});
    const FileHeader header = parseFileHeader({data, size});
    if (!header)
        return 0;
    checkPromises(header);

    static std::FILE* const copy = std::tmpfile();
    const int fd = fileno(copy);
    // The temporary file is shared by all inputs, so it is emptied first; otherwise a short input
    // would keep the tail of a longer one before it.
    require(::ftruncate(fd, 0) == 0 && writeBytes(fd, 0, {data, size}) == header.fileLength);
    // Parsing from memory and from the descriptor must agree on where the data starts and how many
    // samples it has.
    const FileHeader same = readFileHeader(fd);
    require(same && same.dataLocation == header.dataLocation && same.samples == header.samples);
    readSamples(fd, header);

    PeakComment comment;
    require(readPeakComment(fd, header, comment) == 0);
    // Edits come last because they change the file that the checks above read. Their results are
    // not checked: here only a crash counts.
    if (WRITEABLE_HEADER_TYPE(header.type) && header.dataLocation <= header.fileLength) {
        if (header.comment.size() > 0)
            writePeakComment(fd, header, comment);
        resizeSampleData(fd, header.dataBytes() + 48);
    }
    return 0;
}
