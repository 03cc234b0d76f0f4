/*
 * Silences, copies and resets sound in the numbered slots. Each function looks up its slot, checks
 * its state, and turns times into byte spans, which silence() and copy() work through one Block at
 * a time. Failures that go through classicFailure() close every slot and may end the process,
 * while those that return -1 directly or through complain() do not call it.
 */
#include "functions/classic/editing.h"

#include "base/messages.h"
#include "functions/classic/slots.h"
#include "sfile/diagnostics.h"

#include <cstdio>

namespace vornic {
namespace {

int failWith(const char* text, const char* call = nullptr)
{
    std::fputs(text, stderr);
    return classicFailure(call);
}

int clearPeaks(ClassicFile& file)
{
    return file.clearPeaks() ? 0 : failWith("Bad header write\n", "write");
}

/// A time for sfclean in bytes of whole frames. One of 0 or below counts frames.
int64_t toBytes(const SoundHeader& header, float time)
{
    return ClassicFile::framesAt(time) * header.bytesPerFrame();
}

/// A buffer of whole frames, and how many of its samples some bytes would fill.
class Block {
public:
    // Dividing and multiplying again rounds the buffer down to whole frames: 1000 samples for 3
    // channels become 333 * 3 = 999. There must be at least one channel, and bufsize() must cover
    // a frame, because the loops below advance by bytes().
    explicit Block(const ClassicFile& file)
        : _samples(file.bufsize() / file.header().channels * file.header().channels),
          _sampleClass(file.header().sampleClass)
    {
    }

    // Counts bytes as they are in the file, not in memory, where each sample is a float: 999
    // samples of 16 bits are 1998 bytes.
    int64_t bytes() const { return std::ssize(_samples) * _sampleClass; }
    std::span<float> upTo(int64_t wanted)
    {
        return std::span(_samples).first(std::min(wanted, bytes()) / _sampleClass);
    }

private:
    std::vector<float> _samples;
    int _sampleClass;
};

/// Silences channels over a span of bytes, as far as the file goes.
int silence(ClassicFile& file, int64_t offset, int64_t bytes, std::span<const int> flags)
{
    constexpr char kEndOfFile[] = "SARV: Apparent eof in clean\n";
    std::printf("Clean %lld bytes\n", static_cast<long long>(bytes));

    const int64_t start = file.header().dataLocation + offset;
    const int64_t end = std::min(start + bytes, file.dataEnd());
    Block block(file);
    // Each block is read, changed and written back to the same place, so the channels that are not
    // flagged keep their sound. Blocks already written stay silenced if a later one fails.
    for (int64_t position = start; position < end; position += block.bytes()) {
        const auto samples = block.upTo(end - position);
        const bool haveRead = file.readSamples(position, samples) == std::ssize(samples);
        m_zapout(samples, flags);
        if (!haveRead || !file.writeSamples(position, samples))
            return failWith(kEndOfFile);
    }
    // An empty span succeeds even if it starts beyond the end of the sound, where `end` lies
    // before `start`. Any other span that was cut short is reported, after the part that exists
    // has been silenced.
    if (bytes == 0 || end == start + bytes)
        return 0;
    return complain(kEndOfFile);
}

int copy(const ClassicFile& from, int64_t source, ClassicFile& to, int64_t target, int64_t bytes)
{
    const int64_t present = std::clamp<int64_t>(from.dataEnd() - source, 0, bytes);
    Block block(from);
    // Rounds up, so that a partial block counts: 10000 bytes in blocks of 4096 make 3. Copied
    // backwards, the first offset is 2 * 4096 = 8192, with 1808 bytes left for upTo(). If nothing
    // is present there are 0 blocks.
    const int64_t blocks = (present + block.bytes() - 1) / block.bytes();

    // The two may be one file, where the copy must not overtake what it has yet to read.
    const bool backwards = target > source;
    bool haveRead = true;
    for (int64_t i = 0; i < blocks && haveRead; ++i) {
        const int64_t offset = (backwards ? blocks - 1 - i : i) * block.bytes();
        const auto samples = block.upTo(present - offset);
        haveRead = from.readSamples(source + offset, samples) == std::ssize(samples);
        if (haveRead && !to.writeSamples(target + offset, samples))
            return failWith("Trouble writing output file\n");
    }
    // A source that is too short is still copied as far as it goes, and only then reported.
    if (haveRead && present == bytes)
        return 0;
    return complain("Apparent eof on input\n");
}

}  // namespace

double m_clean(int number, std::optional<float> start, float duration, Singles flags)
{
    ClassicFile* file = classicFile("sfclean", number);
    if (!file)
        return -1;
    if (!file->isWritable()) {
        vornic_warn(nullptr, "fno %d is write-protected!", number);
        return classicFailure();
    }
    if (!file->isOpen()) {
        vornic_warn(kClassicName, "bad file");
        return classicFailure();
    }

    const SoundHeader& header = file->header();
    // Without a start every channel is chosen, otherwise none, and then the flags given replace
    // these defaults from the first channel on. With a start and the single flag 1, a stereo file
    // gets {1, 0}. Flags beyond the last channel are ignored.
    std::vector<int> chosen(header.channels, !start);
    for (size_t i = 0; i < std::min(chosen.size(), flags.size()); ++i)
        chosen[i] = saturate(flags[i]);

    const int64_t offset = start ? toBytes(header, *start) : 0;
    const int64_t bytes = start ? toBytes(header, duration) : file->dataEnd() - header.dataLocation;
    // The recorded peaks are cleared only when the whole file was cleaned without an error; after
    // a partial clean they stay as they were.
    if (silence(*file, offset, bytes, chosen) < 0 || (!start && clearPeaks(*file) < 0))
        return -1;
    file->setPosition(header.dataLocation);
    std::puts("Clean successfully finished.");
    return 0;
}

double sfcopy(std::optional<int> input, int output, float inskip, float outskip, float duration)
{
    if (!input)
        std::fputs("(sfcopy(input_fno,output_fno,input_skip,output_skip,dur)\n", stderr);
    ClassicFile* from = classicFile("sfcopy", input.value_or(0));
    ClassicFile* to = from ? classicFile("sfcopy", output) : nullptr;
    if (!to)
        return -1;
    if (from->header().sampleClass != to->header().sampleClass ||
        from->header().channels != to->header().channels)
        return failWith("Input and output specifications do not match. Canot copy.\n");

    // The source position must be taken before the output's getsetnote(): both numbers may name
    // the same slot, which that call would move. The input's frame count alone sets the length of
    // the copy.
    const int64_t frames = from->getsetnote(inskip, duration);
    const int64_t source = from->position();
    if (frames < 0 || to->getsetnote(outskip, duration) < 0)
        return -1;
    const int64_t target = to->position(), bytes = frames * from->header().bytesPerFrame();
    std::fprintf(stderr, "Copy %lld bytes\n", static_cast<long long>(bytes));
    if (copy(*from, source, *to, target, bytes) < 0)
        return -1;
    from->setPosition(source + bytes);
    to->setPosition(target + bytes);

    if (fsync(to->descriptor()) != 0)
        return failWith("trouble fsyncing file");
    std::fputs("Copy completed\n", stderr);
    return 0;
}

double resetamp(int number)
{
    ClassicFile* file = classicFile("resetamp", number);
    if (!file)
        return -1;
    // Returns without classicFailure(), so the other slots stay open.
    if (!file->isOpen()) {
        std::printf("File number %d has not been opened\n", number);
        return -1;
    }
    if (clearPeaks(*file) < 0)
        return -1;
    std::printf("reset header amplitudes to 0 in file %d\n", number);
    return 0;
}

double peak_off(int number, int off)
{
    ClassicFile* file = classicFile("peakoff", number);
    if (!file)
        return -1;
    file->setPeakCheck(!off);
    vornic_advise(nullptr, "      peak check turned %s for file %d", off ? "off" : "on", number);
    return 0;
}

double punch_on(int number, float on)
{
    vornic_advise(nullptr, "      punch %s for file %d", on != 0 ? "check turned on" : "turned off",
                  number);
    return 0;
}

double play_on()
{
    vornic_warn(kClassicName, "Sorry, this version of Vornic does not support the old sarv method "
                              "of playing real-time audio.");
    return 0;
}

}  // namespace vornic
