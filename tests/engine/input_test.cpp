/*
 * Plays short MIX scores through a test Host and compares the rendered samples, returned statuses
 * and messages for three kinds of input: sound files, the live input and buffers lent from memory.
 * Most sources are ramps, so that the value of an output sample tells which frame and channel it
 * was read from. A score first selects an input with rtinput, or the test lends one, and the MIX
 * notes made after that read from it. Times are in seconds at 44100 frames each, and rendering
 * goes in buffers of 256 frames.
 */
#include "engine/Vornic.h"
#include "support/Host.h"
#include "support/TempDir.h"

#include <vornic/vornic.h>

#include <gmock/gmock.h>
#include <sndfile.hh>

namespace vornic::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Frame k holds step * (k + 1), so no frame of a ramp is zero and silence can't be mistaken for
// its start: ramp(3, -1) is -1, -2, -3.
Signal ramp(int frames, float step = 1)
{
    return collect(frames, [=, i = 0]() mutable { return step * ++i; });
}

/// A 16-bit stereo file: 1, 2, 3 … on the left and the negatives on the right.
void writeRamps(const char* path, short frames, int rate = 44100)
{
    // The handle closes the file when the function returns, so the file is complete before a score
    // opens it.
    SndfileHandle file(path, SFM_WRITE, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, rate);
    for (short i = 1; i <= frames; ++i) {
        const short frame[] = {i, short(-i)};
        file.writef(frame, 1);
    }
}

TEST(FileInput, IsReadFromTheSkipToTheEndAndThenSilent)
{
    const TempDir folder;
    writeRamps("ramps.wav", 1000);
    Host host;
    for (const std::string mode : {"", R"(, "in MEMory")"}) {
        const Sound sound =
            host.play(R"(rtinput("ramps.wav")" + mode + ") MIX(0, 0.01, 0.1, 1, 1, 0)");
        // The skip of 0.01 s is 441 frames, so output frame i reads file frame i + 441, which
        // holds i + 442. Frame 558 gives the last value, 1000, and silence follows. The last two
        // arguments of MIX cross the channels, which puts the positive ramp on output 1.
        for (int i = 0; i < 4410; ++i) {
            ASSERT_EQ(sound[1][i], i + 441 < 1000 ? i + 442 : 0) << i;
            ASSERT_EQ(sound[0][i], -sound[1][i]);
        }
        EXPECT_EQ(host.messages().find("Loading file into memory") != std::string::npos,
                  !mode.empty());
    }
}

TEST(FileInput, ClosesWithItsLastNoteOnlyOutsideInteractiveMode)
{
    const TempDir folder;
    writeRamps("ramps.wav", 100, 22050);
    for (bool interactive : {false, true}) {
        Host host({.interactive = interactive});
        host.play(R"(rtinput("ramps.wav") MIX(0, 1, 0.01, 1, 0, 1))");
        // Kept in a variable because reading the messages also empties them, and two checks need
        // the same text.
        const std::string messages = host.messages();
        EXPECT_THAT(
            messages,
            HasSubstr(
                "The input file sampling rate is 22050, but the output rate is currently 44100."));
        EXPECT_THAT(messages, HasSubstr("Attempt to read past end of input file 'ramps.wav'"));
        // This note selects no input of its own, so it succeeds only if the file is still open
        // after the first note has ended.
        EXPECT_EQ(host.parse("MIX(0, 0, 0.01, 1, 0, 1)") == 0, interactive);
    }
}

TEST(Rtinput, RefusalsHaveTheirStatuses)
{
    const TempDir folder;
    writeFile("text.wav", std::string(100, 'x'));
    // Nine samples make one frame of nine channels. The temporary handle closes the file at the
    // end of this statement.
    SndfileHandle("wide.au", SFM_WRITE, SF_FORMAT_AU | SF_FORMAT_PCM_16, 9, 44100)
        .write(ramp(9).data(), 9);
    const std::tuple<std::string, int, std::string> cases[] = {
        {"", -2, "NULL filename!"},
        {"123456789", -2, "NULL filename!"},
        {R"("MMBUF")", -2, "NULL buffer name!"},
        {R"("MMBUF", "x")", -2, "No audio buffer is loaded which matches the name 'x'"},
        {R"("AUDIO")", -3, "Audio already configured for playback only"},
        {R"("AUDIO", "", 9)", -2, "Illegal channel count: 9"},
        {R"("wide.au")", -2, "Illegal channel count: 9"},
        {R"("absent.wav")", -5, "\"absent.wav\": No such file"},
        {R"("text.wav")", -5, "is probably not a sound file"}};
    Host host;
    for (const auto& [arguments, status, complaint] : cases) {
        EXPECT_EQ(host.parse("rtinput(" + arguments + ")"), status) << arguments;
        EXPECT_THAT(host.messages(), HasSubstr(complaint));
    }
}

TEST(Rtinput, FindsAnOpenInputByItsNameBeforeOpeningAFile)
{
    const TempDir folder;
    writeRamps("ramps.wav", 10);
    Host host;
    EXPECT_EQ(host.eval(R"(rtinput("ramps.wav"))"), 0);
    EXPECT_THAT(host.messages(),
                HasSubstr("Input file set for reading:\n      name:  ramps.wav\n"));
    // The buffer's name begins with the name of the open file, so the lookups below must compare
    // whole names: the file stays input 0 and the buffer is input 1.
    host.setInput({ramp(10)}, "ramps.wav.raw");
    EXPECT_EQ(host.eval(R"(rtinput("ramps.wav"))"), 0);
    EXPECT_EQ(host.messages(), "rtinput:  Using pre-loaded internal buffer 0: 'ramps.wav'\n");
    EXPECT_EQ(host.eval(R"(rtinput("MMBUF", "ramps.wav.raw"))"), 1);
    EXPECT_EQ(host.eval(R"(rtinput("ramps.wav.raw"))"), 1);
}

TEST(LiveInput, IsHeardOneBufferLateAndGoesOnWhileABufferIsSelected)
{
    Host host({.record = true});
    host.setLiveInput({ramp(2000), ramp(2000, -1)});
    host.parse(
        R"(rtinput("AUDIO", "", 1) bus_config("MIX", "in 1", "out 0") MIX(0.001, 0, 0.04, 1, 0))");
    // Selects another input after the note is made but before anything is rendered; the note must
    // still hear the live one.
    host.setInput({impulse(10)});
    const Signal out = host.render()[0];
    // Output frame i hears live frame i - 256 of the second channel, the falling ramp: frame 256
    // gives -1 and frame 300 gives -45.
    for (int i = 256; i < 1800; ++i)
        ASSERT_EQ(out[i], 255 - i) << i;
    EXPECT_THAT(host.refusal(R"(rtinput("AUDIO") MIX(0, 1, 1, 1, 0))"),
                HasSubstr("Input start must be 0"));
}

TEST(InputTable, TellsTheLiveInputFromTheOthers)
{
    Host host({.record = true});
    host.setInput({impulse(10)}, "lent");
    const int live = int(host.eval(R"(rtinput("AUDIO"))"));
    const int lent = int(host.eval(R"(rtinput("MMBUF", "lent"))"));
    ASSERT_NE(live, lent);
    EXPECT_TRUE(Vornic::isInputAudioDevice(live));
    EXPECT_FALSE(Vornic::isInputAudioDevice(lent));
    EXPECT_EQ(Vornic::getInputPath(lent), "lent");
    EXPECT_FALSE(Vornic::isInputAudioDevice(-1));
    EXPECT_EQ(Vornic::getInputPath(127), "");
}

TEST(HostBuffer, IsRenewedOnlyByALaterTimeAndKeepsItsName)
{
    float first[] = {1, -1}, second[] = {0.5, 0.25, 0, 0, 0, 0};
    Host host({.channels = 1});
    const auto firstSample = [&] {
        return host.play(R"(rtinput("b") MIX(0, 0, 0.001, 1, 0, -1))")[0][0];
    };
    ASSERT_EQ(Vornic_setInputBuffer("b", first, 2, 1, 5), 0);
    EXPECT_EQ(firstSample(), 32767);
    // The last argument is the time of the contents. An equal time leaves the old samples in
    // place, and only the 6 below brings in the new ones.
    Vornic_setInputBuffer("b", second, 3, 2, 5);
    EXPECT_EQ(firstSample(), 32767);
    Vornic_setInputBuffer("b", second, 3, 2, 6);
    EXPECT_EQ(firstSample(), 32767 / 2.0);
    EXPECT_EQ(Vornic_getBufferFrameCount("b"), 3);
    EXPECT_EQ(Vornic_getBufferChannelCount("b"), 2);
    EXPECT_EQ(Vornic_getBufferFrameCount("c"), -1);
    EXPECT_THAT(host.messages(), HasSubstr("there is no buffer named c"));
}

TEST(HostBuffer, MayShrinkUnderAPlayingNote)
{
    Host host;
    host.setInput({ramp(2000), ramp(2000)});
    host.play("MIX(0, 0, 0.04, 1, 0, 1)", 0.001);
    host.setInput({ramp(258, 2)});
    const Sound sound = host.render();
    // The first buffer used up frames 0 to 255, so the note goes on at frame 256 of a source that
    // now has 258. Two frames are left, the second worth 2 * 258 = 516, and the channel that is
    // gone plays as silence.
    EXPECT_THAT(indicesAbove(sound[0]), ElementsAre(0, 1));
    EXPECT_NEAR(sound[0][1], 516, 1e-3);
    EXPECT_EQ(peak(sound[1]), 0);
}

TEST(HostBuffer, GivesEachNoteItsOwnFramesThoughNotesShareTheirRead)
{
    Host host;
    host.setInput({ramp(4000), ramp(4000, -1)});
    // Two notes read the same frames, and a third until it ends inside a buffer. A fourth starts
    // inside a buffer, 0.001 s in, and reads the other channel from 0.01 s on.
    const Sound sound = host.play("MIX(0, 0, 0.05, 1, 0, -1) MIX(0, 0, 0.05, 1, 0, -1) "
                                  "MIX(0, 0, 0.01, 1, 0, -1) MIX(0.001, 0.01, 0.02, 1, -1, 1)");
    ASSERT_GE(sound[0].size(), 2205);
    for (int i = 0; i < 2205; ++i)
        ASSERT_EQ(sound[0][i], (i < 441 ? 3 : 2) * (i + 1.0f)) << i;
    for (int i = 0; i < 2205; ++i) {
        // The fourth note starts at frame 44 and skips 441 frames, so its first sample is -442; it
        // lasts 882 frames, up to output frame 925.
        const int read = i - 44;
        ASSERT_EQ(sound[1][i], read >= 0 && read < 882 ? -(441 + read + 1.0f) : 0) << i;
    }
}

TEST(HostBuffer, ThatMakesNoSenseIsRefused)
{
    const TempDir folder;
    writeRamps("ramps.wav", 10);
    float samples[9] = {};
    Host host;
    host.parse(R"(rtinput("ramps.wav"))");
    EXPECT_EQ(Vornic_setInputBuffer("ramps.wav", samples, 1, 1, 1), -1);
    EXPECT_EQ(Vornic_setInputBuffer("AUDIO", samples, 1, 1, 1), -1);
    EXPECT_EQ(Vornic_setInputBuffer("b", samples, -1, 1, 0), -1);
    EXPECT_EQ(Vornic_setInputBuffer("b", samples, 1, 0, 0), -1);
    EXPECT_EQ(Vornic_setInputBuffer("b", samples, 1, 9, 0), -1);
    EXPECT_EQ(Vornic_setInputBuffer("b", nullptr, 1, 1, 0), -1);
    EXPECT_EQ(Vornic_setInputBuffer(nullptr, samples, 1, 1, 0), -1);
    // The open file takes one of the 128 places and the refused calls above took none, so 127
    // buffers fit and the last is turned away.
    for (int i = 1; i <= 128; ++i)
        EXPECT_EQ(Vornic_setInputBuffer(std::to_string(i).c_str(), samples, 1, 1, 0),
                  i < 128 ? 0 : -1);
    EXPECT_THAT(host.messages(), HasSubstr("maximum number of input files and buffers (128)!"));
}

}  // namespace
}  // namespace vornic::test
