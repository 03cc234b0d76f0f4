/*
 * Plays short scores through a test host and compares what DISTORT, DECIMATE and SHAPE put out
 * with values worked out by formula. A constant input is enough where a sample's result depends on
 * that sample alone, so one output sample is read; where a filter takes part, a sine is played and
 * its amplitude measured after the start-up has passed. An input stays set on the host until the
 * next one replaces it, so several notes in a test share it. Scores that must fail are checked by
 * the text of their refusal, and warnings by the messages the host has collected.
 */
#include "support/Host.h"

#include <gmock/gmock.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace vornic::test {
namespace {

using testing::HasSubstr;

constexpr double kPi = std::numbers::pi;

/// The first sample of a mono note on a constant input.
float firstOut(Host& host, float input, const std::string& note)
{
    // At 44100 Hz these 4410 frames last 0.1 s, the length of the notes played through this
    // helper. They replace the host's earlier input.
    host.setInput({Signal(4410, input)});
    return host.play(note)[0][0];
}

TEST(DISTORT, ShapesByItsTransferFunctionAndMixes)
{
    Host host({.channels = 1});
    // The cases are fed 8192.5, which is 0.250015 of full scale. The error of 1.5e-5 grows at most
    // threefold, in the bypassed case with amp 3, and so stays within the tolerance of 1e-4.
    const double x = 0.25;
    // The sixth field scales the input before shaping: 4 * 0.25 reaches 1, where x - x³/3 gives
    // 2/3. For type 4 with parameter a, the curve is x(x + a) / (x² + (a - 1)x + 1), so a = 3
    // gives 0.8125 / 1.5625 = 0.52. The last field mixes dry and shaped signal, and 0.5 averages
    // the two. A bypass value of 0.5 still shapes; 1 does not.
    const struct {
        std::string note;
        double expected;
    } cases[] = {
        {"DISTORT(0, 0, 0.1, 1, 1, 1)", x - x * x * x / 3},
        {"DISTORT(0, 0, 0.1, 1, 1, 4)", 2.0 / 3},  // full scale, and beyond, is held at 2/3
        {"DISTORT(0, 0, 0.1, 1, 2, 1)", (x + 0.5) * (x + 0.5) - 0.25},
        {"DISTORT(0, 0, 0.1, 1, 3, 1, 0, 0, 0.5, 0, 2)",
         std::sin(x) * std::pow(std::atan(x * x), 0.5)},
        {"DISTORT(0, 0, 0.1, 1, 4, 1, 0, 0, 0.5, 0, 3)", x * (x + 3) / (x * x + 2 * x + 1)},
        // A parameter below 1 counts as 1.
        {"DISTORT(0, 0, 0.1, 1, 4, 1, 0, 0, 0.5, 0, 0.2)", x * (x + 1) / (x * x + 1)},
        {"DISTORT(0, 0, 0.1, 2, 1, 1, 0, 0, 0.5, 0, 1, 0)", 2 * x},  // dry only, times the amp
        {"DISTORT(0, 0, 0.1, 1, 1, 1, 0, 0, 0.5, 0, 1, 0.5)", (x + x - x * x * x / 3) / 2},
        {"DISTORT(0, 0, 0.1, 3, 1, 1, 0, 0, 0.5, 1)", 3 * x},  // bypassed
        {"DISTORT(0, 0, 0.1, 1, 1, 1, 0, 0, 0.5, 0.5)", x - x * x * x / 3},
    };
    for (const auto& [note, expected] : cases)
        EXPECT_NEAR(firstOut(host, 8192.5f, note) / 32768, expected, 1e-4) << note;
}

TEST(DISTORT, FiltersItsOutputAndRefusesAnUnknownType)
{
    Host host({.channels = 1});
    // At 100 of 32768 the cubic term of type 1 is negligible, so the filter alone decides the
    // level.
    host.setInput({sine(5000, 44100, 100)});
    const Signal out = host.play("DISTORT(0, 0, 1, 1, 1, 1, 1000)")[0];
    // The tangents account for the frequency warping of a digital filter made by the bilinear
    // transform. The ratio is about 5.2, and a second-order Butterworth lowpass then leaves 100 /
    // sqrt(1 + 5.2⁴), roughly 3.7.
    const double ratio = std::tan(kPi * 5000 / kRate) / std::tan(kPi * 1000 / kRate);
    EXPECT_NEAR(amplitudeAt(between(out, 0.5, 1), 5000), 100 / std::sqrt(1 + std::pow(ratio, 4)),
                0.1);
    // A cutoff beyond half the rate, at the start or later, is brought inside it.
    for (const char* cutoff :
         {"30000", R"(maketable("line", "nonorm", 100, 0, 1000, 1, 1000000000))"})
        EXPECT_TRUE(
            allFinite(host.play(std::string("DISTORT(0, 0, 1, 1, 1, 1, ") + cutoff + ")")[0]))
            << cutoff;
    EXPECT_THAT(host.refusal("DISTORT(0, 0, 1, 1, 5, 1)"),
                HasSubstr("[DISTORT]:  Distortion type must be 1-4."));
    EXPECT_THAT(host.refusal("DISTORT(0, 0, 1, 1, 1, 1, 0, 1)"),
                HasSubstr("[DISTORT]:  You asked for channel 1 of a 1-channel file."));
}

TEST(DECIMATE, KeepsTheUpperBitsAndCentresEachStep)
{
    Host host({.channels = 1});
    // The input is first cut to an integer towards zero, then rounded down to a step of 2^(16 -
    // bits), and half a step is added. With 8 bits, 1000 becomes 768 + 128, while -1000 goes down
    // to -1024 and ends at -896. With 16 bits the step is 1 and nothing is added.
    const struct {
        float input;
        std::string rest;
        double expected;
    } cases[] = {
        {1000.5f, "16)", 1000},        {-1000.5f, "16)", -1000}, {1000.5f, "8)", 768 + 128},
        {-1000.5f, "8)", -1024 + 128}, {5000.5f, "1)", 16384},   {-5000.5f, "1)", -16384},
        {32767.f, "1)", 16384},        {-32767.f, "1)", -16384},
    };
    for (const auto& [input, rest, expected] : cases)
        EXPECT_FLOAT_EQ(firstOut(host, input, "DECIMATE(0, 0, 0.1, 1, 1, " + rest),
                        static_cast<float>(expected))
            << input << " " << rest;
    // The cut to an integer falls between the two gains: 4 * 250.1 = 1000.4 becomes 1000, then
    // 500.
    EXPECT_FLOAT_EQ(firstOut(host, 250.1f, "DECIMATE(0, 0, 0.1, 4, 0.5, 16)"), 500);
    // The conversion to an integer saturates: the largest, less its lowest eight bits, and 128.
    EXPECT_FLOAT_EQ(firstOut(host, 1000.5f, "DECIMATE(0, 0, 0.1, 1000000000, 1, 8)"),
                    2147483520.0f);
}

TEST(DECIMATE, ChecksItsSettingsAndCorrectsThemDuringTheNote)
{
    Host host({.channels = 1});
    host.setInput({Signal(44100, 1000.5f)});
    const std::pair<std::string, std::string> refusals[] = {
        {"DECIMATE(0, 0, 1, 1, 8)", "Must have at least 6 pfields."},
        {"DECIMATE(0, 0, 1, 1, 1, 0)", "Bits must be between 1 and 16."},
        {"DECIMATE(0, 0, 1, 1, 1, 17)", "Bits must be between 1 and 16."},
        {"DECIMATE(0, 0, 1, -1, 1, 8)", "pre-amp must be zero or greater."},
        {"DECIMATE(0, 0, 1, 1, -1, 8)", "post-amp must be zero or greater."},
        {"DECIMATE(0, 0, 1, 1, 1, 8, 22051)", "Cutoff frequency must be between 0 and 22050."},
        {"DECIMATE(0, 0, 1, 1, 1, 8, 100, 1)", "You asked for channel 1 of a 1-channel file."},
    };
    for (const auto& [score, message] : refusals)
        EXPECT_THAT(host.refusal(score), HasSubstr("[DECIMATE]:  " + message)) << score;
    // The same five-field score as in the first refusal must also explain the changed field order.
    EXPECT_THAT(host.refusal("DECIMATE(0, 0, 1, 1, 8)"),
                HasSubstr("Pfield order has changed since v3.8!  p4 is new."));

    // Bits beyond the range are brought into it, with one warning.
    const Signal out =
        host.play(R"(DECIMATE(0, 0, 0.5, 1, 1, maketable("line", "nonorm", 100, 0, 8, 1, 40)))")[0];
    // The table climbs from 8 to 40 over 22050 frames. At frame 100 it is still just above 8,
    // giving 768 + 128; at frame 20000 it is about 37, held at 16, so 1000.5 only loses its
    // fraction.
    EXPECT_FLOAT_EQ(out[100], 896);
    EXPECT_FLOAT_EQ(out[20000], 1000);
    const std::string messages = host.messages();
    EXPECT_THAT(messages, HasSubstr("Bits must be between 1 and 16."));
    // The first and last occurrence coincide only if the warning appears once; the check before
    // rules out that both searches found nothing.
    EXPECT_EQ(messages.find("Bits must"), messages.rfind("Bits must"));
    EXPECT_THAT(messages, HasSubstr("DECIMATE:  Disabling low-pass filter."));
}

TEST(SHAPE, LooksItsInputUpInTheTransferFunctionByTheIndex)
{
    Host host({.channels = 1});
    host.setInput({sine(1000, 44100, 8192)});
    // A transfer function of five values is 2x within ±0.5 and holds beyond. An index of 2 takes
    // the quarter-scale sine to ±0.5; then the DC blocker passes 1000 Hz almost unchanged.
    const std::string clip = R"(maketable("literal", "nonorm", 5, -1, -1, 0, 1, 1))";
    const double omega = 2 * kPi * 1000 / kRate;
    // The gain of y[n] = x[n] - x[n-1] + 0.99 y[n-1] at 1000 Hz, about 1.0025. Left out, it would
    // alone exceed the 2e-3 tolerance at amplitude 1.
    const double blocker =
        2 * std::sin(omega / 2) / std::abs(std::polar(1.0, 0.0) - std::polar(0.99, -omega));
    // The index is min + control * (max - min), the control being the last field. In the second
    // case 0 + 0.25 * 4 = 1 leaves the sine at 0.25, which the table doubles; in the third, a
    // control of 0 gives the minimum, 1, and the amp halves the result.
    const struct {
        std::string fields;
        double amplitude;
    } cases[] = {
        {"1, 2, 2, 0, 0, 0.5, " + clip + ", 1", 2 * 0.5},
        {"1, 0, 4, 0, 0, 0.5, " + clip + ", 0.25", 2 * 0.25},
        {"0.5, 1, 1, 0, 0, 0.5, " + clip + ", 0", 2 * 0.25 * 0.5},
    };
    for (const auto& [fields, amplitude] : cases) {
        const Signal out = host.play("SHAPE(0, 0, 1, " + fields + ")")[0];
        EXPECT_NEAR(amplitudeAt(between(out, 0.2, 0.9), 1000) / 32768, amplitude * blocker, 2e-3)
            << fields;
    }
    // Driven to ±1, it clips; the normalisation reads its table at index / (max / 2) - 1.
    const Signal clipped = host.play("SHAPE(0, 0, 1, 1, 4, 4, 0, 0, 0.5, " + clip + ")")[0];
    // Clipping both peaks alike adds odd harmonics, so the third, at 3000 Hz, shows it.
    EXPECT_GT(amplitudeAt(between(clipped, 0.2, 0.9), 3000), 1000);
    // A control of 0.5 gives index 2, and 2 / (4 / 2) - 1 = 0 reads the middle of the
    // normalisation table, 0.5.
    const Signal normalised = host.play(
        "SHAPE(0, 0, 1, 1, 0, 4, maketable(\"literal\", \"nonorm\", 3, 1, 0.5, 0.25), 0, 0.5, " +
        clip + ", 0.5)")[0];
    EXPECT_NEAR(amplitudeAt(between(normalised, 0.2, 0.9), 1000) / 32768, 1 * 0.5 * blocker, 2e-3);
}

TEST(SHAPE, RefusesWhatItCannotShape)
{
    Host host({.channels = 1});
    host.setInput({Signal(4410, 1000)});
    const std::string clip = R"(maketable("literal", "nonorm", 3, -1, 0, 1))";
    // Seven fields pass the count check, so the third score gets as far as the lack of a transfer
    // function. The later ones supply one, to reach the checks on the table number and channel.
    const std::pair<std::string, std::string> refusals[] = {
        {"SHAPE(0, 0, 1, 1, 0, 1)", "Needs at least 7 arguments."},
        {"SHAPE(0, 0, 1, 1, 2, 1, 0, 0, 0.5, " + clip + ")",
         "Max. distortion index must not be less than min. index."},
        {"SHAPE(0, 0, 1, 1, 0, 1, 0)",
         "Either use the transfer function pfield (p9) or make an old-style gen function in slot "
         "2."},
        {"SHAPE(0, 0, 1, 1, 0, 1, 7, 0, 0.5, " + clip + ")",
         "You specified table 7 as the amplitude normalization function, but you didn't create "
         "the table."},
        {"SHAPE(0, 0, 1, 1, 0, 1, 400, 0, 0.5, " + clip + ")", "You specified table 400"},
        {"SHAPE(0, 0, 1, 1, 0, 1, 0, 1, 0.5, " + clip + ")",
         "You asked for channel 1 of a 1-channel file."},
    };
    for (const auto& [score, message] : refusals)
        EXPECT_THAT(host.refusal(score), HasSubstr("[SHAPE]:  " + message)) << score;

    // A largest index of 0 reads the normalisation at its start, without dividing by it.
    const std::string norm = R"(maketable("literal", "nonorm", 2, 0.5, 1))";
    const Signal out = host.play("SHAPE(0, 0, 0.1, 1, 0, 0, " + norm + ", 0, 0.5, " +
                                 R"(maketable("literal", "nonorm", 3, 1, 1, 1)))")[0];
    EXPECT_TRUE(allFinite(out));
    // The transfer function is 1 throughout and the normalisation starts at 0.5. Only the first
    // sample shows this product whole, since the DC blocker then lets the constant decay.
    EXPECT_FLOAT_EQ(out[0], 0.5f * 32768);
    EXPECT_THAT(host.messages(), HasSubstr("Setting distortion index curve to all 1's."));
}

}  // namespace
}  // namespace vornic::test
