// Creating files, and changing the ones that exist.
#include "base/Descriptor.h"
#include "sfile/PeakComment.h"
#include "sfile/currentHeader.h"
#include "sfile/headerEdits.h"
#include "sfile/headerWriter.h"
#include "sfile/sampleFile.h"
#include "sfile/soundFiles.h"
#include "sfile/support.h"

#include <sys/stat.h>

#include <thread>

namespace vornic::test {
namespace {

using Edits = SoundFileTest;
using Peaks = SoundFileTest;
using testing::HasSubstr;

// The Descriptor returned owns the file. Used as a temporary, it lives until the end of the full
// expression, so its get() must not be kept for a later statement.
Descriptor openForEdits(const char* path)
{
    return Descriptor(sfl_file_reopen_write(path));
}

// A header written for 33 must match, byte for byte, one written for 0 and then updated to 33. A
// size field that an update missed shows up as a difference between the files.
TEST_F(Edits, UpdatedSizesAreThoseOfAHeaderWrittenWithThem)
{
    for (int type : {kNextHeader, kAiffHeader, kAifcHeader, kRiffHeader, kNistHeader}) {
        // RIFF takes little-endian samples here, and big-endian shorts are refused for it in the
        // next test, so it needs a format of its own.
        const int format = type == kRiffHeader ? kLittleInt24 : kBigInt24;
        ASSERT_EQ(sfl_header_write("whole", type, 8000, 3, 0, 33, format, "note"), 0);
        ASSERT_EQ(sfl_header_write("updated", type, 8000, 3, 0, 0, format, "note"), 0);
        // Going by way of 6000 makes the sizes grow and then shrink: an update that added to the
        // old size, or left part of it behind, would not end at 33.
        ASSERT_EQ(sfl_header_update("updated", type, 6000, 0, format, 0, 0), 0);
        ASSERT_EQ(sfl_header_update("updated", type, 33, 0, format, 0, 0), 0);
        EXPECT_EQ(readFile("updated"), readFile("whole")) << sfl_header_type_name(type);
    }
    // The refusal goes by the type passed in: the file itself holds the NIST header from the last
    // round of the loop.
    EXPECT_EQ(sfl_header_update("whole", kVocHeader, 1, 0, kBigShort, 0, 0), -1);
    EXPECT_THAT(takeReports(), HasSubstr("22: Sfile can't update VOC headers"));
}

// Arguments have to be checked before the file is opened for writing, as truncating it first would
// lose the old contents even though the call returns -1.
TEST_F(Edits, ARefusedCreationLeavesTheOldFile)
{
    writeFile("precious", "take one");
    EXPECT_EQ(sfile_create("precious", kIrcamHeader, kBigInt24, 44100, 2), -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_THAT(takeReports(), HasSubstr("19: IRCAM unsupported sound data format type: 8"));
    // Next come a byte order that the header type can't hold, a channel count of zero, and a type
    // that can't be written.
    EXPECT_EQ(sfile_create("precious", kRiffHeader, kBigShort, 44100, 2), -1);
    EXPECT_EQ(sfile_create("precious", kAiffHeader, kBigShort, 44100, 0), -1);
    EXPECT_EQ(sfl_header_write("precious", kVocHeader, 44100, 2, 0, 0, kBigShort, ""), -1);
    EXPECT_EQ(readFile("precious"), "take one");
    EXPECT_EQ(sfile_create(std::string(1025, 'a').c_str(), kRiffHeader, kLittleShort, 44100, 2),
              -1);
}

TEST_F(Edits, FailedWritesAreFailures)
{
    // On Linux every write to this device fails with ENOSPC, which stands in for a full disk.
    // Other systems may not have it, hence the check.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(sfile_create("/dev/full", kRiffHeader, kLittleShort, 44100, 2), -1);
        EXPECT_EQ(errno, ENOSPC);
    }
    writeWithSndfile("in", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1);
    const int readOnly = sfile_open_read("in");
    // The header can't be updated through a read-only descriptor, so this fails, yet the
    // descriptor is closed. A caller must not close it again after a failure, since its number may
    // by then belong to another file.
    EXPECT_EQ(sfile_close(readOnly, true, kRiffHeader, kLittleShort, 5), -1);
    EXPECT_EQ(::close(readOnly), -1) << "it was closed all the same";
}

// The last argument counts samples: 2^31 of them at 2 bytes each make 2^32 bytes, which would wrap
// to 0 in a 32-bit field. The close reports EFBIG, and the data end read back stays at 2^31 − 4.
TEST_F(Edits, SizesBeyondTheHeadersReachDoNotWrap)
{
    const int fd = sfile_create("long.wav", kRiffHeader, kLittleShort, 44100, 2);
    EXPECT_EQ(sfile_close(fd, true, kRiffHeader, kLittleShort, int64_t{1} << 31), -1);
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(headerOf("long.wav").form.dataChunkEnd, (int64_t{1} << 31) - 4);
}

// Each format is resized in place and then judged by reading it again, so chunks or fields that
// this library would lay out differently must survive.
TEST_F(Edits, ResizingKeepsAnotherProgramsLayout)
{
    for (int format :
         {SF_FORMAT_WAV | SF_FORMAT_PCM_24, SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG,
          SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, SF_FORMAT_AU | SF_FORMAT_FLOAT,
          SF_FORMAT_IRCAM | SF_FORMAT_PCM_16}) {
        SCOPED_TRACE(formatted("format %x", format));
        writeWithSndfile("in", format, 1, "behind the sound");
        const std::string before = readFile("in"), title = Judged("in").title;
        const FileHeader header = headerOf("in");
        const Descriptor file = openForEdits("in");
        // Resizing to the present length must not alter a single byte.
        ASSERT_EQ(resizeSampleData(file.get(), header.dataBytes()), 0);
        EXPECT_EQ(readFile("in"), before);

        std::vector<float> expected = pattern(1);
        for (int frames : {kFrames + 3, kFrames + 1000, 100}) {
            ASSERT_EQ(resizeSampleData(file.get(), sfl_samples_to_bytes(header.format, frames)), 0);
            // New elements of the vector are 0, so frames gained must read as silence. At 100 the
            // list is cut, and the sound with it.
            expected.resize(frames);
            const Judged judged("in");
            EXPECT_EQ(judged.samples, expected);
            EXPECT_EQ(judged.title, title);
        }
    }
}

// The sound chunk starts with an offset of 2, a block size of 0 and two bytes to skip, so "ab" is
// the first sample. Growing from 1 frame to 6 (12 bytes) must add ten zeros, move the common chunk
// along and correct its frame count.
TEST_F(Edits, ResizingFollowsACommonChunkBehindTheSound)
{
    const auto aiff = [](int frames) {
        return bigChunk(
            "FORM", "AIFF" + bigChunk("SSND", be32(2) + zeros(6) + "ab" + zeros(2 * frames - 2)) +
                        aiffCommonChunk(1, frames));
    };
    writeFile("in", aiff(1));
    ASSERT_EQ(resizeSampleData(openForEdits("in").get(), 12), 0);
    EXPECT_EQ(readFile("in"), aiff(6));
}

// Three characters make an odd length, which IFF chunks pad to an even one. The samples must still
// read the same with the new chunk in the file.
TEST_F(Edits, AnAppendedCommentIsAChunkOfTheForm)
{
    writeWithSndfile("in", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1);
    ASSERT_EQ(sfl_header_update_comment("in", 0, "odd", kAiffHeader), 0);
    EXPECT_EQ(sfl_header_aiff_aux_comment("in", headerOf("in").auxComments), "odd\n");
    EXPECT_EQ(Judged("in").samples, pattern(1));
}

// The 800 characters don't fit, so they are cut to 767 and a closing zero. Those 768 bytes follow
// the 24 of the fixed header and end at 792, the location reported, so sound behind the header
// would not have to move.
TEST_F(Edits, ARewrittenHeaderKeepsTheSizeOfItsCommentArea)
{
    const Descriptor file(sfile_create("out", kNextHeader, kBigShort, 44100, 2), sfl_file_close);
    int location = 0;
    testing::internal::CaptureStderr();
    ASSERT_EQ(sfile_write_header(file.get(), true, kNextHeader, kBigShort, 44100, 2,
                                 std::string(800, 'c').c_str(), &location),
              0);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("WARNING: Not enough room"));
    EXPECT_EQ(location, 792);
    EXPECT_EQ(readFile("out").substr(24), std::string(767, 'c') + '\0');
}

// Writing either part must keep the other: the first call gives only peaks, the second only text.
// The text itself contains "[maxamp:", so the reader can't simply take the first such mark for the
// statistics.
TEST_F(Peaks, StatisticsAndTextAreKeptApart)
{
    const Descriptor file(sfile_create("out", kAiffHeader, kBigShort, 44100, 2), sfl_file_close);
    PeakComment comment;
    ASSERT_EQ(sfile_get_header_comment(file.get(), comment), 0);
    EXPECT_FALSE(comment.hasStatistics());
    EXPECT_EQ(comment.text, "");

    ASSERT_EQ(sfile_put_header_comment(file.get(), std::array{0.5f, 0.1f},
                                       std::array<int64_t, 2>{1200, 77}),
              0);
    ASSERT_EQ(sfile_put_header_comment(file.get(), {}, {}, "take [maxamp: 2"), 0);
    // Nine significant digits are enough to bring any float back exactly, which is why 0.1f is
    // stored as 0.100000001 and compares equal below.
    EXPECT_THAT(readFile("out"),
                HasSubstr("CLM take [maxamp: 2\n[maxamp: 0.5 at 1200, 0.100000001 at 77; time="));
    ASSERT_EQ(sfile_get_header_comment(file.get(), comment), 0);
    EXPECT_EQ(comment.text, "take [maxamp: 2");
    EXPECT_EQ(comment.peaks[1], 0.1f);
    EXPECT_EQ(comment.locations[0], 1200);
    EXPECT_THAT(sfile_print_current_header_stats(file.get(), nullptr, 2),
                testing::StartsWith(
                    "AIFF, big endian short (16 bits)\nsrate: 44100  chans: 2\nduration: 0 "
                    "seconds\nframes: 0\n"
                    "header size: 872 bytes\npeak amplitudes:\n  chan 0:  peak: 0.5  loc: 1200\n"));

    struct stat status;
    ::fstat(file.get(), &status);
    // Statistics may be up to two seconds older than the file's last change and still count as
    // current; at three they are stale.
    EXPECT_TRUE(sfcomment_peakstats_current({.time = status.st_mtime - 2, .text = ""}, file.get()));
    EXPECT_FALSE(
        sfcomment_peakstats_current({.time = status.st_mtime - 3, .text = ""}, file.get()));
}

// Parsing is all or nothing: on any flaw the whole area comes back as text and no peak is kept.
// The cases include a missing end, three channels where two are allowed, a number beyond the range
// of a float, and a time without a value.
TEST_F(Peaks, UnparsableStatisticsStayText)
{
    EXPECT_EQ(parsePeakComment("[maxamp: 3 at 4; time=5]", 2).time, 5) << "fewer channels are fine";
    for (const char* area :
         {"[maxamp:", "[maxamp: 1 at 2", "[maxamp: 1 at 2, 3 at 4, 5 at 6; time=7]",
          "[maxamp: 1e999 at 2; time=3]", "[maxamp: 1 as 2; time=3]", "[maxamp: 1 at 2; time]"}) {
        const PeakComment comment = parsePeakComment(area, 2);
        EXPECT_FALSE(comment.hasStatistics()) << area;
        EXPECT_EQ(comment.text, area);
    }
}

TEST_F(Peaks, OnlyTheCommentOfAnotherProgramsFileChanges)
{
    // The comment area is a fixed 40 bytes filled up with zeros, so comparing whole files also
    // shows that nothing of a longer old comment is left behind "new".
    const auto rifx = [](const std::string& comment) {
        return bigChunk("RIFX", "WAVE" + bigChunk("JUNK", "...") +
                                    bigChunk("fmt ", be16(1) + be16(1) + be32(8000) + be32(16000) +
                                                         be16(2) + be16(16)) +
                                    bigChunk("clm ", comment + zeros(40 - comment.size())) +
                                    bigChunk("data", "sound!"));
    };
    writeFile("in", rifx("a rather long old comment"));
    EXPECT_EQ(sfile_put_header_comment(openForEdits("in").get(), {}, {}, "new"), 0);
    EXPECT_EQ(readFile("in"), rifx("new"));
    // Forty characters would leave no room for a closing zero in the 40 bytes. The call refuses
    // them and leaves the file as it was, rather than cutting them short.
    EXPECT_EQ(
        sfile_put_header_comment(openForEdits("in").get(), {}, {}, std::string(40, 'c').c_str()),
        -1);
    EXPECT_EQ(readFile("in"), rifx("new"));

    writeWithSndfile("bare.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, 1);
    const std::string before = readFile("bare.au");
    // Even an empty text is refused here, and the file stays untouched.
    EXPECT_EQ(sfile_put_header_comment(openForEdits("bare.au").get(), {}, {}, ""), -1);
    EXPECT_EQ(readFile("bare.au"), before);
}

// The samples are the bytes of a RIFF header, so looking at the contents would mistake them for
// one. The raw type given at creation has to decide: both calls succeed without writing anything.
TEST_F(Peaks, RawSamplesThatLookLikeAHeaderAreLeftAlone)
{
    const std::string samples = *assembleHeader({kRiffHeader, kLittleShort, 8000, 1, zeros(100)});
    const int fd = sfile_create("out", kRawHeader, kLittleShort, 8000, 1);
    writeFile("out", samples);
    EXPECT_EQ(sfile_put_header_comment(fd, std::array{1.0f}, std::array<int64_t, 1>{0}), 0);
    EXPECT_EQ(sfile_close(fd, true, kRawHeader, kLittleShort, 72), 0);
    EXPECT_EQ(readFile("out"), samples);
}

// The two threads use different files, so a wrong count in either would come from state shared
// inside the library.
TEST_F(Edits, OneThreadClosesWhileAnotherOpens)
{
    writeWithSndfile("in", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 3);
    std::thread reader([] {
        for (int i = 0; i < 300; ++i) {
            FileHeader header;
            const Descriptor file(sfile_open_read("in", &header), sfl_file_close);
            EXPECT_EQ(header.samples, 3 * kFrames);
        }
    });
    for (int i = 0; i < 100; ++i) {
        const int fd = sfile_create("out", kRiffHeader, kLittleShort, 8000, 1);
        EXPECT_EQ(sfile_put_header_comment(fd, {}, {}, "mine"), 0);
        EXPECT_EQ(sfile_close(fd, true, kRiffHeader, kLittleShort, i), 0);
        // With its comment the header takes 820 bytes, and each of the i samples adds 2: the last
        // round, i = 99, ends at 1018.
        EXPECT_EQ(headerOf("out").form.dataChunkEnd, 820 + 2 * i);
    }
    // Destroying a thread that was not joined ends the program, so the loop above uses EXPECT,
    // which, unlike ASSERT, doesn't return early.
    reader.join();
}

}  // namespace
}  // namespace vornic::test
