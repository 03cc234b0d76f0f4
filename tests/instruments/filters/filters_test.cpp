/*
 * Tests BUTTER, FILTSWEEP, EQ and DCBLOCK, mostly by playing mono notes on an impulse, a sine or
 * noise and measuring gains, amplitudes or the strongest frequency. Arguments that a note leaves
 * out may be read from numbered tables, which makegen stores in the host. Those tests therefore
 * depend on order: a refusal for a missing argument has to be checked while its slot is still
 * empty. Expected gains follow from the number of sections, as sections in series multiply.
 */
#include "base/numeric.h"
#include "support/Host.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vornic::test {
namespace {

using testing::HasSubstr;

constexpr int kFrames = 8192;
constexpr double kHeight = 1000;

/// What a mono note makes of an impulse of height kHeight, scaled back to a height of 1. `call` is
/// the note's name and opening bracket; the note runs from time 0 on the whole impulse.
Signal responseTo(const std::string& call, const std::string& rest, const std::string& setup = "")
{
    // A fresh host for each call keeps tables and input from one response out of the next.
    Host host({.channels = 1});
    host.setInput({impulse(kFrames, kHeight)});
    Signal out = host.play(setup + call + "0, 0, " + std::to_string(kFrames / kRate) + rest)[0];
    for (float& x : out)
        x /= kHeight;
    return out;
}

TEST(BUTTER, HasTheResponseOfItsTypeSteepnessAndGains)
{
    // `rest` starts at the amplitude, p3, and closes the bracket of the note.
    struct Case {
        std::string rest;
        double hz, gain;
    };
    const double half = std::sqrt(0.5);
    // One section passes √0.5 at its cutoff, so four pass 0.25 and two pass 0.5. The edges of a
    // bandpass lie evenly by ratio around the centre, not by difference: for a centre and a width
    // of 1000 Hz they are 618 and 1618 Hz, whose product is 1000 squared. The share of -5 is held
    // to the full 1000 Hz, which gives the same upper edge.
    const Case cases[] = {
        {R"(, 1, "lowpass", 4, 0, 0, 0, 0, 1000))", 1000, 0.25},
        {R"(, 1, "lowpass", 4, 0, 0, 0, 0, 1000))", 100, 1},
        {R"(, 0.5, 1, 1, 0, 0, 0, 0, 1000, 0, 0.1, 3))", 100, 1.5},
        {R"(, 1, "highp", 2, 0, 0, 0, 0, 2000))", 2000, 0.5},
        {R"(, 1, 2, 2, 0, 0, 0, 0, 2000))", 20000, 1},
        // A negative bandwidth is a share of the centre frequency, and at most all of it.
        {R"(, 1, "bandp", 1, 0, 0, 0, 0, 1000, -0.1))", 1000, 1},
        {R"(, 1, "bandp", 1, 0, 0, 0, 0, 1000, -0.1))", 1050, half},
        {R"(, 1, "bandp", 1, 0, 0, 0, 0, 1000, -0.1))", 951, half},
        {R"(, 1, "bandpass", 1, 0, 0, 0, 0, 1000, -5))", 1618, half},
        {R"(, 1, 3, 1, 0, 0, 0, 0, 1000, 1000))", 1618, half},
        {R"(, 1, "bandreject", 2, 0, 0, 0, 0, 3000, 300))", 3000, 0},
        {R"(, 1, 4, 2, 0, 0, 0, 0, 3000, 300))", 300, 1},
        // Bypassed, the output gain still applies.
        {R"(, 1, "lowpass", 4, 0, 0, 0, 1, 1000, 0, 0.1, 2))", 10000, 2},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(gainAt(responseTo("BUTTER(", c.rest), c.hz), c.gain, 0.02)
            << c.rest << " at " << c.hz;
}

TEST(BUTTER, RereadsANumericTypeAndStopsReadingInputAfterItsDuration)
{
    Host host({.channels = 1});
    host.setInput({Signal(44100, 1000)});
    // The type's table spans the whole note, ring-down included: 1 to 0.55 s, then 2.
    const std::string type = R"(maketable("literal", "nonorm", "nointerp", 3, 1, 2, 2))";
    // The last argument adds 0.1 s of ring-down to the note of 1 s. The type table therefore
    // covers 1.1 s, and its step falls at 0.55 s. The measuring ranges stay clear of the step and
    // of the settling after it.
    const Signal out = host.play("BUTTER(0, 0, 1, 1, " + type + ", 2, 0, 0, 0, 0, 500, 0, 0.1)")[0];
    EXPECT_NEAR(rms(between(out, 0.1, 0.5)), 1000, 1);  // the lowpass passes DC
    EXPECT_LT(rms(between(out, 0.7, 0.9)), 1);          // the highpass does not
    // The input of 1000 goes on, but the note no longer reads it.
    host.parse("BUTTER(0, 0, 0.1, 1, 1, 2, 0, 0, 0, 0, 500, 0, 0.4)");
    // The note reads 0.1 s of input and then rings for 0.4 s. If it kept reading, the constant
    // 1000 would still be there after 0.2 s.
    const Signal tail = host.render()[0];
    EXPECT_NEAR(rms(between(tail, 0.05, 0.09)), 1000, 1);
    EXPECT_LT(peak(between(tail, 0.2, 0.5)), 1);
}

TEST(BUTTER, BalancesItsOutputToTheLoudnessOfItsInput)
{
    Host host({.channels = 1});
    // At the cutoff, four sections leave a quarter of the sine, 2500 of 10000. Argument p6
    // switches the balancer on, and the tolerance of 300 allows for its tracking.
    host.setInput({sine(1000, 44100, 10000)});
    // Four sections take 1000 Hz down by 12 dB, and the balancer makes up for it.
    const Signal out = host.play(R"(BUTTER(0, 0, 1, 1, "lowpass", 4, 1, 0, 0, 0, 1000))")[0];
    EXPECT_NEAR(amplitudeAt(between(out, 0.5, 0.9), 1000), 10000, 300);
}

TEST(BUTTER, FallsBackOnNumberedTablesAndRefusesWhatItCannotPlay)
{
    Host host({.channels = 1});
    host.setInput({Signal(4410, 1000)});
    // The cases for a missing frequency and bandwidth need slots 2 and 3 to be empty, so this list
    // has to run before the makegen calls below. The steepness limits are tried just outside both
    // ends, at 0 and 31.
    const std::pair<std::string, std::string> refusals[] = {
        {"BUTTER(0, 0, 1, 1, 1, 31)", "Steepness (p5) must be an integer between 1 and 30."},
        {"BUTTER(0, 0, 1, 1, 1, 0)", "Steepness (p5) must be an integer between 1 and 30."},
        {"BUTTER(0, 0, 1, 1)", "Not enough arguments - p4 must specify a filter type"},
        {R"(BUTTER(0, 0, 1, 1, "band", 1, 0, 0, 0, 0, 100))", "Type must be \"lowpass\""},
        {"BUTTER(0, 0, 1, 1, 5, 1, 0, 0, 0, 0, 100)", "Type must be \"lowpass\""},
        // A number is not taken for the address of a string.
        {"BUTTER(0, 0, 1, 1, -4000000000000000, 1, 0, 0, 0, 0, 100)", "Type must be \"lowpass\""},
        {"BUTTER(0, 0, 1, 1, 4000000000000000, 1, 0, 0, 0, 0, 100)", "Type must be \"lowpass\""},
        {"BUTTER(0, 0, 1, 1, 1, 1, 0, 1)", "You asked for channel 1 of a 1-channel file."},
        {"BUTTER(0, 0, 1, 1, 1, 1, 0, -1)", "You asked for channel -1 of a 1-channel file."},
        {"BUTTER(0, 0, 1, 1, 1, 1, 0, 0, 0, 0)", "Either use the filter frequency pfield (p10)"},
        {"BUTTER(0, 0, 1, 1, 3, 1, 0, 0, 0, 0, 100)",
         "Either use the filter bandwidth pfield (p11)"},
    };
    for (const auto& [score, message] : refusals)
        EXPECT_THAT(host.refusal(score), HasSubstr("[BUTTER]:  " + message)) << score;
    // A lowpass needs no bandwidth, so leaving out p11 is fine here, though the bandpass above is
    // refused for it.
    EXPECT_EQ(host.play("BUTTER(0, 0, 0.1, 1, 1, 1, 0, 0, 0, 0, 100)").size(), 1);

    // The cutoff from slot 2 sweeps over the input's duration; slot 1 scales the amplitude.
    host.parse("makegen(1, 18, 1000, 0, 0.5, 1, 0.5)");
    // The cutoff rises by 4800 Hz in 1 s, so at 0.375 s it is 200 + 4800 * 0.375 = 2000 Hz, the
    // frequency of the sine.
    host.parse("makegen(2, 18, 1000, 0, 200, 1, 5000)");
    host.setInput({sine(2000, 44100, 1000)});
    const Signal out = host.play("BUTTER(0, 0, 1, 1, 1, 2, 0, 0, 0, 0)")[0];
    // Two sections are 6 dB down at the cutoff, which passes 2000 Hz at 0.375 s.
    EXPECT_NEAR(amplitudeAt(between(out, 0.365, 0.385), 2000), 500 * 0.5, 15);
    EXPECT_LT(amplitudeAt(between(out, 0.05, 0.1), 2000), 500 * 0.01);
    // Around 0.95 s the cutoff is 4760 Hz. Each section then passes about 0.985 of 2000 Hz, and
    // two of them pass 0.97, so 500 becomes 485.
    EXPECT_NEAR(amplitudeAt(between(out, 0.9, 1), 2000), 485, 10);  // 1.5% down, twice
}

TEST(FILTSWEEP, ResonatesAtACentreThatMayFollowNumberedTables)
{
    Host host({.channels = 1});
    host.setInput({noise(44100, 10000)});
    const Signal fixed = host.play("FILTSWEEP(0, 0, 1, 1, 0, 3, 1, 0, 0, 0, 2000, 100)")[0];
    EXPECT_NEAR(strongestFrequency(between(fixed, 0.2, 0.9)), 2000, 20);

    // Slot 2 supplies the centre and slot 3 the bandwidth, where -0.02 means 2% of the centre. The
    // ranges measured below are centred on 0.1 s and 0.9 s, where the centre has reached 500 + 350
    // = 850 Hz and 500 + 3150 = 3650 Hz.
    host.parse("makegen(2, 18, 1000, 0, 500, 1, 4000)");
    host.parse("makegen(3, 18, 1000, 0, -0.02, 1, -0.02)");
    const Signal swept = host.play("FILTSWEEP(0, 0, 1, 1, 0, 3, 1, 0)")[0];
    EXPECT_NEAR(strongestFrequency(between(swept, 0.05, 0.15), 200, 10000), 850, 100);
    EXPECT_NEAR(strongestFrequency(between(swept, 0.85, 0.95), 200, 10000), 3650, 150);

    // Steepness stops at 5 here, where BUTTER allows 30.
    const std::pair<std::string, std::string> refusals[] = {
        {"FILTSWEEP(0, 0, 1, 1, 0, 6, 1, 0, 0, 0, 100, 10)",
         "Steepness (p5) must be an integer between 1 and 5."},
        {"FILTSWEEP(0, 0, 1, 1, 0, 1, 1, 3, 0, 0, 100, 10)", "You asked for channel 3"},
    };
    for (const auto& [score, message] : refusals)
        EXPECT_THAT(host.refusal(score), HasSubstr("[FILTSWEEP]:  " + message)) << score;
}

TEST(FILTSWEEP, WithoutBalanceScalesItsSections)
{
    // Five sections are each scaled by 5^-1.8.
    const Signal one = responseTo("FILTSWEEP(", ", 1, 0, 1, 0, 0, 0, 0, 3000, 300)");
    const Signal five = responseTo("FILTSWEEP(", ", 1, 0, 5, 0, 0, 0, 0, 3000, 300)");
    // 5^-1.8 is about 0.055. Five sections in series should give the scaled gain of one section to
    // the fifth power, so the quotient is 1 at the centre and on both sides of it.
    for (const double hz : {3000, 2500, 4000})
        EXPECT_NEAR(gainAt(five, hz) / std::pow(gainAt(one, hz) / std::pow(5, 1.8), 5), 1, 1e-4)
            << hz;

    // The first sample of the response is the input times each section's gain, exactly; that of
    // a section is (1 - r + sin w) times 5^-1.8 as a float.
    Host host({.channels = 1});
    host.setInput({impulse(4410, 32767)});
    // The balance argument, p6, is 0. With the balancer on, the output would follow the loudness
    // of the input and the section gains could not be read from it.
    const Signal out = host.play("FILTSWEEP(0, 0, 0.1, 1, 0, 5, 0, 0, 0, 0, 3000, 300)")[0];
    // Here r is the exponential of the bandwidth and w the angle of the centre frequency per
    // sample. The gain is about (0.0211 + 0.4145) * 0.0552 = 0.024. The cast to float matters, as
    // the comparison below is exact.
    const double gain = (1 - std::exp(-kPi * 300 / kRate) + std::sin(kTwoPi * 3000 / kRate)) *
                        static_cast<float>(1 / std::pow(5.0, 1.8));
    // The product is built in double, one section at a time, and rounded to float once at the end.
    // Rounding after each section could change the last bits and break the equality.
    double expected = 32767;
    for (int section = 0; section < 5; ++section)
        expected *= gain;
    EXPECT_EQ(out[0], static_cast<float>(expected));
}

TEST(EQ, HasTheResponseOfItsType)
{
    struct Case {
        std::string rest;
        double hz, gain;
    };
    // Lowpass cases leave out the gain, the last argument of the others. 12.041 dB is a factor of
    // 4 and 6.0206 dB a factor of 2. In the last case the bypass is on, so 15000 Hz passes the
    // lowpass unfiltered and only the amplitude of 0.5 applies.
    const Case cases[] = {
        {R"(, 1, "lowpass", 0, 0, 0, 1000, 0.7071))", 1000, std::sqrt(0.5)},
        {R"(, 1, 1, 0, 0, 0, 1000, 0.7071))", 1000, std::sqrt(0.5)},
        {R"(, 1, "peaknotch", 0, 0, 0, 1000, 1, 6.0206))", 1000, 2},
        {R"(, 1, 4, 0, 0, 0, 1000, 1, -6.0206))", 1000, 0.5},
        {R"(, 1, "lowshelf", 0, 0, 0, 1000, 0.7071, -12.041))", 5, 0.25},
        {R"(, 1, "highs", 0, 0, 0, 1000, 0.7071, 12.041))", 22000, 4},
        {R"(, 0.5, "lowpass", 0, 0, 1, 1000, 0.7071))", 15000, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(gainAt(responseTo("EQ(", c.rest), c.hz), c.gain, 0.02)
            << c.rest << " at " << c.hz;
}

TEST(EQ, FallsBackOnNumberedTablesAndRefusesWhatItCannotPlay)
{
    Host host({.channels = 1});
    host.setInput({Signal(4410, 1000)});
    // A lowpass needs no gain.
    EXPECT_EQ(host.parse("EQ(0, 0, 0.1, 1, 0, 0, 0, 0, 1000, 1)"), 0);
    // Type 4 does need a gain. The same score is refused while slot 4 is empty and accepted once
    // makegen has filled it.
    EXPECT_THAT(host.refusal("EQ(0, 0, 0.1, 1, 4, 0, 0, 0, 1000, 1)"),
                HasSubstr("[EQ]:  Either use the EQ gain pfield (p10)"));
    host.parse("makegen(4, 24, 1000, 0, 6, 1, 6)");
    EXPECT_EQ(host.parse("EQ(0, 0, 0.1, 1, 4, 0, 0, 0, 1000, 1)"), 0);
    // The last case relies on the gain table stored in slot 4 above, which a note of no duration
    // has no time to step through. Slots 2 and 3 are still empty, as the first two cases require.
    const std::pair<std::string, std::string> refusals[] = {
        {"EQ(0, 0, 1, 1, 0, 0, 0, 0)", "Either use the EQ frequency pfield (p8)"},
        {"EQ(0, 0, 1, 1, 0, 0, 0, 0, 100)", "Either use the EQ Q pfield (p9)"},
        {R"(EQ(0, 0, 1, 1, "lowp"))", "Type must be \"lowpass\", \"highpass\", \"lowshelf\""},
        {"EQ(0, 0, 1, 1, 5, 0, 0, 0, 100, 1, 0)", "Type must be"},
        {"EQ(0, 0, 1, 1, -4000000000000000, 0, 0, 0, 100, 1, 0)", "Type must be"},
        {"EQ(0, 0, 1, 1)", "Type must be"},
        {"EQ(0, 0, 1, 1, 0, 1, 0, 0, 100, 1, 0)", "You asked for channel 1 of a 1-channel file."},
        // A zero duration cannot spread the gain table of slot 4.
        {"EQ(0, 0, 0, 1, 4, 0, 0, 0, 100, 1)", "The duration must be greater than zero"},
    };
    for (const auto& [score, message] : refusals)
        EXPECT_THAT(host.refusal(score), HasSubstr("[EQ]:  " + message)) << score;

    // Four output channels are more than the note can pan between, so it is refused even with
    // valid filter arguments.
    Host stereo({.channels = 4});
    stereo.setInput({Signal(4410, 1000)});
    EXPECT_THAT(stereo.refusal("EQ(0, 0, 0.1, 1, 0, 0, 0, 0, 1000, 1)"),
                HasSubstr("Output must be mono or stereo."));
}

TEST(DCBLOCK, RemovesTheConstantFromEachChannel)
{
    Host host;
    host.setInput({Signal(44100, 1000), Signal(44100, -500)});
    const Sound out = host.play("DCBLOCK(0, 0, 1, 2)");
    // The first sample passes in full, as no constant has built up yet, and then decays by 0.99 a
    // frame: 2000, 1980 and so on. After half a second, or 22050 frames, practically nothing is
    // left.
    EXPECT_FLOAT_EQ(out[0][0], 2000);
    EXPECT_FLOAT_EQ(out[1][0], -1000);
    EXPECT_FLOAT_EQ(out[0][1], 2000 * 0.99f);
    EXPECT_LT(peak(between(out[0], 0.5, 1)), 1e-3);
    EXPECT_LT(peak(between(out[1], 0.5, 1)), 1e-3);

    // Each input channel needs an output of its own, and three inputs do not fit the two outputs
    // of this host.
    host.setInput({Signal(100, 1), Signal(100, 1), Signal(100, 1)});
    EXPECT_THAT(host.refusal("DCBLOCK(0, 0, 1, 2)"),
                HasSubstr("[DCBLOCK]:  The number of input channels must be the same as the "
                          "number of output channels."));
}

}  // namespace
}  // namespace vornic::test
