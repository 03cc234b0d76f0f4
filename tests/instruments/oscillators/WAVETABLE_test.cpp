/*
 * Plays WAVETABLE notes through Host and compares them with sines, table entries and control-point
 * ramps worked out in advance. Some tests pick a pitch that steps exactly one table entry a frame
 * at 44100 frames a second, so that the expected samples are the entries times the pan's share and
 * can be compared for equality. Others cover numbered tables, the fast_update option, refusals and
 * allocation.
 */
#include "base/messages.h"
#include "support/Host.h"
#include "support/widePaths.h"

#include <gmock/gmock.h>

namespace vornic::test {
namespace {

using testing::HasSubstr;

TEST(WAVETABLE, TakesItsPitchInHertzFrom15AndInPitchClassBelow)
{
    Host host;
    const std::pair<std::string, double> cases[] = {
        {"440", 440}, {"8.09", 440}, {"8.00", 261.626}, {"15", 15}};
    for (const auto& [pitch, hz] : cases) {
        const Sound sound = host.play("WAVETABLE(0, 1, 10000, " + pitch + ")");
        // Without a pan all of the sound is in channel 1, so that channel is measured.
        EXPECT_NEAR(strongestFrequency(sound[1], 5), hz, 0.01) << pitch;
    }
    EXPECT_THAT(host.messages(),
                HasSubstr("WAVETABLE:  No wavetable specified, so using sine wave."));
}

TEST(WAVETABLE, GivesChannelZeroThePansShare)
{
    Host host;
    const Sound sound = host.play("WAVETABLE(0, 0.1, 1000, 441, 0.25)");
    EXPECT_LT(maxDifference(between(sound[0], 0, 0.1), sine(441, 4410, 250)), 0.1);
    EXPECT_LT(maxDifference(between(sound[1], 0, 0.1), sine(441, 4410, 750)), 0.3);
    EXPECT_EQ(peak(host.play("WAVETABLE(0, 0.1, 1000, 441)")[0]), 0);
}

TEST(WAVETABLE, MixesASampleThatIsNotFiniteAsSilenceOnEveryPath)
{
    // A step of one entry a frame over 1, 2, too large for a float, 3; spans of 44 frames end
    // between blocks of eight.
    const double shares[][4] = {{0.25, 0.5, 0, 0.75}, {0.75, 1.5, 0, 2.25}};
    // Four entries at 11025 Hz make one entry a frame, and big is 1e39, past the float maximum of
    // about 3.4e38. A span of 44 is five blocks of eight and four frames over, so the large entry
    // falls both inside blocks and in the remainder.
    onEveryPath([&](const char* path) {
        const Sound sound = Host().play(R"(
            big = 1000000000000 * 1000000000000 * 1000000000000 * 1000
            steps = maketable("literal", "nonorm", 4, 1, 2, big, 3)
            WAVETABLE(0, 0.01, 1, 11025, 0.25, steps))");
        for (int channel = 0; channel < 2; ++channel)
            for (int frame = 0; frame < 441; ++frame)
                ASSERT_EQ(sound[channel][frame], shares[channel][frame % 4])
                    << path << " channel " << channel << " frame " << frame;
    });
}

TEST(WAVETABLE, StepsThroughItsTableAlikeInBuffersOfAnyLengthWhetherPitchAndPanMayMoveOrNot)
{
    // One entry a frame, over buffers shorter and longer than a span can be; a p-field that is a
    // table may move, and a number cannot.
    const auto steadily = [](double value) {
        // Both ends hold the same value, so the field is a table but the expected samples stay
        // those of a plain number.
        return formatted(R"(maketable("line", "nonorm", 100, 0, %g, 1, %g))", value, value);
    };
    const std::pair<std::string, std::string> pitchesAndPans[] = {
        {"14700", "0.25"}, {steadily(14700), "0.25"}, {"14700", steadily(0.25)}};
    // Each length leaves 1 when divided by the three entries, so a table position lost between
    // buffers would show at the next one.
    for (const int frames : {64, 256, 700})
        for (const auto& [pitch, pan] : pitchesAndPans) {
            const Sound sound = Host({.frames = frames}).play(R"(
                steps = maketable("literal", "nonorm", 3, 1, 2, 3)
                WAVETABLE(0, 0.1, 1, )" + pitch + ", " + pan + ", steps)");
            for (int frame = 0; frame < 4410; ++frame) {
                const float step = frame % 3 + 1;
                ASSERT_EQ(sound[0][frame], 0.25f * step) << frames << pitch << pan << frame;
                ASSERT_EQ(sound[1][frame], 0.75f * step) << frames << pitch << pan << frame;
            }
        }
}

TEST(WAVETABLE, StepsItsAmplitudeAtControlPointsWhetherOnlyTheAmpMovesOrThePitchOrPanToo)
{
    // A flat wave plays the amp itself: a ramp of one a frame, held from each control point.
    for (const std::string pitchAndPan : {"440, 0", R"(maketable("line", 10, 0,440, 1,440), 0)",
                                          R"(440, maketable("line", 10, 0,0, 1,0))"}) {
        Host host({.channels = 1});
        const Signal out = host.play(R"(
            flat = maketable("literal", "nonorm", 2, 1, 1)
            WAVETABLE(0, 0.1, maketable("literal", "nonorm", 2, 0, 4410), )" +
                                     pitchAndPan + ", flat)")[0];
        // Integer division gives the last control point: frame 100 must still play 88.
        for (int frame = 0; frame < 4410; ++frame)
            ASSERT_NEAR(out[frame], frame / 44 * 44, 1e-3) << pitchAndPan << " frame " << frame;
    }
}

TEST(WAVETABLE, FallsBackOnNumberedTablesForEnvelopeAndWaveform)
{
    Host host({.channels = 1});
    const Signal out = host.play(R"(
        makegen(1, 24, 1000, 0,1, 1,0)
        makegen(2, 10, 1024, 0, 0, 1)
        WAVETABLE(0, 1, 1000, 200))")[0];
    // The envelope falls from 1 to 0 over the second, so it averages 0.75 and then 0.25 in these
    // stretches. Table 2 holds only the third harmonic, which puts a 200 Hz note at 600 Hz.
    EXPECT_NEAR(amplitudeAt(between(out, 0.2, 0.3), 600), 750, 3);
    EXPECT_NEAR(amplitudeAt(between(out, 0.7, 0.8), 600), 250, 3);
}

TEST(WAVETABLE, UnderFastUpdateFollowsTheAmplitudeTableButNotThePitch)
{
    const std::string note = R"(
        WAVETABLE(0, 1, maketable("literal", "nonorm", 2, 1000, 0),
                  maketable("literal", "nonorm", "nointerp", 3, 8.09, 9.09, 9.09)))";
    Host host({.channels = 1});
    EXPECT_NEAR(amplitudeAt(between(host.play(note)[0], 0.7, 0.8), 880), 250, 3);
    // The option acts on the notes played after it, so the ordinary rendering comes first. With it
    // the pitch stays at the table's first value, 8.09 or 440 Hz, while the amplitude still falls
    // to 250.
    host.parse(R"(set_option("fast_update = true"))");
    EXPECT_NEAR(amplitudeAt(between(host.play(note)[0], 0.7, 0.8), 440), 250, 3);
}

TEST(WAVETABLE, RefusesWhatItCannotPlay)
{
    Host host({.channels = 4});
    EXPECT_THAT(host.refusal("WAVETABLE(0, 1, 1, 440)"),
                HasSubstr("[WAVETABLE]:  Can't handle more than 2 output channels."));
    // Sent to one output, the instrument passes the channel check, so the table length alone
    // decides below.
    host.parse(R"(bus_config("WAVETABLE", "out 0"))");
    EXPECT_EQ(host.parse(R"(WAVETABLE(0, 1, 1, 440, 0, maketable("wave", 32767, 1)))"), 0);
    EXPECT_THAT(host.refusal(R"(WAVETABLE(0, 1, 1, 440, 0, maketable("wave", 32768, 1)))"),
                HasSubstr("wavetable must have fewer than 32768 samples."));
}

TEST(WAVETABLE, AllocatesNothingInATick)
{
    EXPECT_EQ(
        Host::tickAllocations("for (i = 0; i < 50; i += 1) WAVETABLE(i / 100, 0.3, 100, 440)"), 0);
}

}  // namespace
}  // namespace vornic::test
