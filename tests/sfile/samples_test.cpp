// Getting samples out of files and into them.
#include "base/Option.h"
#include "sfile/SoundFile.h"
#include "sfile/peakFinder.h"
#include "sfile/sampleFile.h"
#include "sfile/soundFiles.h"

namespace vornic::test {
namespace {

using Samples = SoundFileTest;
using testing::ElementsAre;
using testing::HasSubstr;

TEST_F(Samples, FramesComeOutAtAnyWidthAndEndInSilence)
{
    const std::vector<float> source = pattern(3);
    for (int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_24, SF_FORMAT_AIFF | SF_FORMAT_PCM_32,
                       SF_FORMAT_WAV | SF_FORMAT_FLOAT}) {
        // The title becomes a chunk behind the samples. A reader that went on to the end of the
        // file would return its bytes as sound.
        writeWithSndfile("in", format, 3, "a chunk that is no sound");
        const auto file = open_sound_file("test", "in");
        ASSERT_TRUE(file);
        EXPECT_EQ(file->duration(), kFrames / 22050.0);
        // Of the three channels, a width of 1 takes just the first; a width of 4 leaves the fourth
        // value of each frame at zero.
        for (int width : {1, 3, 4}) {
            // Frames 200 to 319 are asked for but 300 is the last, so 101 carry sound and 19 must
            // be silent. The buffer starts out as ones to show values left untouched.
            constexpr int kFirst = 200, kCount = 120;
            std::vector<float> frames(kCount * width, 1), expected(frames.size());
            for (int frame = kFirst; frame < kFrames; ++frame)
                std::copy_n(&source[3 * frame], std::min(width, 3),
                            &expected[(frame - kFirst) * width]);
            // Far too small for the request: with three channels of four bytes it holds 8 whole
            // frames, so the seams between partial reads are tested too.
            std::array<uint8_t, 100> scratch;
            ASSERT_EQ(file->readFrames(file->positionOf(kFirst), frames, width, scratch), 0);
            EXPECT_EQ(frames, expected) << format << ", " << width;
            ASSERT_EQ(file->readFrames(file->positionOf(kFrames + 5), frames, width, scratch), 0);
            EXPECT_THAT(frames, testing::Each(0));
        }
    }
}

TEST_F(Samples, RefusedFilesAreReportedAndClosed)
{
    Option::init();
    writeFile("text", "no sound in here");
    writeFile("empty", "");
    writeWithSndfile("extensible", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2);
    writeWithSndfile("bytes", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2);
    // Opening a file yields the lowest free descriptor. If a refusal below left its file open, the
    // check at the end would get a different number.
    const int freeDescriptor = Descriptor(sfl_file_open_read("text")).get();
    const std::pair<const char*, const char*> cases[] = {
        {"missing", "\"missing\": No such file"},
        {".", "\".\" is not a regular file or a link."},
        {"empty", "Can't read header from \"empty\" (Invalid argument)"},
        {"text", "\"text\" is probably not a sound file"},
        {"extensible", "\"extensible\" has invalid sound data format"},
        {"bytes", "can read only 16-bit integer"}};
    for (const auto& [path, message] : cases) {
        EXPECT_FALSE(open_sound_file("caller", path));
        EXPECT_THAT(takeMessages(), testing::AllOf(HasSubstr("[caller]"), HasSubstr(message)));
    }
    EXPECT_EQ(Descriptor(sfl_file_open_read("text")).get(), freeDescriptor);
}

TEST_F(Samples, StatisticsOfASpan)
{
    // Longer than a block: the left channel is constant; the right is silent but for two clicks.
    constexpr int kLength = 50000;
    // These four bytes stand in for a header, so the samples begin at 4, the location passed to
    // sfile_findpeak.
    std::string bytes = "head";
    for (int frame = 0; frame < kLength; ++frame)
        bytes += be16(-32768) + be16(frame == 30000   ? 300
                                     : frame == 40000 ? -300
                                     : frame == 45000 ? 999
                                                      : 0);
    writeFile("in", bytes);
    const Descriptor in(sfl_file_open_read("in")), out(sfl_file_create("out"));
    std::array<ChannelStatistics, 2> found;
    // The span is frames 5000 to 44999, which leaves out the click at 45000. Positions count from
    // the start of the file, and of the equal peaks the first wins. On the right, the mean
    // magnitude is 600 / 40000 = 0.015, the clicks cancel in the offset, and the mean square is
    // 180000 / 40000 = 4.5.
    ASSERT_EQ(sfile_findpeak(in.get(), out.get(), 4, 0, kBigShort, 5000, 40000, found), 0);
    EXPECT_THAT(found[0], testing::FieldsAre(32768, 5000, 32768, -32768, 32768));
    EXPECT_THAT(found[1],
                testing::FieldsAre(300, 30000, 0.015, 0, testing::DoubleEq(std::sqrt(4.5))));
    EXPECT_TRUE(readFile("out") == bytes.substr(4 + 4 * 5000, 4 * 40000));

    // With -1 as output nothing is copied. The sum is divided by the frames asked for, not those
    // found: 10 * -32768 / 40 = -8192.
    ASSERT_EQ(sfile_findpeak(in.get(), -1, 4, 0, kBigShort, kLength - 10, 40, found), 0);
    EXPECT_EQ(found[0].dcOffset, -8192) << "ten frames of the forty asked for";
    EXPECT_EQ(sfile_findpeak(in.get(), -1, 4, 0, kBigInt, 0, 10, found), -1);
    EXPECT_EQ(sfile_findpeak(in.get(), -1, 4, 0, kBigShort, -1, 10, found), -1);
}

TEST_F(Samples, FixedPointValuesOfEachFormat)
{
    // Full scale is 0x800000, so 16-bit values move up by 8 bits and a float of 1.0 becomes
    // 0x800000. Unsigned values are centred first: 1 gives (1 - 32768) * 256 = -0x7FFF00. Formats
    // 5 and 11 keep their 32 bits as they are, while 17 and 18 drop the low 8, so -512 gives -2.
    const struct {
        int format;
        std::string bytes;
        int32_t value;
    } cases[] = {{1, "\x12\x34", 0x123400},
                 {2, "\x80", 32124 * 256},
                 {3, "\xFF", -65536},
                 {4, be32(0xBE800000), -0x200000},
                 {5, be32(-77), -77},
                 {6, "\x55", -8 * 256},
                 {7, "\x80", 0},
                 {8, "\xFF\xFF\xFE", -2},
                 {9, "\x3F\xE0" + zeros(6), 0x400000},
                 {10, "\x34\x12", 0x123400},
                 {11, le32(0x12345678), 0x12345678},
                 {12, le32(0x3F800000), 0x800000},
                 {13, zeros(6) + "\xE0\xBF", -0x400000},
                 {14, be16(1), -0x7FFF00},
                 {15, le16(0xFFFF), 0x7FFF00},
                 {16, "\x56\x34\x12", 0x123456},
                 {17, be32(-512), -2},
                 {18, le32(0x12345600), 0x123456}};
    for (const auto& [format, bytes, value] : cases) {
        int32_t sample = 1;
        const std::array channels{&sample};
        // Reading takes a first index and a count, writing a first and a last index, so 0, 1 here
        // and 0, 0 below both mean one sample.
        EXPECT_EQ(sfl_file_read_buffer(format, 0, 1, channels, bytesOf(bytes)), 1);
        EXPECT_EQ(sample, value) << format;
        std::vector<uint8_t> written(bytes.size());
        EXPECT_EQ(sfl_file_write_buffer(format, 0, 0, channels, written, false), 0);
        EXPECT_THAT(written, testing::ElementsAreArray(bytesOf(bytes))) << format;
    }
}

TEST_F(Samples, TransferThroughTheDescriptorTable)
{
    const int fd = sfl_file_create("raw");
    // 0x900000 exceeds 0x7FFFFF, the largest 24-bit value, so the left channel has to be clipped.
    // The clipping shows in this buffer too, not just in the file.
    std::vector<int32_t> left(30000, 0x900000), right(30000, -5);
    const std::array channels{left.data(), right.data()};
    EXPECT_EQ(sfl_file_write(fd, 0, 29999, channels), -1);
    EXPECT_THAT(takeReports(), HasSubstr("23: no file descriptors!\n  [io["));
    EXPECT_EQ(sfl_file_close(fd), -1) << "and it stays open";

    sfl_file_set_descriptors(fd, "raw", kLittleInt24, 3, 6, 2, kRawHeader);
    sfl_file_set_data_clipped(fd, true);
    // Two samples of 3 bytes fill the 6 bytes in front of the data location, so the frames written
    // next start in the right place.
    EXPECT_EQ(sfl_file_write_zeros(fd, 2), 2);
    ASSERT_EQ(sfl_file_write(fd, 0, 29999, channels), 0);
    EXPECT_EQ(left.back(), 0x7FFFFF);
    EXPECT_EQ(readFile("raw").size(), 6 + 6 * 30000u);

    // The offset counts two bytes a sample whatever the format: 40 bytes mean 20 samples, which
    // really lie 20 * 3 = 60 bytes into the data. The result stays in the caller's terms, and only
    // lseek shows the true position.
    EXPECT_EQ(sfl_file_seek(fd, 6 + 40, SEEK_SET), 6 + 40);
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 6 + 60);
    EXPECT_EQ(sfl_file_seek_frame(fd, 2), 18);
    std::ranges::fill(left, 1);
    std::ranges::fill(right, 1);
    // From frame 2 on, 29998 of the 29999 frames asked for remain. They go to index 1 onwards, and
    // the last place gets silence. The flags pick the channels: left is skipped and keeps its
    // ones.
    EXPECT_EQ(sfl_file_read_any(fd, 1, 29999, channels, std::array{0, 1}), 29998);
    EXPECT_THAT((std::array{left[1], right[0], right[1], right[29998], right[29999]}),
                ElementsAre(1, 1, -5, -5, 0));
    EXPECT_EQ(sfl_file_close(fd), 0);
    EXPECT_EQ(sfl_file_header_type(fd), -1);
}

TEST_F(Samples, FileNamesExpand)
{
    ::setenv("HOME", "/home/me", 1);
    // A double slash starts the path again from the root and drops what stands before it.
    EXPECT_EQ(sfl_expand_filename("a//b"), "/b");
    EXPECT_EQ(sfl_expand_filename("~/b"), "/home/me/b");
    EXPECT_EQ(sfl_expand_filename("b"), (std::filesystem::current_path() / "b").string());
    EXPECT_FALSE(sfl_expand_filename(""));
}

}  // namespace
}  // namespace vornic::test
