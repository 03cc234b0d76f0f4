/*
 * Plays the delay, comb, phaser and chorus instruments through a host and compares the sound with
 * values worked out by hand. Most tests send in a single impulse, so that the output lists the
 * echoes with their times and sizes; constant, noise and sine inputs show levels, exact equality
 * and pitch. One test goes below the instruments and checks FeedbackDelay against a line read and
 * written frame by frame. The last tests cover refused arguments, moving delays, allocations, live
 * and routed input, and speed. Notes of PHASER, and of QCHOR without an envelope argument, need a
 * function in slot 2, so their scores make it first.
 */
#include "base/numeric.h"
#include "instruments/delays/lines.h"
#include "support/Host.h"
#include "support/timing.h"
#include "support/widePaths.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

namespace vornic::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// The frames at which a signal exceeds a small threshold.
std::vector<int> echoes(Samples signal, double threshold = 1e-2)
{
    // Echoes below the threshold are left out, so a list can end because the sound has decayed as
    // well as because the note has ended.
    return indicesAbove(signal, threshold);
}

TEST(DELAY, EchoesRepeatAtTheDelayLessOneFrameWithTheRegeneration)
{
    Host host({.channels = 1});
    host.setInput({impulse(1, 1000)});
    // The input and the ring-down last 441 + 882 = 1323 frames, so the echo at 1320 is the last;
    // the next would come at 1760. Each echo is half the one before, from 2000 down.
    const Signal out = host.play("DELAY(0, 0, 0.01, 2, 441 / 44100, 0.5, 0.02, 0)")[0];
    EXPECT_THAT(echoes(out), ElementsAre(0, 440, 880, 1320));
    EXPECT_FLOAT_EQ(out[0], 2000);
    EXPECT_NEAR(out[440], 1000, 1e-2);
    EXPECT_NEAR(out[880], 500, 1e-2);
    EXPECT_NEAR(out[1320], 250, 1e-2);
    // Without a ring-down the echoes end with the input.
    EXPECT_THAT(echoes(host.play("DELAY(0, 0, 0.01, 2, 200 / 44100, 0.5)")[0]),
                ElementsAre(0, 199, 398));
}

TEST(DELAY, SoundsTheSameWhetherItsFieldsAreNumbersOrCurvesThatStayPut)
{
    // Numbers let the note render from one control point in the longest spans; curves are read at
    // every control point. The lags are shorter and longer than a span.
    const auto flat = [](const char* value) {
        // Two equal entries make a table that never changes its value but is still a table, not a
        // number.
        return std::string(R"(maketable("literal", "nonorm", 2, )") + value + ", " + value + ")";
    };
    Host host;
    host.setInput({noise(44100, 1000, 3)});
    // At 44100 frames a second these are 132.3 and 573.3 frames, on either side of the 256 frames
    // of a buffer.
    for (const char* lag : {"0.003", "0.013"}) {
        const std::string numbers =
            std::string("DELAY(0, 0, 0.2, 0.5, ") + lag + ", 0.7, 0.05, 0, 0.3)";
        const std::string curves = "DELAY(0, 0, 0.2, " + flat("0.5") + ", " + flat(lag) + ", " +
                                   flat("0.7") + ", 0.05, 0, " + flat("0.3") + ")";
        const Sound steady = host.play(numbers), moving = host.play(curves);
        ASSERT_EQ(steady.size(), 2u);
        for (size_t channel = 0; channel < 2; ++channel) {
            ASSERT_EQ(steady[channel].size(), moving[channel].size());
            // Comparing the bits is stricter than comparing the floats: 0 and -0 would count as
            // different, and no rounding is forgiven.
            for (size_t i = 0; i < steady[channel].size(); ++i)
                ASSERT_EQ(std::bit_cast<uint32_t>(steady[channel][i]),
                          std::bit_cast<uint32_t>(moving[channel][i]))
                    << lag << " channel " << channel << " at " << i;
        }
        // Without this check two silent notes would pass as equal.
        EXPECT_GT(rms(steady[1]), 10) << "it plays";
    }
}

TEST(FeedbackDelay, GivesWhatGetsampAndPutsampGiveFrameByFrame)
{
    // A block shorter than the lag is worked out in vectors, a longer one in pieces as long as the
    // lag allows, and one whose lag is shorter than eight frames frame by frame. A line as long as
    // the lag, as the instruments make them, writes just behind where it reads; a longer one, far
    // from its wrap. A regeneration of 4 reaches the limit on what enters, and NaN comes in.
    Signal in = noise(3000, 1, 7);
    // A NaN that entered the line unchanged would come back in every later echo, so it is placed
    // where many frames follow it.
    in[1000] = NAN;
    onEveryPath([&](const char* path) {
        for (const bool addInput : {false, true})
            for (const double lag : {5.5, 20.5, 100.5})
                for (const auto& [block, length] : {std::pair{44, 1.0}, {300, 1.0}, {300, 7.0}}) {
                    // The line is made anew for each combination, so no history passes from one to
                    // the next. A length of 1 makes it as long as the lag, and 7 makes it seven
                    // times as long.
                    auto line = makeLine(kRate, length * lag / kRate, length * lag / kRate);
                    ASSERT_TRUE(line);
                    // Both delays are built from the line before either has run, so they start
                    // alike.
                    FeedbackDelay delay(*line);
                    Odelayi reference(*line);
                    Signal out = in;
                    for (size_t start = 0; start < in.size(); start += block) {
                        const auto span = std::span(out).subspan(
                            start, std::min<size_t>(block, in.size() - start));
                        // The span is both input and output here. addEchoes() leaves the scaled
                        // input plus the echo in it, while run() leaves the echo alone.
                        if (addInput)
                            delay.addEchoes(span, span, 0.5f, lag, 4);
                        else
                            delay.run(span, lag, 4);
                    }
                    for (size_t i = 0; i < in.size(); ++i) {
                        // The read has to come before the write of the same frame, as the order
                        // sets how many frames late the echo is.
                        const float echo = reference.getsamp(lag) * 4;
                        const float sum = echo + (addInput ? in[i] * 0.5f : in[i]);
                        reference.putsamp(std::isnan(sum) ? -1e12f
                                                          : std::clamp(sum, -1e12f, 1e12f));
                        // The limit applies to what enters the line, not to what is heard. With
                        // addInput, the NaN at frame 1000 is heard as NaN while -1e12 goes into
                        // the line.
                        const float expected = addInput ? sum : echo;
                        ASSERT_EQ(std::bit_cast<uint32_t>(out[i]),
                                  std::bit_cast<uint32_t>(expected))
                            << path << " " << addInput << " lag " << lag << " block " << block
                            << " at " << i;
                    }
                    // The projection picks the element of largest magnitude, which may be
                    // negative, so the magnitude is taken once more. A value of 1e12 in the line
                    // is heard as 4e12, well above the bound.
                    EXPECT_GT(
                        std::abs(std::ranges::max(out, {}, [](float x) { return std::abs(x); })),
                        1e11)
                        << "the limit is reached at lag " << lag;
                }
    });
}

TEST(Echoes, ReachTheirChannelsAtTheirTimes)
{
    // The frames at which each channel is expected to sound, with the values there. A list of
    // values may be shorter than its list of frames, and then only the first ones are compared.
    struct Case {
        std::string note;
        std::vector<int> left, right;
        std::vector<float> leftValues, rightValues;
    };
    // DEL1 scales its right channel by the last argument alone: 1000 × 0.5 = 500, without the
    // amplitude of 2. PANECHO crosses after 99 frames and returns 49 later, at 148, where the
    // regeneration first halves it; its ring-down ends the note at about frame 330, before the
    // crossing at 395.
    const Case cases[] = {
        // No pan: everything on channel 1.
        {"DELAY(0, 0, 0.01, 1, 100 / 44100, 0.5, 0.01)",
         {},
         {0, 99, 198, 297},
         {},
         {1000, 500, 250, 125}},
        {"DELAY(0, 0, 0.01, 1, 100 / 44100, 0.5, 0.01, 0, 0.25)",
         {0, 99},
         {0, 99, 198},
         {250, 125},
         {750, 375, 187.5}},
        {"DEL1(0, 0, 0.01, 2, 100 / 44100, 0.5)", {0}, {99}, {2000}, {500}},
        // A delay of 1.6 samples reads x[n - 1] and the oldest sample of the line, of 1.6 + 0.5 = 2
        // samples: 0.6 x[n - 1] + 0.4 x[n - 2].
        {"DEL1(0, 0, 0.01, 1, 1.6 / 44100, 1)", {0}, {1, 2}, {1000}, {600, 400}},
        // Across to the right after p4, back to the left after p5 more, with the regeneration.
        {"PANECHO(0, 0, 0.005, 1, 100 / 44100, 50 / 44100, 0.5, 0.0025)",
         {0, 148, 296},
         {99, 247},
         {1000, 500, 250},
         {1000, 500}},
        {"PANECHO(0, 0, 0.005, 1, 100 / 44100, 50 / 44100, 0, 0.0025)", {0}, {99}, {1000}, {1000}},
    };
    Host host;
    host.setInput({impulse(1, 1000)});
    for (const Case& c : cases) {
        const Sound sound = host.play(c.note);
        // The threshold of 100 ends the lists early. In the first note 125 at frame 297 is still
        // listed, but the next echo, 62.5, is not.
        EXPECT_EQ(echoes(sound[0], 100), c.left) << c.note;
        EXPECT_EQ(echoes(sound[1], 100), c.right) << c.note;
        for (size_t i = 0; i < c.leftValues.size() && i < c.left.size(); ++i)
            EXPECT_NEAR(sound[0][c.left[i]], c.leftValues[i], 0.05) << c.note;
        for (size_t i = 0; i < c.rightValues.size() && i < c.right.size(); ++i)
            EXPECT_NEAR(sound[1][c.right[i]], c.rightValues[i], 0.05) << c.note;
    }
}

TEST(QDELAY, MixesTheRegeneratedLineWithTheDryInput)
{
    Host host({.channels = 1});
    host.setInput({impulse(1, 1000)});
    // Regeneration 0 leaves (1 - mix) × input; DC blocking off with p12 = 0.
    EXPECT_THAT(host.play("QDELAY(0, 0, 0.01, 1, 0.001, 0, 0, 0, 0.25, 0, 0.5, 0, 0)")[0],
                testing::Contains(testing::FloatNear(750, 1e-3)).Times(1));
    // All wet: the echoes are the regenerated line, d = line × regeneration.
    const Signal wet =
        host.play("QDELAY(0, 0, 0.01, 2, 100 / 44100, 0.5, 0, 0, 1, 0, 0.5, 0, 0)")[0];
    // The input passes through the line before it is heard, so nothing sounds at frame 0. The
    // first echo is 1000 × 2 × 0.5 = 1000, and the one due at 495 lies past the 441 frames of the
    // note.
    EXPECT_THAT(echoes(wet), ElementsAre(99, 198, 297, 396));
    EXPECT_NEAR(wet[99], 1000, 1e-2);
    EXPECT_NEAR(wet[198], 500, 1e-2);
    // The lowpass of cutoff 1000 Hz: y = g x + a y', with a = 2 - c - sqrt((2 - c)^2 - 1).
    const Signal response =
        host.play("QDELAY(0, 0, 0.1, 1, 0.001, 0, 0, 1000, 0, 0, 0.5, 0, 0)")[0];
    // Here c is 0.98987 and a is 0.8674. With g = 1 - a, the gain is 1 for a constant input and
    // 0.707 at 1000 Hz, the cutoff.
    const double c = std::cos(kTwoPi * 1000 / kRate), a = 2 - c - std::sqrt((2 - c) * (2 - c) - 1);
    for (const double hz : {100, 1000, 10000}) {
        const double w = kTwoPi * hz / kRate;
        // The gain is (1 - a) over the magnitude of 1 - a e^(-jw), whose real and imaginary parts
        // are the arguments of hypot. The tolerance below is relative, as the gain at 10000 Hz is
        // far smaller than at 100 Hz.
        const double expected = (1 - a) / std::hypot(1 - a * std::cos(w), a * std::sin(w));
        EXPECT_NEAR(gainAt(response, hz) / 1000, expected, 0.01 * expected) << hz;
    }
}

TEST(QDELAY, BlocksDCUnlessThirteenFieldsTurnItOff)
{
    Host host({.channels = 1});
    host.setInput({Signal(44100, 1000)});
    // The notes differ only in the number of fields: twelve leave the blocking on, and a
    // thirteenth of 0 turns it off.
    const std::pair<std::string, double> cases[] = {
        {"QDELAY(0, 0, 0.2, 1, 0.001, 0, 0, 0, 0, 0, 0.5, 0)", 0},
        {"QDELAY(0, 0, 0.2, 1, 0.001, 0, 0, 0, 0, 0, 0.5, 0, 0)", 1000}};
    // Frame 8000 is near the end of the note's 8820, which gives the blocker time to bring the
    // constant input down to 0.
    for (const auto& [note, level] : cases)
        EXPECT_NEAR(host.play(note)[0][8000], level, 0.1) << note;
}

TEST(COMBIT, RingsAtItsFrequencyForItsReverbTime)
{
    Host host({.channels = 1});
    host.setInput({impulse(1, 1000)});
    const Signal out = host.play("COMBIT(0, 0, 0.01, 1, 441, 0.5, 0, 0, 1)")[0];
    // The input is a single impulse, so the frequency and the decay measured here are the comb's
    // own.
    EXPECT_NEAR(strongestFrequency(out, 300, 600), 441, 1);
    EXPECT_NEAR(decayTime(out), 0.5, 0.02);
    // A later frequency retunes it; one that is not above 0 leaves it at the last.
    const Signal moved = host.play(R"(
        COMBIT(0, 0, 0.01, 1, maketable("literal", "nonorm", "nointerp", 3, 441, 220.5, 220.5), 2, 0, 0, 1))")
                             [0];
    // Measured only from 0.6 s on, to leave out the start, where the comb still rings at 441 Hz.
    EXPECT_NEAR(strongestFrequency(between(moved, 0.6, 1), 150, 300), 220.5, 1);
    const Signal held = host.play(R"(
        COMBIT(0, 0, 0.01, 1, maketable("literal", "nonorm", "nointerp", 3, 441, -5, -5), 2, 0, 0, 1))")
                            [0];
    // The table falls to -5 after its first entry, yet the comb still rings at the 441 Hz it had
    // before.
    EXPECT_NEAR(strongestFrequency(between(held, 0.6, 1), 300, 600), 441, 1);
    EXPECT_TRUE(allFinite(held));
    // A p-field that moves without being a table may go below the first frequency as well.
    const Signal lowered = host.play(R"(
        COMBIT(0, 0, 0.01, 1, maketable("literal", "nonorm", "nointerp", 3, 441, 220.5, 220.5) * 1, 2, 0, 0, 1))")
                               [0];
    // 220.5 Hz needs a loop of about 200 samples, twice that of the first frequency. The "* 1"
    // makes the argument an expression, so the instrument does not get the table itself.
    EXPECT_NEAR(strongestFrequency(between(lowered, 0.6, 1), 150, 300), 220.5, 1);
}

TEST(MULTICOMB, ChoosesFrequenciesFromTheMidpointUpAndSpreadsThem)
{
    // The chosen frequencies are random and appear only in the advice, so the print level is
    // raised to have them among the messages.
    Host host({.printLevel = 5});
    host.setInput({impulse(1, 1000)});
    host.play("MULTICOMB(0, 0, 0.01, 1, 400, 800, 0.5)");
    const std::string messages = host.messages();
    std::vector<double> frequencies;
    const std::string advice = "comb number ";
    for (size_t at = messages.find(advice); at != std::string::npos;
         at = messages.find(advice, at + 1)) {
        int comb = 0;
        double hz = 0;
        // Only a match of both the number and the frequency counts, so the size check below also
        // fails if the wording of the advice changes.
        if (std::sscanf(messages.c_str() + at, "comb number %d: %lf Hz", &comb, &hz) == 2)
            frequencies.push_back(hz);
    }
    ASSERT_EQ(frequencies.size(), 4u);
    for (double hz : frequencies) {
        // The midpoint of 400 and 800 is 600, and the choice reaches up from there by the width of
        // the range, 400, so it stays below 1000.
        EXPECT_GE(hz, 600);
        EXPECT_LT(hz, 1000);
    }
    // With p4 = p5 all four ring at that frequency, on a loop one sample longer than 100.
    const Sound sound = host.play("MULTICOMB(0, 0, 0.01, 1, 441, 441, 0.5)");
    // A loop of 101 samples rings at 436.6 Hz, which a tolerance of 1 Hz tells from 441.
    EXPECT_NEAR(strongestFrequency(sound[0], 300, 600), 44100 / 101.0, 1);
    // The combs are alike when p4 equals p5, so the two channels should be equally loud.
    EXPECT_NEAR(rms(sound[0]), rms(sound[1]), 1e-3 * rms(sound[1]));
    EXPECT_NEAR(decayTime(sound[0]), 0.5, 0.02);
}

TEST(PHASER, WithoutStagesPassesTheScaledInputAndMakesNotchesWithThem)
{
    Host host({.channels = 1});
    host.setInput({impulse(1, 1000)});
    // PHASER refuses to play without a function in slot 2, even when it has no stages.
    host.parse("makegen(2, 10, 1024, 1)");
    // Two of these mixes lie outside 0 to 1. None of them may change the sound when there is no
    // stage to mix in.
    for (const std::string mix : {"0.3", "1.5", "-0.2"}) {
        const Signal out = host.play("PHASER(0, 0, 0.01, 2, 0, 1, 1, " + mix + ")")[0];
        EXPECT_THAT(echoes(out), ElementsAre(0)) << mix;
        EXPECT_FLOAT_EQ(out[0], 2000) << mix;
    }
    // A still sweep at 0 delay: one stage of loop 0.01 s, mixed half and half with the dry.
    host.parse("makegen(2, 7, 1024, 0, 1024, 0)");
    const Signal out = host.play("PHASER(0, 0, 0.3, 1, 1, 0, 0.5)")[0];
    EXPECT_TRUE(allFinite(out));
    // With its line still empty, a stage answers its first sample with minus the feedback times
    // the input. The feedback is 0.001^0.02 = 0.871, so the result is 1000 × (0.5 - 0.4355) =
    // 64.5.
    EXPECT_NEAR(out[0], 1000 * (0.5 + 0.5 * -std::pow(0.001, 0.01 / 0.5)), 1);
}

TEST(PHASER, ReadsAStageBetweenItsNewestAndOldestSampleForADelayBelowZero)
{
    // A still sweep at -0.5 gives every stage the delay -0.25: the line returns its input times
    // -0.25 (its oldest samples are still 0), around a feedback of 0.001^(0.01 / 0.2) = 0.70795.
    // So for p the line's last output, v = x + 0.70795 p enters and p - 0.70795 v leaves.
    Host host({.channels = 1});
    host.setInput({impulse(1, 16000)});
    host.parse("makegen(2, 2, 2, -0.5, -0.5)");
    const Signal out = host.play("PHASER(0, 0, 0.01, 1, 1, 5, 0.2, 1)")[0];
    // At first p is 0, so 16000 enters and -0.70795 × 16000 = -11327 leaves. Then p = -0.25 ×
    // 16000 = -4000, so v = -2831.8 and -4000 + 0.70795 × 2831.8 = -1995 leaves. The next p is
    // 708, which gives 353 in the same way.
    const float expected[] = {-11327.13f, -1995.25f, 353.13f, -62.50f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(out[i], expected[i], 0.01) << i;
    // Below -1 the delay is held at -1: the line returns minus its input.
    host.parse("makegen(2, 2, 2, -5, -5)");
    // A sweep of -5 would give each stage a delay of -2.5, by the same halving as above.
    const Signal held = host.play("PHASER(0, 0, 0.01, 1, 1, 5, 0.2, 1)")[0];
    const double g = std::pow(0.001, 0.01 / 0.2);
    EXPECT_NEAR(held[0], -g * 16000, 0.01);
    // Now p = -16000 and v = -g × 16000, so p - g v = -16000 + g² × 16000, about -7981.
    EXPECT_NEAR(held[1], -16000 + g * g * 16000, 0.01);
}

TEST(QCHOR, RepeatsItsGrainOneSilentFrameApart)
{
    Host host({.channels = 1});
    host.setInput({Signal(44100, 1000)});
    // An envelope that stays at 1 leaves the input's level unchanged, so a zero in the output
    // marks the edge of a grain.
    host.parse("makegen(2, 7, 100, 1, 99, 1)");
    const Signal out = host.play("QCHOR(0, 0, 0.1, 0.001, 1, 0, 1, 1, 1, 0, 0, 0.5)")[0];
    // A grain of 44 samples, the first 0 because the input arrives one sample late.
    std::vector<int> silent;
    for (int i = 0; i < 441; ++i)
        if (out[i] == 0)
            silent.push_back(i);
        else
            ASSERT_NEAR(out[i], 1000, 1e-2) << i;
    // Stops the test before the subtraction of 3 below could wrap round on an unsigned size.
    ASSERT_GE(silent.size(), 3u);
    // Only the last two gaps are compared, because zeros at the start of the note need not be the
    // first frame of a grain.
    for (size_t i = silent.size() - 3; i + 1 < silent.size(); ++i)
        EXPECT_EQ(silent[i + 1] - silent[i], 44);
    // Waits beyond any note's reach: the voice plays its grain once, and then waits.
    const Signal once = host.play(
        "QCHOR(0, 0, 0.1, 0.001, 1, 0, 1, 1, 1, 1000000000, 1000000000000000000000000000000, 0.5)")
                            [0];
    EXPECT_NEAR(peak(once), 1000, 1e-2);
    // The grain has 44 samples, so from frame 100 on the voice should be silent to the end of the
    // note.
    EXPECT_EQ(peak(between(once, 100 / kRate, 0.1)), 0);
}

TEST(QCHOR, AveragesTheInputChannelsWithoutAChannelOrWithMinusOne)
{
    Host host({.channels = 1});
    host.setInput({Signal(44100, 1000), Signal(44100, 0)});
    host.parse("makegen(2, 7, 100, 1, 99, 1)");
    // The channels hold 1000 and 0, so the level tells which were read: 500 is the average of
    // both, 1000 is channel 0 alone and 0 is channel 1 alone.
    const std::pair<std::string, double> cases[] = {
        {"", 500}, {", -1", 500}, {", 0", 1000}, {", 1", 0}};
    for (const auto& [channel, level] : cases) {
        const Signal out =
            host.play("QCHOR(0, 0, 0.1, 0.001, 1, 0, 1, 1, 1, 0, 0, 0.5" + channel + ")")[0];
        EXPECT_NEAR(peak(out), level, 1e-2) << channel;
    }
}

TEST(QCHOR, TransposesItsGrain)
{
    Host host({.channels = 1});
    host.setInput({sine(441, 44100, 1000)});
    host.parse("makegen(2, 7, 100, 1, 99, 1)");
    // The transposition counts octaves before the point, so 1.00 doubles the 441 Hz and -1.00
    // halves them.
    const std::pair<std::string, double> cases[] = {{"0", 441}, {"1.00", 882}, {"-1.00", 220.5}};
    for (const auto& [transposition, hz] : cases) {
        const Signal out =
            host.play("QCHOR(0, 0, 0.5, 0.2, 1, " + transposition + ", 1, 1, 1, 0, 0, 0.5)")[0];
        // The grain lasts 0.2 s. Measuring from 0.01 to 0.19 s stays inside a single grain, so no
        // silent frame between grains disturbs the result.
        EXPECT_NEAR(strongestFrequency(between(out, 0.01, 0.19), 100, 2000), hz, 1)
            << transposition;
    }
}

TEST(Delays, RefuseWhatTheyCannotPlay)
{
    Host host;
    host.setInput({impulse(1)});
    // These cases run while slot 2 is still empty, which the PHASER and QCHOR messages about a
    // missing function depend on. The input is one channel wide, so channel 1 is already out of
    // range.
    const std::pair<std::string, std::string> cases[] = {
        {"DELAY(0, 0, 1, 1, 0, 0.5)", "Invalid delay time (0)"},
        {"DELAY(-1, 0, 1, 1, 0, 0.5)", "rtsetoutput: start time must be >= 0.0"},
        {"DELAY(0, 0, 1, 1, 1000000000, 0.5)", "Can't allocate delay line memory."},
        {R"(DELAY(0, 0, 1, 1, maketable("literal", "nonorm", 2, 0.1, 1000000), 0.5))",
         "Can't allocate delay line memory."},
        {"DELAY(0, 0, 1, 1, 0.1, 0.5, 0, 1)", "You asked for channel 1 of a 1-channel file."},
        {"DELAY(0, 0, 1, 1, 0.1, 0.5, 0, -1)", "You asked for channel -1 of a 1-channel file."},
        {"DEL1(0, 0, 1, 1, -1, 1)", "Illegal delay time (-1)."},
        {"DEL1(0, 0, 1, 1, 0.000001, 1)", "Can't allocate delay line memory."},
        {"PANECHO(0, 0, 1, 1, 0.1, 0, 0.5)", "Illegal delay times"},
        {"COMBIT(0, 0, 1, 1, 0, 1)", "Invalid frequency value!"},
        {"COMBIT(0, 0, 1, 1, 440, 0)", "The reverb time must be greater than 0."},
        {"MULTICOMB(0, 0, 1, 1, -400, -400, 1)", "Comb frequency must be greater than 0"},
        {"PHASER(0, 0, 1, 1, 4, 1, 1)", "You haven't allocated function 2 yet!"},
        {"QDELAY(0, 0, 1, 1, 0.1, 1.5, 0, 0, 0.5)",
         "Regeneration multiplier must be between -1 and 1."},
        {"QDELAY(0, 0, 1, 1, 0.1, 0.5, 0, -1, 0.5)",
         "Cutoff freq. should be positive (or zero to disable filter)."},
        {"QDELAY(0, 0, 1, 1, 0.1, 0.5, 0, 0, 2)", "Wet/dry mix must be between 0 and 1 inclusive."},
        {"QDELAY(0, 0, 1, 1, -0.1, 0.5, 0, 0, 0.5)", "Illegal delay time (-0.1 seconds)"},
        {"QCHOR(0, 0, 1, 0.1, 1, 0, 1, 0, 1, 0, 0)", "Not enough pfields."},
        {"QCHOR(0, 0, 1, 0.1, 1, 0, 0, 0, 1, 0, 0, 0.5)", "Must have at least one voice."},
        {"QCHOR(0, 0, 1, 0.1, 1, 0, 1000000000, 0, 1, 0, 0, 0.5)", "Must have at least one voice."},
        {"QCHOR(0, 0, 1, 0.1, 1, 0, 1, 2, 1, 0, 0, 0.5)", "Grain amplitude range confused."},
        {"QCHOR(0, 0, 1, 0.1, 1, 0, 1, 0, 1, 0, -1, 0.5)", "Grain wait range confused."},
        {"QCHOR(0, 0, 1, 0.1, 1, 0, 1, 0, 1, 0, 0, 2)", "Seed must be between 0 and 1 inclusive."},
        {"QCHOR(0, 0, 1, 0.1, 1, 0, 1, 0, 1, 0, 0, 0.5, 1)",
         "You asked for channel 1 of a 1-channel input."},
        {"QCHOR(0, 0, 1, 0.1, 1, 0, 1, 0, 1, 0, 0, 0.5)",
         "Either use the grain envelope pfield (p14) or make an old-style gen function in slot 2."},
        {R"(QCHOR(0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0.5, 0, 1, maketable("literal", "nonorm", 2, 1, 1)))",
         "The grain must last at least one frame"},
    };
    for (const auto& [note, message] : cases)
        EXPECT_THAT(host.refusal(note), HasSubstr(message)) << note;
    // This must come after the first loop. With the function in place PHASER gets past its check
    // for it, and its other refusals can be reached.
    host.parse("makegen(2, 10, 1024, 1)");
    const std::pair<std::string, std::string> more[] = {
        {"PHASER(0, 0, 1, 1, 1000000, 1, 1)", "The number of stages must be from 0 to 100."},
        {"PHASER(0, 0, 1, 1, 4, 1, 0)", "The reverb time must be greater than 0."},
        {"PHASER(0, 0, 1, 1, 4, 1, 1, 0.5, 1)", "You asked for channel 1 of a 1-channel input."},
    };
    for (const auto& [note, message] : more)
        EXPECT_THAT(host.refusal(note), HasSubstr(message)) << note;
    // These instruments write exactly two channels, so a host with four is refused. The arguments
    // are otherwise playable, so the channel count is the reason.
    Host four({.channels = 4});
    four.setInput({impulse(1)});
    for (const std::string note : {"DEL1(0, 0, 1, 1, 0.1, 1)", "PANECHO(0, 0, 1, 1, 0.1, 0.1, 0)",
                                   "MULTICOMB(0, 0, 1, 1, 400, 800, 1)"})
        EXPECT_THAT(four.refusal(note), HasSubstr("Output must be stereo.")) << note;
}

TEST(Delays, HoldMovingDelaysInsideTheirLinesAndAllocateNothingInATick)
{
    // Delays from a table that goes negative, to NaN and up to half a second.
    const std::string lag = R"(maketable("literal", "nonorm", 5, 0.01, -1, 0.5, 0.001, 0.3))";
    // The function made for PHASER climbs from 0 to 20, far beyond the range of an ordinary sweep.
    // COMBIT's table passes through -1 and through 20 Hz, which is lower than its first frequency.
    const std::string score = "lag = " + lag + R"(
        DELAY(0, 0, 0.5, 1, lag, 0.9, 0.1)
        DEL1(0, 0, 0.5, 1, lag, 1)
        PANECHO(0, 0, 0.5, 1, lag, lag, 0.5, 0.1)
        QDELAY(0, 0, 0.5, 1, lag, 0.5, 0.1, 1000, 0.5, 0, 0.5)
        COMBIT(0, 0, 0.5, 1, maketable("literal", "nonorm", 4, 441, -1, 20, 441), 0.5)
        MULTICOMB(0, 0, 0.5, 1, 400, 800, 0.5)
        makegen(2, 7, 1024, 0, 1024, 20)
        PHASER(0, 0, 0.5, 1, 8, 1, 0.5)
        QCHOR(0, 0, 0.5, 0.05, 1, 0.07, 8, 0.5, 1, 0, 0.01, 0.3, 0, 1, maketable("literal", "nonorm", 3, 0, 1, 0)))";
    // One run counts the allocations, and a second, on a host of its own, gives the samples to
    // look at.
    EXPECT_EQ(Host::tickAllocations(score, {noise(44100, 10000)}), 0);
    Host host;
    host.setInput({noise(44100, 10000)});
    for (const Signal& channel : host.play(score))
        EXPECT_TRUE(allFinite(channel));
}

TEST(Delays, ReadTheLiveInput)
{
    Host host({.channels = 1, .record = true});
    Sound live = {Signal(44100)};
    // The impulse is the first frame of the live input, so the frame at which it is heard is the
    // latency itself.
    live[0][0] = 1000;
    host.setLiveInput(live);
    host.parse(R"(rtinput("AUDIO") DELAY(0, 0, 0.01, 1, 100 / 44100, 0.5, 0.01))");
    // Live input is heard one buffer late.
    EXPECT_THAT(echoes(host.render()[0]), ElementsAre(256, 355, 454, 553, 652, 751, 850));
}

TEST(Delays, ReadFromAnAuxBusAndFromAChain)
{
    // A sine from WAVETABLE through y[n] = x[n] + 0.5 y[n - 99].
    const std::string cases[] = {
        R"(bus_config("WAVETABLE", "aux 0 out")
           bus_config("DELAY", "aux 0 in", "out 0")
           WAVETABLE(0, 0.02, 1000, 441, 0, maketable("wave", 1000, 1))
           DELAY(0, 0, 0.02, 1, 100 / 44100, 0.5))",
        R"(bus_config("WAVETABLE", "chain 0 out")
           bus_config("DELAY", "chain 0 in", "chain 0 out")
           tone = makeinstrument("WAVETABLE", 0, 0.02, 1000, 441, 0, maketable("wave", 1000, 1))
           echo = makeinstrument("DELAY", 0, 0, 0.02, 1, 100 / 44100, 0.5)
           CHAIN(0, 0.02, 2, tone, echo))"};
    for (const std::string& score : cases) {
        // A fresh host for each score keeps the bus settings of the first from reaching the
        // second.
        Host host({.channels = 1});
        const Signal out = host.play(score)[0];
        const Signal in = sine(441, 882, 1000);
        // Taking half of the output 99 frames earlier away from the output leaves the input.
        // Before frame 99 there is no echo to take away. The tolerance is 0.5 on an amplitude of
        // 1000.
        for (int n = 0; n < 882; ++n)
            ASSERT_NEAR(out[n] - (n >= 99 ? 0.5 * out[n - 99] : 0), in[n], 0.5) << n << score;
    }
}

TEST(Delays, RenderATypicalNoteFiftyTimesFasterThanRealTime)
{
    // The result depends on the machine and its load, so the test is skipped unless timing is
    // asked for.
    if (!timingsCount())
        GTEST_SKIP() << "timings are measured by hand, with VORNIC_TIMED set";
    // Each note lasts 2 s and takes the usual kind of arguments. PHASER's function is made in the
    // same string, and QCHOR brings its own envelope, so no entry relies on another.
    const std::string notes[] = {
        "DELAY(0, 0, 2, 1, 0.3, 0.5, 0, 0, 0.5)",
        "DEL1(0, 0, 2, 1, 0.3, 0.5)",
        "PANECHO(0, 0, 2, 1, 0.3, 0.2, 0.5)",
        "QDELAY(0, 0, 2, 1, 0.3, 0.5, 0, 2000, 0.5)",
        "COMBIT(0, 0, 2, 1, 220, 1)",
        "MULTICOMB(0, 0, 2, 1, 200, 400, 1)",
        "makegen(2, 10, 1024, 1) PHASER(0, 0, 2, 1, 8, 0.5, 0.5)",
        R"(QCHOR(0, 0, 2, 0.1, 1, 0.07, 8, 0.5, 1, 0, 0.05, 0.3, 0, 1,
                 maketable("literal", "nonorm", 3, 0, 1, 0)))",
    };
    // A factor of 50 means that the 2 s of sound are rendered in less than 40 ms. The 3 s of noise
    // outlast the note, so the input does not run out.
    for (const std::string& note : notes)
        EXPECT_GT(realTimeFactor(note, {noise(3 * 44100, 10000)}, 2), 50) << note;
}

}  // namespace
}  // namespace vornic::test
