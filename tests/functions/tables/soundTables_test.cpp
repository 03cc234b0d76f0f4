/*
 * Reads two ramp files into tables, through maketable and through generator 1. A sample's value
 * tells its frame and channel, so an expected 11999 is simply the number of the last frame. The
 * fixture writes both files before each test. Later tests cover normalising, the dump file,
 * refusals, and calls made from a score.
 */
#include "functions/tables/tableTesting.h"
#include "support/Host.h"
#include "support/TempDir.h"

#include <sndfile.h>

namespace vornic::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

/// Enough for several blocks.
constexpr int kFrames = 12000;

/// At 1000 Hz; frame i holds i, -i, i / 2 as far as there are channels.
void writeRamps(const char* name, int format, int channels)
{
    SF_INFO info{};
    info.samplerate = 1000;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(name, SFM_WRITE, &info);
    ASSERT_TRUE(file);
    for (int i = 0; i < kFrames; ++i) {
        // Int samples fill 32 bits, so i * 65536 is i on the 16-bit scale, and the largest, 11999,
        // still fits an int. The third channel has halves, such as 2.5 in frame 5, which the
        // 24-bit file can keep. A mono file takes just the first number, since a frame has one
        // sample per channel.
        const int frame[] = {i * 65536, -i * 65536, i * 32768};
        sf_writef_int(file, frame, 1);
    }
    sf_close(file);
}

class SoundTables : public testing::Test {
protected:
    SoundTables()
    {
        writeRamps("mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1);
        writeRamps("three.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 3);
    }

    TempDir _folder;
};

TEST_F(SoundTables, HoldTheFramesAndChannelsAskedFor)
{
    Values whole, last;
    for (double i = 0; i < kFrames; ++i) {
        whole.insert(whole.end(), {i, -i, i / 2});
        last.push_back(i / 2);
    }
    printed();
    EXPECT_EQ(raw({"soundfile", 5, "three.aiff"}), whole);
    EXPECT_THAT(printed(), HasSubstr("The input file sampling rate is 1000, but"));
    EXPECT_EQ(raw({"soundfile", 0, "three.aiff", 1e99, 0, 2}), last);
    // A negative duration or inskip counts frames rather than seconds: two frames from frame 7.
    // Channels count from 0, so 1 is the one that holds -i.
    EXPECT_THAT(raw({"soundfile", 0, "three.aiff", -2, -7, 1}), ElementsAre(-7, -8));
    EXPECT_THAT(raw({"soundfile", 0, "mono.wav", 0, -11998}), ElementsAre(11998, 11999));

    // Seconds are rounded for a table, and truncated for generator 1.
    EXPECT_THAT(raw({"soundfile", 0, "mono.wav", 0.0026, 0.0046}), ElementsAre(5, 6, 7));
    // At 1000 Hz the inskip is 4.6 frames and the duration 2.6, which became 5 and 3 for the table
    // but are 4 and 2 here.
    EXPECT_EQ(gen(-1, 1, 0.0026, {0, 0.0046, 9}, "mono.wav"), 2);
    EXPECT_THAT(inSlot(1), ElementsAre(4, 5));
}

TEST_F(SoundTables, GeneratorOneNormalisesAndDumps)
{
    EXPECT_EQ(gen(1, 1, -1, {0, -8, -1, 1}, "three.aiff"), 1);
    // A negative slot number keeps the values as they are, hence -8 in the dump, where the call
    // before divided 8, -8, 4 by 8. This dump is added after the earlier one in the same file.
    EXPECT_EQ(gen(-2, 1, -1, {0, -8, 1, 1}, "three.aiff"), 1);
    EXPECT_THAT(inSlot(1), ElementsAre(1, -1, 0.5));
    const double dumped[] = {1, -1, 0.5, -8};
    EXPECT_EQ(readFile("dumpaudio.raw"),
              std::string_view(reinterpret_cast<const char*>(dumped), sizeof dumped));
}

TEST_F(SoundTables, RefuseWhatTheFileDoesNotHave)
{
    const std::pair<Call, const char*> refusals[] = {
        {{"soundfile", 0, 1}, "File name must be a string."},
        {{"soundfile", 0, "none.wav"}, "none.wav"},
        {{"soundfile", 0, "mono.wav", 0, "x"}, "<inskip> must be a number."},
        {{"soundfile", 0, "mono.wav", 0, 12}, "after the inskip"},
        {{"soundfile", 0, "mono.wav", 0, 0, 1}, "channel 1 of a 1-channel file. (\"mono.wav\")"},
        {{"soundfile", 0, "three.aiff", 0, 0, -2}, "channel -2 of a 3-channel file."},
    };
    for (const auto& [call, message] : refusals) {
        EXPECT_FALSE(maketable(call)) << message;
        EXPECT_THAT(printed(), HasSubstr(message));
    }

    // Fills slot 1 first, so that finding it empty shows that the failed call cleared it.
    gen(1, 10, 8, {1});
    EXPECT_EQ(gen(1, 1, 0, {0, 1e9}, "mono.wav"), -1);
    EXPECT_THAT(inSlot(1), IsEmpty());
}

TEST_F(SoundTables, TakeTheirNamesFromAScoreButNotFromANumber)
{
    Host host;
    EXPECT_EQ(host.eval("makegen(1, 1, -3, \"mono.wav\", 0)"), 3);
    EXPECT_EQ(host.eval("scalegen(1, 4)"), 3);
    EXPECT_THAT(inSlot(1), ElementsAre(0, 2, 4));
    EXPECT_EQ(host.eval("tablemax(maketable(\"soundfile\", \"nonorm\", 0, \"mono.wav\"))"), 11999);
    for (const char* call : {"fdump(1, 2000000000)", "fplot(1, 1, 2000000000)",
                             "infile(2000000000, 1)", "makegen(1, 1, 0, 2000000000)"}) {
        EXPECT_EQ(host.eval(call), -1) << call;
        EXPECT_THAT(host.messages(), HasSubstr("must be a string."));
    }
}

}  // namespace
}  // namespace vornic::test
