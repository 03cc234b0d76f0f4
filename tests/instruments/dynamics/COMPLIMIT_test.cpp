#include "base/messages.h"
#include "support/Host.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vornic::test {
namespace {

using testing::HasSubstr;

/// A sine whose peak lies `db` below full scale.
Signal toneAt(double db, int frames)
{
    return sine(1000, frames, 32768 * std::pow(10, db / 20));
}

double peakDb(Samples signal)
{
    return decibels(peak(signal) / 32768);
}

TEST(COMPLIMIT, DelaysItsInputByTheLookAhead)
{
    // The same when the note begins inside a buffer.
    for (const int start : {0, 100}) {
        Host host({.channels = 1});
        host.setInput({impulse(22050, 1000)});
        const Signal out = host.play("COMPLIMIT(" + std::to_string(start) +
                                     " / 44100, 0, 0.5, 0, 0, 0.001, 0.01, 0, 1, 0.01, 0)")[0];
        EXPECT_THAT(indicesAbove(out), testing::ElementsAre(start + 441)) << start;
        EXPECT_FLOAT_EQ(out[start + 441], 1000);
    }
    Host host({.channels = 1});
    host.setInput({impulse(22050, 1000)});
    const Signal now = host.play("COMPLIMIT(0, 0, 0.5, 0, 0, 0.001, 0.01, 0, 1, 0, 0)")[0];
    EXPECT_THAT(indicesAbove(now), testing::ElementsAre(0));
}

TEST(COMPLIMIT, BringsLoudWindowsDownByItsRatio)
{
    struct Case {
        double ratio, threshold, level, expected;  // dB below full scale, but the ratio
    };
    const Case cases[] = {
        {200, -20, -14, -20},  // a limiter
        {2, -20, -8, -14},     // half of the 12 dB above the threshold
        {1, -20, -8, -8},     {4, -30, -10, -25}, {2, -20, -25, -25},  // below the threshold
    };
    for (const Case& c : cases) {
        Host host({.channels = 1});
        host.setInput({toneAt(c.level, 44100)});
        const Signal out = host.play(formatted(
            "COMPLIMIT(0, 0, 1, 0, 0, 0.01, 0.1, %g, %g, 0.01, 0)", c.threshold, c.ratio))[0];
        EXPECT_NEAR(peakDb(between(out, 0.3, 0.9)), c.expected, 0.05)
            << c.ratio << " " << c.threshold << " " << c.level;
    }
}

TEST(COMPLIMIT, RampsTheGainInAndOutAndAppliesItsGains)
{
    Host host({.channels = 1});
    Signal input = toneAt(-8, 88200);
    for (size_t i = 44100; i < input.size(); ++i)
        input[i] *= 0.1f;  // 20 dB down, below the threshold
    host.setInput({input});
    const Signal out = host.play("COMPLIMIT(0, 0, 2, 0, 6, 0.01, 0.05, -20, 2, 0.01, 0)")[0];
    // With the look-ahead equal to the attack, the reduction is complete when the loud part
    // begins; the output gain adds 6 dB.
    EXPECT_NEAR(peakDb(between(out, 0.01, 0.02)), -14 + 6, 0.1);
    EXPECT_NEAR(peakDb(between(out, 0.5, 1)), -14 + 6, 0.05);
    // After the hold, the release restores the quiet part's level within 50 ms.
    EXPECT_NEAR(peakDb(between(out, 1.2, 2)), -28 + 6, 0.05);

    // Bypassed, the delayed input comes out, without either gain.
    const Signal bypassed =
        host.play("COMPLIMIT(0, 0, 2, 6, 6, 0.01, 0.05, -20, 2, 0.01, 0, 0, 1)")[0];
    for (int frame : {441, 5000, 50000})
        EXPECT_FLOAT_EQ(bypassed[frame], input[frame - 441]) << frame;
}

TEST(COMPLIMIT, KeepsItsGainInHandWhenTheAttackShortensDuringARamp)
{
    // Ever louder windows keep a long attack ramp going. When ratio and attack both fall once the
    // gain has gone below the new target, that target waits for a ramp of no length or less; it
    // must still be reached.
    Host host({.channels = 1});
    Signal input = sine(1000, 44100, 16384);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] *= static_cast<float>(1 + 1e-3 * i / 44100);
    host.setInput({input});
    const Signal out = host.play(
        "COMPLIMIT(0, 0, 1, 0, 0, maketable(\"line\", \"nonorm\", 1000, 0, 0.5, 2, 0.5, 2.01, "
        "0.0001, 10, 0.0001), 0.05, -40, maketable(\"line\", \"nonorm\", 1000, 0, 10, 2, 10, "
        "2.01, 1.5, 10, 1.5), 0, 128)")[0];
    EXPECT_TRUE(allFinite(out));
    // 34 dB above the threshold, a ratio of 1.5 takes off a third of that.
    EXPECT_NEAR(decibels(peak(between(out, 0.8, 0.99)) / 32768), -6 - 34 / 3.0, 0.1);
}

TEST(COMPLIMIT, ChecksItsSettings)
{
    Host host({.channels = 1, .frames = 512});
    host.setInput({Signal(1000, 1), Signal(1000, 1)});
    const std::string start = "COMPLIMIT(0, 0, 0.1, 0, 0, 0.01, 0.1, ";
    const std::pair<std::string, std::string> refusals[] = {
        {"COMPLIMIT(0, 0, 1, 0, 0, 0.01, 0.1, -10, 2, 0.01)",
         "Usage: COMPLIMIT(start, inskip, dur, ingain, outgain, atktime, reltime, threshold, "
         "ratio, lookahead, [windowsize, detection_type, bypass, inchan, pan])"},
        {start + "-95, 2, 0.01, 0)", "Threshold must be between -90.31 and 0."},
        {start + "1, 2, 0.01, 0)", "Threshold must be between -90.31 and 0."},
        {start + "-10, 0.5, 0.01, 0)", "Compression ratio must be 1 or greater."},
        {start + "-10, 2, 0.01, 100)",
         "Vornic buffer size must be a multiple of the COMPLIMIT window size."},
        {start + "-10, 2, 0.01, -128)", "Window size must be zero or greater."},
        {start + "-10, 2, -0.01, 0)", "Look-ahead time (p9) must be between 0 and"},
        {start + "-10, 2, 100000, 0)", "Look-ahead time (p9) must be between 0 and"},
        {start + "-10, 2, 0.01, 0, 0, 0, 2)", "You asked for channel 2 of a 2-channel input."},
        {start + "-10, 2, 0.01, 0, 0, 0, -1)", "You asked for channel -1 of a 2-channel input."},
    };
    for (const auto& [score, message] : refusals)
        EXPECT_THAT(host.refusal(score), HasSubstr("[COMPLIMIT]:  " + message)) << score;

    EXPECT_EQ(host.parse(start + "-10, 2, 0.01, 0)"), 0);
    EXPECT_THAT(host.messages(), HasSubstr("Setting window size to 128 frames."));
    EXPECT_EQ(host.parse(start + "-10, 2, 0.01, 1024)"), 0);
    EXPECT_THAT(host.messages(),
                HasSubstr("Window size must be <= the Vornic buffer size (currently 512 frames)."
                          "  Correcting..."));
    // A bad detector type is reported, but the note plays with the peak detector.
    EXPECT_EQ(host.parse(start + "-10, 2, 0.01, 0, 7)"), 0);
    EXPECT_THAT(host.messages(), HasSubstr("Invalid detector type 7"));

    // One that turns bad during the note is reported once, as at init.
    host.setInput({Signal(4410, 1)});
    host.play(start +
              R"(-10, 2, 0.01, 0, maketable("literal", "nonorm", "nointerp", 3, 0, 5, 5)))");
    const std::string messages = host.messages();
    const std::string report = "FATAL ERROR [COMPLIMIT]:  Invalid detector type 5";
    EXPECT_THAT(messages, HasSubstr(report));
    EXPECT_EQ(messages.find(report), messages.rfind(report));
}

}  // namespace
}  // namespace vornic::test
