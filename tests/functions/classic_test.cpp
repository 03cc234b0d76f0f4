/*
 * Drives the numbered file slots both from score expressions run by a Host and directly through
 * ClassicFile, then checks the sound files on disk with separate readers. A slot is filled by
 * input, output or open, and later calls name it by its number. In calls that take times, a
 * negative value counts frames and a positive one seconds. Most tests keep an expected copy of the
 * samples, change it by hand in step with the calls, and compare it with the file at the end.
 */
#include "Expectations.h"
#include "functions/classic/slots.h"
#include "soundFixtures.h"
#include "support/TempDir.h"

#include <fcntl.h>

namespace vornic::test {
namespace {

using testing::AllOf;
using testing::ElementsAre;
using testing::HasSubstr;

// The order of the members matters: host is destroyed first, which closes the slots while the
// folder still exists.
struct Classic : testing::Test {
    TempDir folder;
    Host host;

    // Opens path for output in slot 5 and gives the slot's own object, so that a test can call it
    // without a score.
    ClassicFile& opened(const char* path)
    {
        EXPECT_EQ(m_output(path, 5), 0);
        return *classicFile("test", 5);
    }
};

TEST_F(Classic, SlotsDescribeTheirFiles)
{
    // 48000 samples in two channels are 24000 frames, which at 48000 a second last 0.5 s.
    writeSound("a.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, numbered(48000), "end", 48000);
    EXPECT_EQ(host.eval(R"(input("a.aif"))"), 0);
    EXPECT_THAT(host.messages(),
                AllOf(HasSubstr("Opening input file as unit 0"),
                      HasSubstr("name: a.aif   sr: 48000.000  nchans: 2  class: 2"),
                      HasSubstr("Soundfile type: AIFF"), HasSubstr("is 0.500000 seconds."),
                      HasSubstr("SARV:  Note--> SR reset to 44100.000000")));
    expectResults(host, {{"sr(0)", 48000}, {"chans(0)", 2}, {"class(0)", 2}, {"dur(0)", 0.5}});
    EXPECT_TRUE(classicFile("test", 0)->swapsBytes()) << "AIFF keeps its samples big-endian";

    expectReport(host, "peak(0)", 0, "File 0 has no peak stats!");
    expectReport(host, "sfprint(0)", 0, "(no maxamp stats)");

    writeSoundWithPeaks("ours.wav", numbered(20));
    // Fills slot 0 again while it still holds the AIFF file; the byte order must now be that of
    // the new file.
    EXPECT_EQ(host.eval(R"(open("ours.wav", 0))"), 0);
    EXPECT_FALSE(classicFile("test", 0)->swapsBytes());
    // 11 is the last slot, since there are 12 and they count from 0.
    expectResults(host, {{R"(open("ours.wav", 11))", 0},
                         {"peak(11)", 222},
                         {"left_peak(11)", 111},
                         {"right_peak(11)", 222}});
    expectReport(host, "sfprint(11)", 0, "channel 1:  maxamp: 222  loc: 2\n");
    // info prints to standard output and not to the host's messages, so its text has to be
    // captured.
    testing::internal::CaptureStdout();
    host.parse("info(11)");
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                AllOf(HasSubstr("\t 1\t 222.000000\t 2\n"), HasSubstr("  a remark\n")));
}

TEST_F(Classic, AFailureClosesEverySlotAndHarmsNoFile)
{
    writeSound("a.wav", kWave16, 2, numbered(2000));
    writeSound("float.wav", kWaveFloat, 2, numbered(2000));
    writeSound("deep.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, numbered(2));
    writeSound("wide.wav", kWave16, 6, numbered(6));
    writeSound("a.nist", SF_FORMAT_NIST | SF_FORMAT_PCM_16, 1, numbered(2));
    const std::string before = readFile("a.wav") + readFile("float.wav");

    const std::pair<const char*, const char*> failures[] = {
        {R"(open("a.wav", 12))", "Only 12 files allowed"},
        {R"(open("a.wav", 3, 514))", "The mode must be 0, 1 or 2."},
        {"open(123456789, 3)", "NULL filename!"},
        {R"(open("a.nist", 3))", "can't write this type of header."},
        {R"(open("missing.wav", 3))", ""},
        {R"(open("deep.wav", 3))", ""},
        {R"(open("wide.wav", 3))", ""},
        {"sfclean(0)", "fno 0 is write-protected!"},
        {"sfclean(3)", "bad file"},
        {"resetamp(-1)", "Only 12 files allowed"},
        {"sfcopy(0, 2, 0, 0, -10)", ""},
        {"sfcopy(1, 0, -5, 0, -10)", ""},
        {"sfcopy(0, 1, 0, 1000000000, -10)", ""},
        {"sfcopy(7, 8, 0, 0, 1)", "You haven't opened file 7 yet!"}};
    for (const auto& [call, message] : failures) {
        // Each failure closes all the slots, so each case has to open them anew: 0 for reading, 1
        // for writing and 2 for a float file.
        host.parse(R"(input("a.wav"); output("a.wav"); open("float.wav", 2))");
        expectReport(host, call, -1, message);
        // With slot 1 closed by the failure, sr falls back to the engine's rate of 44100 and says
        // that the file isn't open.
        expectReport(host, "sr(1)", 44100, "You haven't opened file 1 yet!");
        EXPECT_EQ(host.eval("sfclean(1)"), -1);
    }
    // Compared inside EXPECT_TRUE, so that a failure does not print the contents of both files.
    EXPECT_TRUE(readFile("a.wav") + readFile("float.wav") == before);
}

TEST_F(Classic, EditsKeepOtherProgramsFilesWhole)
{
    for (int format : {kWave16, kWaveFloat, kWave16 | SF_ENDIAN_BIG, SF_FORMAT_AU | SF_FORMAT_FLOAT,
                       SF_FORMAT_AIFF | SF_FORMAT_PCM_16, SF_FORMAT_IRCAM | SF_FORMAT_PCM_16,
                       SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE}) {
        SCOPED_TRACE(format);
        Signal expected = numbered(3 * 20000);
        writeSound("x", format, 3, expected, "kept");
        const std::string before = readFile("x");

        expectResults(host, {{R"(output("x"))", 0}, {"resetamp(1)", 0}, {R"(output("x"))", 0}});
        // These files carry no peak record, so resetamp has nothing to zero and must not change a
        // byte.
        EXPECT_TRUE(readFile("x") == before);

        // 0.01 s and 0.3 s are 441 and 13230 frames, which is several buffers.
        EXPECT_EQ(host.eval("sfclean(1, 0.01, 0.3, 0, 1)"), 0);
        // Starts at frame 19999, the last one, and asks for 50. That one frame is still cleared in
        // channel 0 before the call gives -1, and the slot stays open for the next sfclean.
        EXPECT_EQ(host.eval("sfclean(1, -19999, -50, 1)"), -1) << "runs past the end";
        // The flags 0 and 1 in the call above keep channel 0 and clear channel 1. Channel 2 has no
        // flag and is kept as well.
        for (int frame = 441; frame < 441 + 13230; ++frame)
            expected[3 * frame + 1] = 0;
        expected[3 * 19999] = 0;
        EXPECT_EQ(maxDifference(readSound("x"), expected), 0);

        // Without times or flags the whole file is cleared, in every channel.
        EXPECT_EQ(host.eval("sfclean(1)"), 0);
        EXPECT_EQ(maxDifference(readSound("x"), Signal(expected.size())), 0);
        // An equal size and an equal place for the title show that only samples were overwritten
        // and that nothing around them moved.
        EXPECT_EQ(readFile("x").size(), before.size());
        EXPECT_EQ(readFile("x").rfind("kept"), before.rfind("kept"));
    }
}

TEST_F(Classic, ResetampZeroesOnlyThePeaks)
{
    writeSoundWithPeaks("ours.wav", numbered(20));
    expectResults(host, {{R"(output("ours.wav"))", 0}, {"resetamp(1)", 0}});
    // The remark beside the peaks must survive, as the two share one piece of text in the header.
    EXPECT_THAT(readFile("ours.wav"), HasSubstr("a remark\n[maxamp: 0 at 0, 0 at 0; time="));
    EXPECT_EQ(readSound("ours.wav"), numbered(20));
}

TEST_F(Classic, SfcopySwapsBytesAndLengthensTheFile)
{
    const Signal source = numbered(40000);
    writeSound("from.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, source, "no sound");
    for (int format :
         {kWave16, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, SF_FORMAT_AU | SF_FORMAT_PCM_16}) {
        SCOPED_TRACE(format);
        Signal expected(100, 7);
        writeSound("to", format, 1, expected, "kept");
        host.parse(R"(input("from.aif"); output("to"))");

        // Skips 10 frames of the input and 105 of the output, then asks for 44100. Only 39990 are
        // left, so these are copied and the result is -1.
        EXPECT_EQ(host.eval("sfcopy(0, 1, -10, -105, -44100)"), -1) << "the input ends first";
        // The output had 100 frames, so starting at frame 105 leaves a gap of 5, which must read
        // as silence.
        expected.resize(105);
        expected.insert(expected.end(), source.begin() + 10, source.end());
        EXPECT_EQ(maxDifference(readSound("to"), expected), 0);
        if (format != (SF_FORMAT_AU | SF_FORMAT_PCM_16)) {
            EXPECT_STREQ(SndfileHandle("to").getString(SF_STR_TITLE), "kept");
        }

        // Copies the file onto itself 3 frames further on, so source and target overlap. It must
        // act as if the source had been read in full first; a plain forward copy would repeat the
        // first 3 frames all the way.
        EXPECT_EQ(host.eval("sfcopy(1, 1, 0, -3, -30000)"), 0);
        // Copying from the back keeps the expected samples from being overwritten before they are
        // used.
        std::copy_backward(expected.begin(), expected.begin() + 30000, expected.begin() + 30003);
        EXPECT_EQ(maxDifference(readSound("to"), expected), 0);
    }
}

TEST_F(Classic, NotesMixAcrossBuffersAndRecordTheirPeaks)
{
    Signal expected = numbered(2 * 6000);
    writeSoundWithPeaks("x.wav", expected);
    ClassicFile& file = opened("x.wav");

    // The note starts inside the file, fills two buffers and ends beyond the file.
    ASSERT_EQ(file.setnote(-1000, -9000), 9000);
    // The file has 6000 frames and the note ends at 10000; what lies beyond the old end is mixed
    // into silence.
    expected.resize(2 * 10000);
    for (int frame = 1000; frame < 10000; ++frame) {
        // One loud negative sample, in the second channel only, shows that peaks are taken by size
        // without sign and at the right frame.
        const float added[] = {0.5, frame == 5500 ? -90000.f : 0};
        ASSERT_EQ(file.addout(added), 0);
        expected[2 * frame] += added[0];
        expected[2 * frame + 1] += added[1];
    }
    EXPECT_EQ(file.endnote(), 0);
    EXPECT_EQ(maxDifference(readSound("x.wav"), expected), 0);
    // In the first channel the last old frame is the loudest: 11999 + 0.5. In the second, frame
    // 5500 holds 11002 - 90000 = -78998, which is recorded as 78998.
    EXPECT_THAT(readFile("x.wav"), HasSubstr("[maxamp: 11999.5 at 5999, 78998 at 5500;"));
    EXPECT_EQ(file.getpeakval(0), 78998);
}

TEST_F(Classic, TransfersTruncateChooseChannelsAndMove)
{
    writeSound("x.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, Signal{0, 0, 3, 4, 5, 6, 7, 8});
    ClassicFile& file = opened("x.aif");
    // The length of 2 s comes back in frames: 2 * 44100.
    EXPECT_EQ(file.setnote(1, 2), 88200);

    file.setnote(0, 0);
    file.addout(Signal{1.6, -1.6});
    // Only the first channel is marked for writing, so frame 1 becomes 30 and keeps its old 4.
    file.layout(Signal{30, 40}, std::array{1, 0});
    // Moves past frame 2, which therefore keeps its 5 and 6; wipeout then starts at frame 3 and
    // lengthens the file to 9003 frames.
    file.outrepos(1);
    file.wipeout(Signal(2 * 9000, 9));
    file.endnote();
    Signal expected = {1, -1, 30, 4, 5, 6};
    expected.resize(2 * 9003, 9);
    EXPECT_EQ(maxDifference(readSound("x.aif"), expected), 0);

    Signal frame(2);
    file.setnote(-9000, 0);
    // Goes back from frame 9000 to frame 1, far enough that the frame has to come from the file
    // again.
    file.inrepos(-8999);
    file.getin(frame);
    EXPECT_THAT(frame, ElementsAre(30, 4));

    file.getsetnote(0, 0);
    EXPECT_EQ(file.getsample(1.25, frame), 1);
    // A quarter of the way from frame 1 to frame 2: 30 - 25 / 4 = 23.75 and 4 + 2 / 4 = 4.5.
    EXPECT_THAT(frame, ElementsAre(23.75, 4.5));
    // Frame 9003 is one past the last, so there is nothing to read.
    EXPECT_EQ(file.getsample(9003, frame), 0);
}

TEST_F(Classic, AnEmptyFileGetsANewHeader)
{
    const Descriptor file(::open("new", O_RDWR | O_CREAT, 0666));
    SoundHeader header{
        .headerType = kAiffHeader, .samplingRate = 8000, .channels = 1, .sampleClass = SF_FLOAT};
    ASSERT_EQ(sfile_wheader(file.get(), header), 0);
    // The order matters: sfile_wheader sets dataLocation, the file then grows by 40 zero bytes, or
    // 10 floats, and putlength comes last to record that length in the header.
    ASSERT_EQ(ftruncate(file.get(), header.dataLocation + 40), 0);
    ASSERT_EQ(putlength(file.get(), header), 0);
    // Float samples need AIFC, the variant of AIFF that can say how its samples are coded.
    EXPECT_THAT(readFile("new"), HasSubstr("AIFC"));
    EXPECT_EQ(readSound("new"), Signal(10));
}

TEST_F(Classic, SampfuncReadsNumberedTables)
{
    // Makes table 1 with four entries. sampfunc drops the fraction of an index and sampfunci
    // interpolates, so 2.5 gives 60, halfway from 40 to 80. An index outside the table takes the
    // nearest end.
    host.parse("makegen(1, 2, 4, 10, 20, 40, 80)");
    expectResults(host, {{"sampfunc(1, 1.9)", 20},
                         {"sampfunc(1, 1000000000)", 80},
                         {"sampfunc(1, -5)", 10},
                         {"sampfunci(1, 2.5)", 60},
                         {"sampfunci(1, 3.5)", 80}});
    expectReport(host, "sampfunci(900, 0)", -1, "You haven't created function number 900.");
}

TEST(ClassicSlots, CloseWhenReopenedAndWithTheEngine)
{
    TempDir folder;
    writeSound("a.wav", kWave16, 1, numbered(2));
    // Counts the open descriptors of this process. The one used to list the directory is counted
    // too, but in each count alike, so the differences hold.
    const auto descriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/dev/fd"), {});
    };
    const auto before = descriptors();
    {
        Host host;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(host.eval(R"(output("a.wav"))"), 0);
            EXPECT_EQ(host.eval(R"(open("a.wav", 3, 0))"), 0);
        }
        // Five rounds leave two descriptors and not ten, so filling a slot again must close the
        // file it held.
        EXPECT_EQ(descriptors(), before + 2);
    }
    // The host has gone by now, and its end must have closed the slots; the slot's object can
    // still be asked.
    EXPECT_FALSE(classicFile("test", 1)->isOpen());
    EXPECT_EQ(descriptors(), before);
}

}  // namespace
}  // namespace vornic::test
