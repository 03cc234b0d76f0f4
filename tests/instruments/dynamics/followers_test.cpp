#include "support/Host.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vornic::test {
namespace {

using testing::HasSubstr;

/// A modulator that is silent, then holds `level` from `from` to `to`, in frames.
Signal steps(int frames, int from, int to, float level)
{
    Signal signal(frames);
    std::fill(signal.begin() + from, signal.begin() + to, level);
    return signal;
}

TEST(FOLLOWER, ScalesTheCarrierByTheModulatorsLevel)
{
    Host host({.channels = 1});
    host.setInput({Signal(88200, 1000), sine(1000, 88200, 32768)});
    // A full-scale sine has an RMS level of 0.707.
    const Signal out = host.play("FOLLOWER(0, 0, 2, 1, 1, 100, 0)")[0];
    EXPECT_NEAR(rms(between(out, 1.5, 2)), 707.1, 5);
    host.setInput({Signal(44100, 1000), Signal(44100)});
    EXPECT_EQ(peak(host.play("FOLLOWER(0, 0, 1, 1, 1, 100, 0)")[0]), 0);
}

TEST(FOLLOWER, SmoothsTheEnvelopeMoreForAHigherSmoothness)
{
    // The level of a square-wave modulator ripples; smoothing takes the ripple out.
    Host host({.channels = 1});
    Signal square(88200);
    for (size_t i = 0; i < square.size(); ++i)
        square[i] = (i / 2205) % 2 ? 32768 : 0;
    host.setInput({Signal(88200, 1000), square});
    const auto ripple = [&](const char* smoothness) {
        const Signal out =
            host.play(std::string("FOLLOWER(0, 0, 2, 1, 1, 10, ") + smoothness + ")")[0];
        const Samples late = between(out, 1, 2);
        return *std::ranges::max_element(late) - *std::ranges::min_element(late);
    };
    const double none = ripple("0"), most = ripple("1");
    EXPECT_GT(none, 100);
    EXPECT_LT(most, none / 10);
}

TEST(FOLLOWER, RefusesWhatItCannotFollow)
{
    Host host;
    host.setInput({Signal(100), Signal(100)});
    const std::pair<std::string, std::string> refusals[] = {
        {"FOLLOWER(0, 0, 1, 1, 1, 0, 0)", "[FOLLOWER]:  Window length must be at least 1 sample."},
        {"FOLLOWER(0, 0, 1, 1, 1, 10, 1.2)", "[FOLLOWER]:  Smoothness must be between 0 and 1."},
        {"FOLLOWBUTTER(0, 0, 1, 1, 1, 10, 0, 1, 0.5, 1000)",
         "[FOLLOWBUTTER]:  The minimum cf (p8) must be greater than 1"},
        {"FOLLOWBUTTER(0, 0, 1, 1, 1, 10, 0, 1, 500, 400)", "The minimum cf (p8)"},
        {"FOLLOWBUTTER(0, 0, 1, 1, 1, 10, 0, 1, 500, 22051)",
         "The maximum cf (p9) must be less than the Nyquist frequency."},
        {"FOLLOWBUTTER(0, 0, 1, 1, 1, 10, 0, 1, 500, 1000, 31)",
         "Steepness (p10) must be an integer between 1 and 30."},
        {R"(FOLLOWBUTTER(0, 0, 1, 1, 1, 10, 0, "notch", 500, 1000))",
         R"(Filter type must be "lowpass", "highpass", "bandpass", or "bandreject".)"},
        {"FOLLOWBUTTER(0, 0, 1, 1, 1, 10, 0, -4000000000000000, 500, 1000)", "Filter type must be"},
        {"FOLLOWBUTTER(0, 0, 1, 1, 1, 10, 0, 3, 500, 1000)",
         "Either use the filter bandwidth pfield (p12) or make an old-style gen function in slot "
         "2."},
        {"FOLLOWGATE(0, 0, 1, 1, 1, 10, 0, 0, 0, 0.5)",
         "[FOLLOWGATE]:  Either use the power threshold pfield (p10)"},
        {"FOLLOWGATE(0, 0, 1, 1, 1, 10, 0, 0, 0, 0.5, 0.1)",
         "[FOLLOWGATE]:  Either use the range pfield (p11)"},
    };
    for (const auto& [score, message] : refusals)
        EXPECT_THAT(host.refusal(score), HasSubstr(message)) << score;
    EXPECT_EQ(host.parse("FOLLOWBUTTER(0, 0, 0.01, 1, 1, 10, 0, 1, 500, 22050)"), 0);
    // A zero duration cannot spread an old-style table.
    host.parse("makegen(3, 18, 100, 0, 0.1, 1, 0.1)");
    EXPECT_THAT(host.refusal("FOLLOWGATE(0, 0, 0, 1, 1, 10, 0, 0, 0, 0.5, 0.1)"),
                HasSubstr("The duration must be greater than zero"));

    host.setInput({Signal(100)});
    EXPECT_THAT(host.refusal("FOLLOWER(0, 0, 1, 1, 1, 10, 0)"),
                HasSubstr("Must use 2 input channels: 'left' for carrier; 'right' for modulator."));
    Host quad({.channels = 4});
    quad.setInput({Signal(100), Signal(100)});
    EXPECT_THAT(quad.refusal("FOLLOWER(0, 0, 1, 1, 1, 10, 0)"),
                HasSubstr("Output must be either mono or stereo."));
}

TEST(FOLLOWBUTTER, PlacesItsCutoffBetweenTheLimitsByTheLevel)
{
    // A steady modulator at half of full scale puts the cutoff halfway from 200 to 2000 Hz; an
    // impulse on the carrier, once the level has settled, shows the response there.
    struct Case {
        std::string type;
        double modulator, cutoff;
    };
    const Case cases[] = {
        {"\"lowpass\"", 16384, 1100}, {"1", 0, 200}, {"2", 16384, 1100}, {"1", 65536, 2000 + 1800}};
    for (const auto& [type, modulator, cutoff] : cases) {
        Host host({.channels = 1});
        Signal carrier(88200);
        carrier[66150] = 1;
        host.setInput({carrier, Signal(88200, static_cast<float>(modulator))});
        const Signal out =
            host.play("FOLLOWBUTTER(0, 0, 2, 1, 1, 100, 0, " + type + ", 200, 2000, 1, 0)")[0];
        EXPECT_NEAR(gainAt(between(out, 1.5, 2), cutoff), std::sqrt(0.5), 0.01)
            << type << " " << modulator;
    }
}

TEST(FOLLOWBUTTER, TurnsIntoABandTypeWithoutABandwidthTable)
{
    // A numeric type may become the bandpass during the note, though neither p12 nor slot 2
    // gives a bandwidth; then it is 0, and the band passes next to nothing.
    Host host({.channels = 1});
    host.setInput({Signal(44100, 1000), Signal(44100)});
    const Signal out =
        host.play(R"(FOLLOWBUTTER(0, 0, 1, 1, 1, 100, 0, )"
                  R"(maketable("literal", "nonorm", "nointerp", 3, 1, 3, 3), 200, 2000))")[0];
    EXPECT_NEAR(rms(between(out, 0.3, 0.45)), 1000, 1);  // the lowpass passes the constant
    EXPECT_LT(rms(between(out, 0.6, 1)), 0.01);
}

TEST(FOLLOWGATE, OpensAtTheThresholdAndRampsByItsTimes)
{
    Host host({.channels = 1});
    host.setInput({Signal(88200, 1000), steps(88200, 22050, 44100, 16384)});
    // Range 0.25: the closed gate passes a quarter; attack 10 ms, release 20 ms.
    const Signal out = host.play("FOLLOWGATE(0, 0, 2, 1, 1, 10, 0, 0.01, 0.02, 0, 0.1, 0.25)")[0];
    EXPECT_FLOAT_EQ(out[1000], 250);
    const int opens = indicesAbove(out, 251).front();
    EXPECT_GT(opens, 22050);
    EXPECT_LT(opens, 22050 + 2205);
    // From the range to 1 at 1/441 a frame takes 0.75 of the attack time.
    const auto full =
        std::find_if(out.begin() + opens, out.end(), [](float x) { return x >= 999.99f; });
    EXPECT_NEAR(full - out.begin() - opens, 0.75 * 441, 2);
    EXPECT_FLOAT_EQ(out[44000], 1000);
    const auto closes =
        std::find_if(out.begin() + 44100, out.end(), [](float x) { return x < 999.99f; });
    const auto shut = std::find_if(closes, out.end(), [](float x) { return x <= 250.01f; });
    EXPECT_NEAR(shut - closes, 0.75 * 882, 2);
    EXPECT_FLOAT_EQ(out[88000], 250);

    // With no attack time, the gate opens within a frame.
    const Signal sudden = host.play("FOLLOWGATE(0, 0, 2, 1, 1, 10, 0, 0, 0.02, 0, 0.1, 0)")[0];
    const int first = indicesAbove(sudden).front();
    EXPECT_FLOAT_EQ(sudden[first], 1000);
}

}  // namespace
}  // namespace vornic::test
