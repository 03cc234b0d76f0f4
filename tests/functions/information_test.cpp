/*
 * Small sound files with known samples are written to disk, and score functions are then asked
 * about them, either by file name or through the input opened last by rtinput() or pvinput(). The
 * expected numbers follow from the samples, so changing a generated file means working them out
 * again. Some questions are put before anything is open, which makes their place in the test
 * essential.
 */
#include "Expectations.h"
#include "soundFixtures.h"
#include "support/TempDir.h"

namespace vornic::test {
namespace {

using testing::ElementsAre;

// The folder is declared first, so it outlives the host.
struct Information : testing::Test {
    TempDir folder;
    Host host;

    /// Two seconds at 100 Hz. The left channel is -30, then 10; the right one alternates ±20.
    static void writeSteps(const char* path, int format = kWave16)
    {
        // Samples are interleaved, left before right, and the left channel changes at frame 100,
        // one second in.
        Signal samples;
        for (int frame = 0; frame < 200; ++frame)
            samples.insert(samples.end(), {frame < 100 ? -30.f : 10, frame % 2 ? 20.f : -20});
        writeSound(path, format, 2, samples, "zzzzzzzzzzzzzzzz", 100);
    }
};

TEST_F(Information, FilesAreMeasured)
{
    writeSteps("a.wav");
    writeSound("wide.wav", kWaveFloat, 12, numbered(24));
    // Left has a mean square of (900 + 100) / 2 = 500 and right has 400, so the overall RMS is
    // that of the louder channel. From 0.75 to 1.75 seconds the left sum is 25 * -30 + 75 * 10 =
    // 0. An end time of 99 is cut to the length of the file. Channel 10 of the wide file holds 11
    // and 23, with a mean of 17.
    expectResults(host, {{R"(filedur("a.wav"))", 2},
                         {R"(filechans("a.wav"))", 2},
                         {R"(filesr("a.wav"))", 100},
                         {R"(filepeak("a.wav"))", 30},
                         {R"(filepeak("a.wav", 1, 99))", 20},
                         {R"(filerms("a.wav"))", std::sqrt(500), 1e-5},
                         {R"(filerms("a.wav", 0, 0, 1))", 20, 1e-9},
                         {R"(filedc("a.wav", 0, 0, 0))", -10, 1e-9},
                         {R"(filedc("a.wav", 0.75, 1.75, 0))", 0, 1e-9},
                         {R"(filepeak("wide.wav"))", 24},
                         {R"(filedc("wide.wav", 0, 0, 10))", 17, 1e-9}});
    expectReport(host, R"(filepeak("missing.wav"))", -1, "missing.wav");
}

TEST_F(Information, BadQuestionsAreRefusedWithoutALeak)
{
    writeSteps("a.wav");
    writeSteps("long.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32);
    // Counts the entries for this process's open descriptors.
    const auto descriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/dev/fd"), {});
    };
    host.parse("filedur()");  // opens the system log
    const auto before = descriptors();
    expectRefusals(host, {{"filedur(1)", R"(Usage:  duration = filedur("filename"))"},
                          {"filedc()", R"(Usage:  rms = filedc("filename"[, start)"},
                          {R"(filepeak("a.wav", 0, 0, 5))", "channel 5 for a 2-channel file."},
                          {R"(filepeak("a.wav", 0, 0, -2))", "channel -2 for a 2-channel file."},
                          {R"(filerms("a.wav", -1))", "no part of the file"},
                          {R"(filerms("a.wav", 2))", "no part of the file"},
                          {R"(filerms("a.wav", 1.5, 1))", "no part of the file"},
                          {R"(filerms("long.wav"))", "32-bit integer"}});
    expectReport(host, R"(pvinput("a.wav"))", -2, "must be in floating point format");
    // The refused calls opened files, so an equal count means they closed them again.
    EXPECT_EQ(descriptors(), before);
}

TEST_F(Information, TheCurrentInputIsDescribed)
{
    // This must precede rtinput(), since it asks while nothing is open.
    expectReport(host, "DUR()", 0, "[DUR]:  There are no currently opened input files!");
    writeSteps("a.wav");
    host.parse(R"(rtinput("a.wav"))");
    // Equal start and end times still cover one frame: 0.99 seconds is frame 99, the last at -30.
    expectResults(host, {{"CHANS()", 2},
                         {"DUR()", 2},
                         {"SR()", 100},
                         {"PEAK()", 30},
                         {"PEAK(1, 50)", 20},
                         {"LEFT_PEAK(0.99, 0.99)", 30},
                         {"LEFT_PEAK(1)", 10},
                         {"RIGHT_PEAK()", 20}});

    writeSound("mono.wav", kWave16, 1, numbered(9));
    // The first question still concerns a.wav. The second opens the mono file, which has no right
    // channel.
    expectRefusals(host, {{"PEAK(1, 0.5)", "no part of the file"},
                          {R"(rtinput("mono.wav"); RIGHT_PEAK())", "for a 1-channel file."}});
}

TEST_F(Information, PeakTrustsTheHeaderOnlyWhereItApplies)
{
    // The header claims peaks of 111 and 222, while the samples reach just 20, so the result tells
    // which source was used. A start time, or the question by file name, forces a measurement.
    writeSoundWithPeaks("ours.wav", numbered(20));
    host.parse(R"(rtinput("ours.wav"))");
    expectResults(host, {{"PEAK()", 222},
                         {"LEFT_PEAK()", 111},
                         {"PEAK(3 / 44100)", 20},
                         {R"(filepeak("ours.wav"))", 20}});
    // A file changed after its header was stamped can no longer vouch for the stored peaks.
    last_write_time("ours.wav",
                    std::filesystem::last_write_time("ours.wav") + std::chrono::hours(1));
    EXPECT_EQ(host.eval("PEAK()"), 20);
}

TEST(LiveInput, HasOnlyARate)
{
    Host host({.record = true});
    host.parse(R"(rtinput("AUDIO"))");
    EXPECT_EQ(host.eval("SR()"), 44100);
    expectReport(host, "DUR()", 0, "Requesting duration of audio input device (not sound file)!");
    expectReport(host, "PEAK()", 0, "Requesting peak of audio input device");
}

TEST_F(Information, AnalysesAreReadByFrameAndByBin)
{
    // Nothing has been opened yet, hence the error code.
    EXPECT_EQ(host.eval("pvgetbincount()"), -3);
    writeSound("odd.pv", kWaveFloat, 3, numbered(3));
    expectReport(host, R"(pvinput("odd.pv"))", -2, "non-zero, even number of channels");
    expectRefusals(host, {{"pvgetbin(0)", "You haven't opened a PVOC data file yet", -6}});

    // Six channels are three pairs, one per bin, and the sample rate serves as the frame rate.
    writeSound("a.pv", SF_FORMAT_AU | SF_FORMAT_FLOAT, 6, numbered(6 * 4), nullptr, 172);
    expectResults(host,
                  {{R"(pvinput("a.pv"))", 4}, {"pvgetbincount()", 3}, {"pvgetframerate()", 172}});
    // The first number of each pair is returned, interpolated between frames: 13 + 0.25 * (19 -
    // 13) = 14.5. Bins are truncated instead, so 1.9 is bin 1. Positions past the end settle on
    // the last frame or bin.
    EXPECT_THAT(host.values("pvgetframe(2.25)"), ElementsAre(14.5, 16.5, 18.5));
    EXPECT_THAT(host.values("pvgetframe(99)"), ElementsAre(19, 21, 23));
    EXPECT_THAT(host.values("pvgetbin(1.9)"), ElementsAre(3, 9, 15, 21));
    EXPECT_THAT(host.values("pvgetbin(pow(10, 99))"), ElementsAre(5, 11, 17, 23));
    expectRefusals(host, {{"pvgetframe(pow(-1, 0.5))", "Usage: pvgetframe(frame_number).", -6},
                          {"pvgetbin(-1)", "Usage: pvgetbin(bin_number).", -6}});
}

}  // namespace
}  // namespace vornic::test
