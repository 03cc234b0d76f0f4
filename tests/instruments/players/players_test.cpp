/*
 * Renders short scores through a test host and checks the samples that the transposing, reversing
 * and scrubbing players make from a known input. An input is set in memory, taken from an aux bus
 * or written to a sound file; play() then returns one signal per channel, and frequency, level or
 * single frames are compared with values worked out by hand. The inputs are chosen to show their
 * origin: a sine shows the pitch, an impulse the delay, a ramp the exact frame read. Tables and
 * options set by parse() stay in force for later notes of the same host, so the order of calls
 * within a test matters.
 */
#include "support/Host.h"
#include "support/timing.h"

#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <sndfile.hh>

#include <chrono>

namespace vornic::test {
namespace {

using testing::HasSubstr;

// Each sample equals its own frame index, so an output value names the input frame it was read
// from.
Signal ramp(int frames)
{
    return collect(frames, [i = 0]() mutable { return i++; });
}

TEST(Transposers, ChangeThePitchByTheirInterval)
{
    Host host({.channels = 1});
    // Three seconds of input are enough for a one-second note an octave up, which reads two
    // seconds.
    host.setInput({sine(441, 3 * 44100, 1000)});
    // The tables hold constant curves of 0, 1 and -0.5, which the bending notes take as plain
    // octaves: -0.5 gives 441 / √2, about 311.8 Hz. TRANS and TRANS3 take octave.pitch-class
    // instead, where 0.07 is seven semitones, and RTRANS3 takes the speed ratio itself.
    host.parse(R"(makegen(20, 2, 2, 0, 0) makegen(21, 2, 2, 1, 1) makegen(22, 2, 2, -0.5, -0.5))");
    const std::pair<std::string, double> cases[] = {
        {"TRANS(0, 0, 1, 1, 0)", 441},
        {"TRANS(0, 0, 1, 1, 1.00)", 882},
        {"TRANS(0, 0, 1, 1, -1.00)", 220.5},
        {"TRANS(0, 0, 1, 1, 0.07)", 441 * std::pow(2, 7 / 12.0)},
        {"TRANS3(0, 0, 1, 1, 1.00)", 882},
        {"TRANS3(0, 0, 1, 1, -0.05)", 441 * std::pow(2, -5 / 12.0)},
        {"RTRANS3(0, 0, 1, 1, 0.5)", 220.5},
        {"RTRANS3(0, 0, 1, 1, 1.5)", 661.5},
        {"TRANSBEND(0, 0, 1, 1, 20)", 441},
        {"TRANSBEND(0, 0, 1, 1, 21)", 882},
        {"TRANSBEND(0, 0, 1, 1, 22)", 441 / std::sqrt(2)},
        {"MOCKBEND(0, 0, 1, 1, 21)", 882},
    };
    for (const auto& [note, hz] : cases) {
        const Signal out = host.play(note)[0];
        EXPECT_NEAR(strongestFrequency(between(out, 0.1, 0.9), 100, 2000), hz, 0.1) << note;
        // MOCKBEND is left out because it fades each block of input, which changes its level. The
        // prefix TRANS also takes in TRANS3 and TRANSBEND.
        if (note.starts_with("TRANS") || note.starts_with("RTRANS")) {
            EXPECT_NEAR(amplitudeAt(between(out, 0.1, 0.9), hz), 1000, 5) << note;
        }
    }
}

TEST(Transposers, ReachTheFirstInputAfterTheirInterpolationsDelay)
{
    Host host({.channels = 1});
    // With a single non-zero frame and no change of pitch, exactly one output frame may rise above
    // 0.001, and it holds 1000 times the amplitude 2. A second index would mean that the
    // interpolation smears a whole-frame position over its neighbours.
    host.setInput({impulse(1, 1000)});
    const std::pair<std::string, int> cases[] = {{"TRANS(0, 0, 0.01, 2, 0)", 2},
                                                 {"TRANS3(0, 0, 0.01, 2, 0)", 3},
                                                 {"RTRANS3(0, 0, 0.01, 2, 1)", 3}};
    for (const auto& [note, lag] : cases) {
        const Signal out = host.play(note)[0];
        EXPECT_THAT(indicesAbove(out, 1e-3), testing::ElementsAre(lag)) << note;
        EXPECT_NEAR(out[lag], 2000, 1e-2) << note;
    }
}

TEST(TRANS, UnderFastUpdateKeepsItsFirstInterval)
{
    // The table steps without interpolation from 0 to one octave after a third of the note. The
    // window from 0.6 to 0.9 s lies wholly after the step, so it shows 882 Hz when the interval is
    // followed and 441 Hz when the first value is held.
    const std::string note =
        R"(TRANS(0, 0, 1, 1, maketable("literal", "nonorm", "nointerp", 3, 0, 1.00, 1.00)))";
    Host host({.channels = 1});
    host.setInput({sine(441, 3 * 44100, 1000)});
    EXPECT_NEAR(strongestFrequency(between(host.play(note)[0], 0.6, 0.9), 100, 2000), 882, 0.1);
    host.parse(R"(set_option("fast_update = true"))");
    host.setInput({sine(441, 3 * 44100, 1000)});
    EXPECT_NEAR(strongestFrequency(between(host.play(note)[0], 0.6, 0.9), 100, 2000), 441, 0.1);
}

TEST(Transposers, PanTheirOutput)
{
    Host host;
    host.setInput({Signal(44100, 1000)});
    // The last argument is the left channel's share: 0.25 of 1000 gives 250 on the left and 750 on
    // the right. Left out, as in the next note, it is 0.5.
    const Sound sound = host.play("TRANS(0, 0, 0.1, 1, 0, 0, 0.25)");
    EXPECT_NEAR(sound[0][1000], 250, 1e-2);
    EXPECT_NEAR(sound[1][1000], 750, 1e-2);
    const Sound centred = host.play("TRANS3(0, 0, 0.1, 1, 0)");
    EXPECT_NEAR(centred[0][1000], 500, 1e-2);
}

TEST(MOCKBEND, FadesEachBlockOfInputAtItsEdges)
{
    Host host({.channels = 1});
    host.setInput({Signal(44100, 1000)});
    host.parse("makegen(20, 2, 2, 0, 0)");
    const Signal out = host.play("MOCKBEND(0, 0, 0.1, 1, 20)")[0];
    // At its own speed one block of 256 is one buffer: full in the middle, faded at the edges.
    EXPECT_NEAR(out[256 + 128], 1000, 1e-2);
    EXPECT_LT(out[256 + 2], 50);
    EXPECT_LT(out[256 + 255], 50);
}

TEST(Transposers, SurviveHugeIntervalsAndMovingRatios)
{
    Host host({.channels = 1});
    host.setInput({noise(44100, 1000)});
    const auto start = std::chrono::steady_clock::now();
    // The first interval is 80 octaves, a ratio of 2^80 or about 1.2e24, and the second is too
    // large for a double to hold as a ratio. The third ratio falls from 1 to -1 and so crosses
    // zero halfway, which must give a message and finite output.
    for (const std::string note :
         {"TRANS(0, 0, 0.1, 1, 80)", "TRANS3(0, 0, 0.1, 1, 1000000)",
          R"(RTRANS3(0, 0, 0.1, 1, maketable("line", "nonorm", 10, 0,1, 1,-1)))"})
        EXPECT_TRUE(allFinite(host.play(note)[0])) << note;
    // The limit catches a player that steps one by one through the frames a huge ratio skips.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_THAT(host.messages(), HasSubstr("The speed ratio must stay above 0"));
}

TEST(Transposers, ReadAnAuxBus)
{
    Host host({.channels = 1});
    // A bus has no past to skip back into: the note starting on frame 100 hears the bus from frame
    // 100 on. The comparison starts at 102 because the first two frames only fill the
    // interpolation's delay.
    const Signal out = host.play(R"(
        bus_config("WAVETABLE", "aux 0 out")
        bus_config("TRANS", "aux 0 in", "out 0")
        WAVETABLE(0, 0.1, 1000, 441, 0, maketable("wave", 1000, 1))
        TRANS(100 / 44100, 0, 0.05, 1, 0))")[0];
    // The note starts inside a buffer and reads just its own frames, two frames late.
    const Signal in = sine(441, 4410, 1000);
    for (int n = 102; n < 100 + 2205; ++n)
        ASSERT_NEAR(out[n], in[n - 2], 0.5) << n;
}

TEST(REVMIX, PlaysTheInputBackwardsFromItsStart)
{
    Host host({.channels = 1});
    host.setInput({ramp(44100)});
    // A start of 0.5 s is frame 22050, and the first frame played is the one before it, 22049.
    const Signal out = host.play("REVMIX(0, 0.5, 0.1, 1)")[0];
    for (int i = 0; i < 4410; ++i)
        ASSERT_NEAR(out[i], 22049 - i, 1e-2) << i;
    // Longer than what lies before the start: shortened, and ends at the file's beginning.
    const Signal shortened = host.play("REVMIX(0, 0.01, 0.02, 1)")[0];
    EXPECT_THAT(host.messages(), HasSubstr("WARNING [REVMIX]"));
    for (int i = 0; i < 441; ++i)
        ASSERT_NEAR(shortened[i], 440 - i, 1e-2) << i;
    // Only 441 frames lie before 0.01 s, so the rest of the 0.02 s asked for must be exactly
    // silent.
    EXPECT_EQ(peak(between(shortened, 441 / kRate, 0.02)), 0);
}

TEST(SCRUB, PlaysAtItsSpeedThroughTheSinc)
{
    Host host({.channels = 1});
    const Signal in = noise(2 * 44100, 1000);
    host.setInput({in});
    // At whole-frame positions the sinc gives back the input exactly.
    const std::pair<std::string, int> cases[] = {{"SCRUB(0, 0.5, 0.2, 1, 1)", 1},
                                                 {"SCRUB(0, 0.5, 0.2, 1, -1)", -1},
                                                 {"SCRUB(0, 0.5, 0.2, 1, 0)", 0},
                                                 {"SCRUB(0, 0.5, 0.2, 1, 1, 8, 32)", 1}};
    // The step is the number of input frames per output frame. At speed 0 the note holds frame
    // 22050 for its whole length.
    for (const auto& [note, step] : cases) {
        const Signal out = host.play(note)[0];
        for (int i = 0; i < 8820; ++i)
            ASSERT_NEAR(out[i], in[22050 + step * i], 0.05) << note << " " << i;
    }
    // Starting 2 s into 4 s of input leaves room both ways: speed 2 reads up to the end, and -1.5
    // reads back to 0.5 s.
    host.setInput({sine(441, 4 * 44100, 1000)});
    for (const auto& [speed, hz] : {std::pair{"2", 882.0}, {"0.5", 220.5}, {"-1.5", 661.5}}) {
        const Signal out = host.play(std::string("SCRUB(0, 2, 1, 1, ") + speed + ")")[0];
        EXPECT_NEAR(strongestFrequency(between(out, 0.1, 0.9), 100, 2000), hz, 0.1) << speed;
        EXPECT_NEAR(amplitudeAt(between(out, 0.1, 0.9), hz), 1000, 20) << speed;
    }
    // Speed 5000 for 0.2 s would cover 1000 s where the input has only 4, so the note runs far
    // past the end, with the widest sinc allowed. The other note takes the narrowest. Only
    // finiteness is asked of them.
    for (const std::string note :
         {"SCRUB(0, 0.5, 0.2, 1, 5000, 1024)", "SCRUB(0, 0.5, 0.2, 1, 3, 1, 1)"})
        EXPECT_TRUE(allFinite(host.play(note)[0])) << note;
}

TEST(Players, ReadASoundFile)
{
    const TempDir folder;
    {
        // The inner scope closes the file before a score opens it. The 16-bit values must come
        // back as the integers written, not scaled to ±1.
        SndfileHandle file("ramp.wav", SFM_WRITE, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100);
        for (short i = 0; i < 20000; ++i)
            file.writef(&i, 1);
    }
    Host host({.channels = 1});
    const std::tuple<std::string, int, int> cases[] = {
        // note, the input frame of output frame 0, and the input frames per output frame
        {"REVMIX(0, 0.25, 0.1, 1)", 11024, -1},
        {"SCRUB(0, 0.25, 0.1, 1, 1)", 11025, 1},
        {"SCRUB(0, 0.25, 0.1, 1, -1)", 11025, -1},
        {"TRANS(0, 0.25, 0.1, 1, 0)", 11025 - 2, 1},
    };
    // The first frames are left out because TRANS has nothing to play until its two-frame delay is
    // filled.
    for (const auto& [note, first, step] : cases) {
        // Outside interactive mode a file closes with its last note.
        const Signal out = host.play(R"(rtinput("ramp.wav") )" + note)[0];
        for (int i = 10; i < 4000; ++i)
            ASSERT_NEAR(out[i], first + step * i, 0.05) << note << " " << i;
    }
}

TEST(Players, RefuseWhatTheyCannotPlay)
{
    Host host;
    host.setInput({impulse(100)});
    // RTRANS3 reports under the name TRANS3, so its messages carry that prefix and usage line.
    // REVMIX refuses a start of 0 because no input lies before it.
    const std::pair<std::string, std::string> cases[] = {
        {"TRANS(0, 0, 1, 1)",
         "[TRANS]:  Usage: TRANS(start, inskip, dur, amp, trans[, inchan, pan])"},
        {"TRANS3(0, 0, 1, 1)",
         "[TRANS3]:  Usage: TRANS3(start, inskip, dur, amp, trans[, inchan, pan])"},
        {"RTRANS3(0, 0, 1, 1)",
         "[TRANS3]:  Usage: TRANS3(start, inskip, dur, amp, trans[, inchan, pan])"},
        {"RTRANS3(0, 0, 1, 1, 0)", "[TRANS3]:  The speed ratio must be greater than 0."},
        {"TRANS(0, 0, 1, 1, 0, 1)", "You asked for channel 1 of a 1-channel file."},
        {"RTRANS3(0, 0, 1, 1, 1, -1)", "[TRANS3]:  You asked for channel -1 of a 1-channel file."},
        {"TRANSBEND(0, 0, 1, 1)", "Wrong number of args."},
        {"TRANSBEND(0, 0, 1, 1, 40)", "Unable to load pitch curve (table 40)!"},
        {"TRANSBEND(0, 0, 1, 1, 300)", "Unable to load pitch curve (table 300)!"},
        {"MOCKBEND(0, 0, 1, 1, -1)", "Unable to load pitch curve!"},
        {"REVMIX(0, 0, 1, 1)", "Input start time must be greater than zero."},
        {"REVMIX(0, 1, 1, 1, 2)", "You asked for channel 2 of a 1-channel file."},
        {"SCRUB(0, 0, 1, 1)", "Wrong number of args."},
        {"SCRUB(0, 0, 1, 1, 1, 0)", "The sinc width must be from 1 to 1024"},
        {"SCRUB(0, 0, 1, 1, 1, 4, 100000)", "The sinc width must be from 1 to 1024"},
        {"SCRUB(0, 0, 1, 1, 1, 4, 20, 1)", "You asked for channel 1 of a 1-channel file."},
    };
    for (const auto& [note, message] : cases)
        EXPECT_THAT(host.refusal(note), HasSubstr(message)) << note;
}

TEST(Players, AllocateNothingInATick)
{
    // The bend curves rise from 0 to 1, so the ratio changes during these notes, and SCRUB runs
    // past the input's beginning after a third of a second. Those paths must not allocate either.
    const std::string score = R"(
        makegen(20, 2, 2, 0, 1)
        TRANS(0, 0, 0.5, 1, 0.07)
        TRANS3(0, 0, 0.5, 1, -0.05)
        RTRANS3(0, 0, 0.5, 1, 2)
        TRANSBEND(0, 0, 0.5, 1, 20)
        MOCKBEND(0, 0, 0.5, 1, 20)
        REVMIX(0, 0.9, 0.5, 1)
        SCRUB(0, 0.5, 0.5, 1, -1.5))";
    EXPECT_EQ(Host::tickAllocations(score, {noise(44100, 10000)}), 0);
}

TEST(Players, RenderATypicalNoteFiftyTimesFasterThanRealTime)
{
    if (!timingsCount())
        GTEST_SKIP() << "timings are measured by hand, with VORNIC_TIMED set";
    const std::string notes[] = {
        "TRANS(0, 0, 2, 1, 0.07)",
        "TRANS3(0, 0, 2, 1, -0.05)",
        "RTRANS3(0, 0, 2, 1, 1.5)",
        "makegen(20, 2, 2, 0, 1) TRANSBEND(0, 0, 2, 1, 20)",
        "makegen(20, 2, 2, 0, 1) MOCKBEND(0, 0, 2, 1, 20)",
        "REVMIX(0, 2.5, 2, 1)",
        "SCRUB(0, 1, 2, 1, -1.5)",
    };
    // The last argument matches the two seconds that each note lasts.
    for (const std::string& note : notes)
        EXPECT_GT(realTimeFactor(note, {noise(3 * 44100, 10000)}, 2), 50) << note;
}

}  // namespace
}  // namespace vornic::test
