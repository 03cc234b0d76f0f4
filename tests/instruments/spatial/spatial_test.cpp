/*
 * Plays one short note at a time through STEREO, HOLO, FIR, PAN, SPLITTER and LOCALIZE and checks
 * chosen output frames against gains, taps and delays worked out by hand. Constant inputs expose a
 * gain directly, while a one-frame impulse exposes a filter's coefficients or an ear's delay. The
 * closing tests go across the instruments: what they refuse, that they allocate nothing while
 * running and stay finite, and how fast they render. A host keeps its tables from one note to the
 * next, so the order of cases sharing a host can matter.
 */
#include "base/numeric.h"
#include "support/Host.h"
#include "support/timing.h"

#include <gmock/gmock.h>

namespace vornic::test {
namespace {

using testing::HasSubstr;

TEST(STEREO, SendsEachInputChannelToItsPlace)
{
    Host host;
    // Each channel has its own decimal place, so the sum shows which ones were mixed in.
    host.setInput({Signal(1000, 1000), Signal(1000, 100), Signal(1000, 10), Signal(1000, 1)});
    const Sound sound = host.play("STEREO(0, 0, 0.01, 2, 1, 0, 0.5, -1)");
    // A pan is the left side's share: 1000 * 1 + 10 * 0.5 = 1005 on the left and 100 * 1 + 10 *
    // 0.5 = 105 on the right, both doubled by the amplitude. The fourth channel, with a pan of -1,
    // adds nothing.
    EXPECT_NEAR(sound[0][100], 2 * 1005, 1e-2);
    EXPECT_NEAR(sound[1][100], 2 * 105, 1e-2);
    // Beyond 1 is 1, said once; a channel without a pan is left out.
    const Sound louder = host.play("STEREO(0, 0, 0.01, 1, 1.5, 2)");
    // Both pans are held at 1, which sends 1000 + 100 to the left and nothing to the right. The
    // input's last two channels have no pan.
    EXPECT_NEAR(louder[0][100], 1100, 1e-2);
    EXPECT_NEAR(louder[1][100], 0, 1e-2);
    const std::string messages = host.messages();
    const std::string warning = "One or more pan values were greater than 1.";
    // Two pans were too large, yet the first and the last place of the warning must be the same;
    // the next check rules out that it is missing altogether.
    EXPECT_EQ(messages.find(warning), messages.rfind(warning));
    EXPECT_NE(messages.find(warning), std::string::npos);
}

TEST(HOLO, FiltersEachSideAndItsCrosstalk)
{
    Host host;
    host.setInput({impulse(1, 1000), Signal(1)});
    // With a single frame as input, output frame k is coefficient k times 1000 and the amplitude
    // of 2. The right input is silent, so the right output holds the crosstalk alone.
    const std::pair<int, double> same[] = {{0, 0.00027003},   {1, -0.00030861}, {2, 0.00069436},
                                           {15, 0.71608222},  {16, 1},          {17, -0.39586467},
                                           {153, -0.00046291}};
    const std::pair<int, double> opposite[] = {
        {0, 3.858e-05},    {1, -0.00011573},  {2, -0.00027003}, {19, 0.30498013},
        {20, -0.61057746}, {21, -0.29514331}, {153, 4.56e-06}};
    // A crosstalk gain of 0 stands for full crosstalk, not for none, so its expected factor is 1.
    for (const auto& [gain, crosstalk] : {std::pair{"0", 1.0}, {"0.01", 0.01}}) {
        const Sound sound = host.play(std::string("HOLO(0, 0, 0.01, 2, ") + gain + ")");
        for (const auto& [tap, value] : same)
            EXPECT_NEAR(sound[0][tap], 2000 * value, 1e-3) << tap;
        for (const auto& [tap, value] : opposite)
            EXPECT_NEAR(sound[1][tap], 2000 * value * crosstalk, 1e-3) << tap;
        // The last coefficient is number 153, so the response must be over from frame 154 on.
        EXPECT_EQ(peak(between(sound[0], 154 / kRate, 0.01)), 0);
    }
    // The long tail of the same side is negative, that of the crosstalk positive.
    const Sound sound = host.play("HOLO(0, 0, 0.01, 1)");
    EXPECT_LT(sound[0][60], 0);
    EXPECT_GT(sound[1][60], 0);
}

TEST(FIR, HasTheResponseOfItsCoefficients)
{
    Host host({.channels = 1});
    host.setInput({impulse(1, 1000)});
    const Signal out = host.play("FIR(0, 0, 0.1, 1, 3, 0, 0.25, 0.5, 0.25)")[0];
    for (const double hz : {100.0, 5000.0, 11025.0, 20000.0}) {
        const double w = kTwoPi * hz / kRate;
        // For the symmetric coefficients 0.25, 0.5, 0.25 the gain is 0.5 + 2 * 0.25 * cos(w),
        // which does not go below zero and needs no absolute value. At 11025 Hz, a quarter of the
        // rate, it is 0.5.
        EXPECT_NEAR(gainAt(out, hz) / 1000, 0.5 + 0.5 * std::cos(w), 1e-4) << hz;
    }
    host.setInput({noise(4410, 1000)});
    const Signal in = noise(4410, 1000);
    // A single coefficient of 1 passes the input without delay, leaving the amplitude of 2. The
    // comparison needs both noise calls to yield the same samples.
    const Signal passed = host.play("FIR(0, 0, 0.1, 2, 1, 0, 1)")[0];
    for (int i = 0; i < 4410; ++i)
        ASSERT_NEAR(passed[i], 2 * in[i], 0.1) << i;
    // A count of zero coefficients is accepted and gives silence.
    EXPECT_EQ(peak(host.play("FIR(0, 0, 0.1, 2, 0)")[0]), 0);
}

TEST(PAN, HasAConstantPowerAndALinearLaw)
{
    Host host;
    host.setInput({Signal(4410, 1000)});
    // The sixth argument picks the law, 0 for constant power and 1 for linear. At 0.25 constant
    // power gives sqrt(0.25) = 0.5 on the left, and a pan of 1.5 is held at 1. The table of 0.36
    // serves a note without a pan argument, giving 0.6 and 0.8; the case after it shows that an
    // argument wins over that table.
    const std::tuple<std::string, double, double> cases[] = {
        {"PAN(0, 0, 0.01, 1, 0, 0, 0.5)", std::sqrt(0.5), std::sqrt(0.5)},
        {"PAN(0, 0, 0.01, 1, 0, 1, 0.5)", 0.5, 0.5},
        {"PAN(0, 0, 0.01, 1, 0, 0, 0.25)", 0.5, std::sqrt(0.75)},
        {"PAN(0, 0, 0.01, 1, 0, 1, 1.5)", 1, 0},
        {"makegen(2, 18, 10, 0.36, 0.36) PAN(0, 0, 0.01, 1, 0, 0)", 0.6, 0.8},
        {"PAN(0, 0, 0.01, 1, 0, 0, 1)", 1, 0},
    };
    for (const auto& [note, left, right] : cases) {
        const Sound sound = host.play(note);
        EXPECT_NEAR(sound[0][100], 1000 * left, 1e-2) << note;
        EXPECT_NEAR(sound[1][100], 1000 * right, 1e-2) << note;
    }
}

TEST(PAN, ChangesItsLawOnlyWithThePosition)
{
    Host host;
    host.setInput({Signal(44100, 1000)});
    const Sound sound = host.play(
        R"(PAN(0, 0, 0.1, 1, 0, maketable("literal", "nonorm", "nointerp", 3, 0, 1, 1), 0.25))");
    // By frame 4000 of 4410 the table has moved the law from 0 to 1, but the pan has stayed at
    // 0.25. The levels are still those of constant power, 500 and 866; the linear law would give
    // 250 and 750.
    EXPECT_NEAR(sound[0][4000], 500, 1e-2);
    EXPECT_NEAR(sound[1][4000], 1000 * std::sqrt(0.75), 1e-2);
}

TEST(SPLITTER, CopiesOneChannelToEveryOutputWithItsGain)
{
    Host host({.channels = 4});
    host.setInput({Signal(4410, 10), Signal(4410, 1000)});
    // The fifth argument chooses input channel 1, the one at 1000, and a gain follows for each
    // output. A negative gain inverts the signal.
    const Sound sound = host.play("SPLITTER(0, 0, 0.01, 2, 1, 0.5, 0, 1, -0.25)");
    const double gains[] = {0.5, 0, 1, -0.25};
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(sound[c][100], 2000 * gains[c], 1e-2) << c;
    // The amplitude scales the input, and then each gain scales that, in single precision.
    host.setInput({Signal(4410, 999), Signal(4410, 999)});
    // The check is for exact equality, so the order of the products matters: multiplying the two
    // factors together first could round to a different last bit.
    const float x = 999 * 0.1f;
    EXPECT_EQ(host.play("SPLITTER(0, 0, 0.01, 0.1, 1, 0.3, 1, 1, 1)")[0][100], 0.3f * x);
    EXPECT_THAT(host.refusal("SPLITTER(0, 0, 0.01, 2, 1, 0.5, 0, 1)"),
                HasSubstr("You supplied amp multipliers for 3 output channels, but the instrument "
                          "is configured for 4 channels."));
}

TEST(LOCALIZE, DelaysAndSoftensTheFarEar)
{
    Host host;
    host.setInput({impulse(1, 1000)});
    // Straight along y: no delay, equal levels.
    const Sound ahead = host.play("LOCALIZE(0, 0, 0.01, 1, 0, 10, 0, 0, 0, 0, 1, 1, 0)");
    EXPECT_NEAR(ahead[0][0], 1000, 1e-3);
    EXPECT_NEAR(ahead[1][0], 1000, 1e-3);
    // Level in y, to the right: channel 0 lags by 1 ms less two frames, at 0.4.
    const Sound right = host.play("LOCALIZE(0, 0, 0.01, 1, 10, 0, 0, 0, 0, 0, 1, 1, 0)");
    EXPECT_NEAR(right[1][0], 1000, 1e-3);
    EXPECT_EQ(right[0][0], 0);
    // The lag is 42.1 frames. The impulse falls between two frames and is split in proportion,
    // about 360 in frame 42 and 40 in frame 43, so their sum gives the level and the share of
    // frame 43 gives the fraction.
    const double lag = 44.1 - 2;
    EXPECT_EQ(peakIndex(right[0]), static_cast<int>(lag));
    EXPECT_NEAR(right[0][42] + right[0][43], 400, 1e-2);
    EXPECT_NEAR(right[0][43] / 400, lag - std::floor(lag), 1e-3);
    // To the left, channel 1 is the far ear.
    const Sound left = host.play("LOCALIZE(0, 0, 0.01, 1, -10, 0, 0, 0, 0, 0, 1, 1, 0)");
    EXPECT_NEAR(left[0][0], 1000, 1e-3);
    EXPECT_EQ(peakIndex(left[1]), 42);
}

TEST(LOCALIZE, LowersDistantSourcesAndDullsThoseBehind)
{
    Host host;
    // A constant input passes a low-pass filter unchanged once it has settled, so frame 2000 shows
    // the level alone, even for the source behind.
    host.setInput({Signal(44100, 1000)});
    // The linear law gives 1 - 5 / 10 = 0.5. Inverse distance would give 1 / 40 = 0.025 at 40, and
    // the least gain raises it to 0.1. For the source behind, the expected gain is 0.703.
    const std::pair<std::string, double> cases[] = {
        // Linear: half way to silence, and beyond it the least gain.
        {"LOCALIZE(0, 0, 0.1, 1, 0, 5, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0.1, 10)", 0.5},
        {"LOCALIZE(0, 0, 0.1, 1, 0, 20, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0.1, 10)", 0.1},
        // Inverse: 1 / (distance × scale).
        {"LOCALIZE(0, 0, 0.1, 1, 0, 4, 0, 0, 0, 0, 1, 1, 0, 0, 2, 0.1)", 0.25},
        {"LOCALIZE(0, 0, 0.1, 1, 0, 40, 0, 0, 0, 0, 1, 1, 0, 0, 2, 0.1)", 0.1},
        // Straight behind, as far as a control point's angle goes: the head shadow takes up to 0.3
        // off and filters at about 500 Hz.
        {"LOCALIZE(0, 0, 0.1, 1, 0, -4, 0, 0, 0, 0, 1, 1, 0, 1)",
         1 - 0.3 * std::asin(0.9999) / (kPi / 2)},
    };
    for (const auto& [note, gain] : cases) {
        const Sound sound = host.play(note);
        EXPECT_NEAR(sound[0][2000], 1000 * gain, 0.5) << note;
        EXPECT_NEAR(sound[1][2000], 1000 * gain, 0.5) << note;
    }
}

TEST(Spatial, RefuseWhatTheyCannotPlay)
{
    Host host;
    host.setInput({impulse(10)});
    // The first PAN case depends on slot 2 being empty, so no case on this host may make a table
    // there.
    const std::pair<std::string, std::string> cases[] = {
        {"STEREO(0, 0, 1, 1)", "You need at least one channel assignment."},
        {"HOLO(0, 0, 1, 1)", "Input must be stereo."},
        {"FIR(0, 0, 1, 1, 102, 0)", "The number of coefficients must be from 0 to 101."},
        {"FIR(0, 0, 1, 1, -1, 0)", "The number of coefficients must be from 0 to 101."},
        {"PAN(0, 0, 1, 1, 0, 0)",
         "Either use the pan pfield (p6) or make an old-style gen function in slot 2."},
        {"PAN(0, 0, 1, 1, 1, 0, 0.5)", "You asked for channel 1 of a 1-channel file."},
        {"SPLITTER(0, 0, 1, 1, -1, 1, 1)", "You asked for channel -1 of a 1-channel input."},
        {"LOCALIZE(0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 1, 1)",
         "You asked for channel 1 of a 1-channel file."},
    };
    for (const auto& [note, message] : cases)
        EXPECT_THAT(host.refusal(note), HasSubstr(message)) << note;
    Host mono({.channels = 1});
    // Two input channels satisfy HOLO's demand for stereo input, leaving the single output channel
    // as the reason for its refusal.
    mono.setInput({impulse(10), impulse(10)});
    for (const std::string note :
         {"STEREO(0, 0, 1, 1, 0)", "HOLO(0, 0, 1, 1)", "PAN(0, 0, 1, 1, 0, 0, 0.5)",
          "LOCALIZE(0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 1, 1, 0)"})
        EXPECT_THAT(mono.refusal(note), HasSubstr("Output must be stereo.")) << note;
}

TEST(Spatial, AllocateNothingInATickAndStayFinite)
{
    // The first LOCALIZE note carries the source from one side to the other while a second
    // argument moves too. In the last one source and listener share a point, where distance is
    // zero and direction undefined, a likely place for a NaN.
    const std::string score = R"(
        moving = maketable("line", "nonorm", 100, 0,-10, 1,10)
        STEREO(0, 0, 0.5, 1, 0.3)
        FIR(0, 0, 0.5, 1, 4, 0, 0.1, 0.2, 0.3, 0.4)
        PAN(0, 0, 0.5, 1, 0, 0, maketable("line", 100, 0,0, 1,1))
        SPLITTER(0, 0, 0.5, 1, 0, 1, 0.5)
        LOCALIZE(0, 0, 0.5, 1, moving, 1, 0, 0, 0, 0, 1, maketable("line", "nonorm", 9, 0,1, 1,20),
                 0, 1, 2, 0.1)
        LOCALIZE(0, 0, 0.5, 1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1))";
    EXPECT_EQ(Host::tickAllocations(score, {noise(44100, 10000)}), 0);
    // The count above says nothing about the samples, so the score is rendered again to look at
    // them.
    Host host;
    host.setInput({noise(44100, 10000)});
    for (const Signal& channel : host.play(score))
        EXPECT_TRUE(allFinite(channel));
    Host stereo;
    stereo.setInput({noise(44100, 10000), noise(44100, 10000, 2)});
    // HOLO refuses a mono input, so it cannot join the score above and is run by itself on two
    // channels.
    EXPECT_EQ(
        Host::tickAllocations("HOLO(0, 0, 0.5, 1)", {noise(44100, 10000), noise(44100, 10000, 2)}),
        0);
}

TEST(Spatial, RenderATypicalNoteFiftyTimesFasterThanRealTime)
{
    if (!timingsCount())
        GTEST_SKIP() << "timings are measured by hand, with VORNIC_TIMED set";
    const std::string notes[] = {
        "STEREO(0, 0, 2, 1, 0.3)",
        "FIR(0, 0, 2, 1, 31, 0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1, 0.9, 0.8, 0.7, "
        "0.6, "
        "0.5, 0.4, 0.3, 0.2, 0.1, 0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1, 0.5)",
        "PAN(0, 0, 2, 1, 0, 0, 0.3)",
        "SPLITTER(0, 0, 2, 1, 0, 1, 0.5)",
        "LOCALIZE(0, 0, 2, 1, 3, 1, 0, 0, 0, 0, 1, 1, 0, 1, 2, 0.1)",
    };
    // Each note lasts 2 seconds and the input 3, so the input does not run out while the note is
    // timed.
    for (const std::string& note : notes)
        EXPECT_GT(realTimeFactor(note, {noise(3 * 44100, 10000)}, 2), 50) << note;
    EXPECT_GT(realTimeFactor("HOLO(0, 0, 2, 1)",
                             {noise(3 * 44100, 10000), noise(3 * 44100, 10000, 2)}, 2),
              50);
}

}  // namespace
}  // namespace vornic::test
