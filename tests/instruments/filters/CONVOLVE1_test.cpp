/*
 * Plays short CONVOLVE1 notes through a test host and compares the rendered samples with values
 * worked out from the taps of each impulse response. The rendered notes come from one helper that
 * fixes the response at 441 frames, so expected positions are counted from that frame. An impulse
 * as input exposes the taps directly, and noise shows that the dry and wet paths line up. Scores
 * that must fail are matched by the text of their message.
 */
#include "support/Host.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vornic::test {
namespace {

using testing::HasSubstr;

constexpr int kImpulseFrames = 441;  // 0.01 s

// `impulse` is the score text of a table. `rest` continues the argument list from p7 (gain, window
// table, wet share, input channel, pan), so it must open with a comma.
std::string note(const std::string& impulse, const std::string& rest)
{
    return "CONVOLVE1(0, 0, 0.5, 1, " + impulse + ", 0, 0.01" + rest + ")";
}

TEST(CONVOLVE1, ConvolvesLateByOneImpulseAndNormalisesTheLargestGain)
{
    Host host({.channels = 1});
    host.setInput({impulse(22050, 1000)});
    // The spectrum of a unit impulse is flat; its DC and Nyquist values, taken as one pair,
    // set the largest magnitude at √2.
    const Signal unit = host.play(note(R"(maketable("literal", "nonorm", 1, 1))", ", 1, 0, 1"))[0];
    EXPECT_THAT(indicesAbove(unit, 1e-3), testing::ElementsAre(kImpulseFrames));
    // The single tap of 1 is divided by √2, so 1000 comes out as about 707.1.
    EXPECT_NEAR(unit[kImpulseFrames], 1000 / std::sqrt(2), 1e-3);
    EXPECT_THAT(host.messages(),
                HasSubstr("Using 441 impulse response frames.  FFT length is 1024."));

    // Taps of 0.5 at 1 and -0.25 at 3 have their largest gain, 0.75, at a quarter of the rate.
    const Signal taps =
        host.play(note(R"(maketable("literal", "nonorm", 4, 0, 0.5, 0, -0.25))", ", 1.5, 0, 1"))[0];
    EXPECT_THAT(indicesAbove(taps, 1e-3),
                testing::ElementsAre(kImpulseFrames + 1, kImpulseFrames + 3));
    // A gain of 1.5 over a largest gain of 0.75 doubles both taps: 500 becomes 1000 here, and -250
    // becomes -500 two frames later.
    EXPECT_NEAR(taps[kImpulseFrames + 1], 1000 * 0.5 * 1.5 / 0.75, 1e-2);
    EXPECT_NEAR(taps[kImpulseFrames + 3], 1000 * -0.25 * 1.5 / 0.75, 1e-2);
}

TEST(CONVOLVE1, MixesTheDelayedDryInputAndPans)
{
    Host host;
    const Signal input = noise(22050, 1000);
    host.setInput({input});
    const std::string impulse = R"(maketable("literal", "nonorm", 2, 0, 1))";
    // With a wet share of 0 the input passes unfiltered but still 441 frames late, which keeps it
    // aligned with the wet signal when the two are mixed.
    const Sound dry = host.play(note(impulse, ", 1, 0, 0"));
    // Without p11, everything goes to channel 1.
    EXPECT_EQ(peak(dry[0]), 0);
    for (int frame : {kImpulseFrames, 10000, 22000})
        EXPECT_FLOAT_EQ(dry[1][frame], input[frame - kImpulseFrames]) << frame;

    const Sound half = host.play(note(impulse, ", 1, 0, 0.5, 0, 0.25"));
    // The first frame is one past the delay, because the wet term reads one input frame further
    // back and would otherwise index -1.
    for (int frame : {kImpulseFrames + 1, 10000, 22000}) {
        // The response is a one-frame delay with a flat spectrum, so the wet half lags by one more
        // frame and is divided by √2.
        const float mixed = 0.5f * input[frame - kImpulseFrames] +
                            0.5f * input[frame - kImpulseFrames - 1] / std::sqrt(2.0f);
        EXPECT_NEAR(half[0][frame], 0.25f * mixed, 0.01) << frame;
        EXPECT_NEAR(half[1][frame], 0.75f * mixed, 0.01) << frame;
    }
}

TEST(CONVOLVE1, RefusesWhatItCannotConvolve)
{
    Host host;
    host.setInput({Signal(1000, 1)});
    const std::string table = R"(maketable("literal", "nonorm", 4, 1, 0, 0, 0))";
    // Each score breaks one limit. For the frame limit, 6 s at 44100 frames a second is 264600
    // frames, more than 262144.
    const std::pair<std::string, std::string> refusals[] = {
        {"CONVOLVE1(0, 0, 1, 1, " + table + ", 0, 0, 1)",
         "Impulse duration must be greater than zero."},
        {"CONVOLVE1(0, 0, 1, 1, " + table + ", 0, 0.01, 1, 0, 1.5)",
         "Wet percent must be between 0 and 1."},
        {"CONVOLVE1(0, 0, 1, 1, 3, 0, 0.01, 1)", "Must store impulse response in a table."},
        {"CONVOLVE1(0, 0, 1, 1, " + table + ", 1, 0.01, 1)",
         "Impulse start time exceeds impulse duration."},
        {"CONVOLVE1(0, 0, 1, 1, " + table + ", -1, 0.01, 1)",
         "Impulse start time must not be negative."},
        {"CONVOLVE1(0, 0, 1, 1, " + table + ", 0, 6, 1)",
         "Impulse duration must be from 1 to 262144 frames."},
        {"CONVOLVE1(0, 0, 1, 1, " + table + ", 0, 0.01, 1, 0, 1, 1)",
         "You asked for channel 1 of a 1-channel input."},
        {"CONVOLVE1(0, 0, 1, 1, " + table + R"(, 0, 0.01, 1, maketable("wave", 32768, 1)))",
         "Window table size must be less than 32768."},
    };
    for (const auto& [score, message] : refusals)
        EXPECT_THAT(host.refusal(score), HasSubstr("[CONVOLVE1]:  " + message)) << score;

    Host live({.interactive = true});
    live.setInput({Signal(1000, 1)});
    // An all-zero response has no largest gain to normalise by. On this interactive host the error
    // is looked for among the messages.
    live.parse(R"(CONVOLVE1(0, 0, 1, 1, maketable("literal", "nonorm", 2, 0, 0), 0, 0.01, 1))");
    EXPECT_THAT(live.messages(), HasSubstr("[CONVOLVE1]:  Impulse response is all zeros."));
}

TEST(CONVOLVE1, WindowsTheImpulseAndEachBlock)
{
    // A window that falls from 1 to 0 over the impulse halves a tap at frame 220.5; the input's
    // impulse at the start of its block keeps all of it.
    Host host({.channels = 1});
    host.setInput({impulse(22050, 1000)});
    Signal taps(221);
    taps[0] = taps[220] = 1;
    std::string table = "maketable(\"literal\", \"nonorm\", 221";
    for (const float tap : taps)
        table += tap ? ", 1" : ", 0";
    const Signal out =
        host.play(note(table + ")", R"(, 1, maketable("line", "nonorm", 1000, 0, 1, 1, 0), 1)"))[0];
    const double window = 1 - 220.0 / kImpulseFrames;
    // The taps are an even number of frames apart, so they add at Nyquist just as at DC. With the
    // window at 0.501 each sum is 1.501 and the pair's magnitude is 2.123, which gives outputs of
    // about 471 and 236.
    const double largest = (1 + window) * std::sqrt(2);  // the DC and Nyquist pair
    EXPECT_NEAR(out[kImpulseFrames], 1000 / largest, 0.05);
    EXPECT_NEAR(out[kImpulseFrames + 220], 1000 * window / largest, 0.05);
}

}  // namespace
}  // namespace vornic::test
