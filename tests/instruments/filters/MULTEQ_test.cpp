/*
 * Measures the gain of MULTEQ notes at chosen frequencies from the response to an impulse, with a
 * different impulse on each of two channels. After the overall bypass, a note lists its bands in
 * groups of five: type, frequency, Q, gain in decibels and bypass. Bands run in series, so their
 * gains multiply. The second test covers refused arguments and the limits on bands and channels.
 */
#include "support/Host.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vornic::test {
namespace {

using testing::HasSubstr;

TEST(MULTEQ, RunsEachChannelThroughItsBandsInSeries)
{
    Host host;
    host.setInput({impulse(8192, 1000), impulse(8192, -500)});
    // A type is a code or a name recognised by its opening letters, so "peakn-whatever" works.
    // 6.0206 dB is a factor of 2 and -12.041 dB a factor of 0.25. In the fourth case a lowpass and
    // a highpass, each at 0.7071 at their shared cutoff, multiply to 0.5.
    const struct {
        std::string bands;
        double hz, gain;
    } cases[] = {
        {R"("peaknotch", 1000, 1, 6.0206, 0)", 1000, 2},
        {R"("peakn-whatever", 1000, 1, 6.0206, 0)", 1000, 2},
        {R"(4, 1000, 1, 6.0206, 1)", 1000, 1},  // this band bypassed
        {R"(0, 1000, 0.7071, 0, 0, 1, 1000, 0.7071, 0, 0)", 1000, 0.5},
        {R"(5, 1000, 2, 0, 0)", 1000, 2},  // a bandpass whose peak gain is its Q
        {R"("lowshelf", 1000, 0.7071, -12.041, 0, "highs", 1000, 0.7071, 12.041, 0)", 5, 0.25},
    };
    for (const auto& [bands, hz, gain] : cases) {
        const Sound out = host.play("MULTEQ(0, 0, 8192 / 44100, 1, 0, " + bands + ")");
        EXPECT_NEAR(gainAt(out[0], hz) / 1000, gain, 0.02) << bands;
        EXPECT_NEAR(gainAt(out[1], hz) / 500, gain, 0.02) << bands;
    }
    // The overall bypass passes the scaled input.
    const Sound bypassed = host.play(R"(MULTEQ(0, 0, 0.1, 0.5, 1, 0, 100, 1, 0, 0))");
    // The impulse remains a single sample, scaled by the amplitude of 0.5, although the band is a
    // lowpass at 100 Hz.
    EXPECT_FLOAT_EQ(bypassed[0][0], 500);
    EXPECT_FLOAT_EQ(bypassed[1][0], -250);
    EXPECT_EQ(peak(between(bypassed[0], 0.001, 0.1)), 0);
}

TEST(MULTEQ, RefusesWhatItCannotEqualise)
{
    Host host;
    host.setInput({Signal(100, 1), Signal(100, 1)});
    // "peak" is too short to be recognised. The large negative number must be refused as a code,
    // like the 6 above it.
    const std::pair<std::string, std::string> refusals[] = {
        {"MULTEQ(0, 0, 1, 1, 0, 0, 100)", "For each band, need type, freq, Q, gain and bypass."},
        {"MULTEQ(0, 0, 1, 1)", "For each band, need type, freq, Q, gain and bypass."},
        {R"(MULTEQ(0, 0, 1, 1, 0, "peak", 100, 1, 0, 0))", "Invalid EQ type string or code."},
        {"MULTEQ(0, 0, 1, 1, 0, 6, 100, 1, 0, 0)", "Invalid EQ type string or code."},
        {"MULTEQ(0, 0, 1, 1, 0, -4000000000000000, 100, 1, 0, 0)",
         "Invalid EQ type string or code."},
    };
    for (const auto& [score, message] : refusals)
        EXPECT_THAT(host.refusal(score), HasSubstr("[MULTEQ]:  " + message)) << score;
    // A note with no bands at all is accepted, whereas a partly filled band is refused.
    EXPECT_EQ(host.parse("MULTEQ(0, 0, 0.01, 1, 0)"), 0);

    std::string nine = "MULTEQ(0, 0, 0.01, 1, 0";
    for (int band = 0; band < 9; ++band)
        nine += ", 4, 1000, 1, 0, 0";
    // A ninth band brings a message but no refusal, so parsing still returns 0.
    EXPECT_EQ(host.parse(nine + ")"), 0);
    EXPECT_THAT(host.messages(), HasSubstr("You can only have 8 EQ bands."));

    host.setInput({Signal(100, 1), Signal(100, 1), Signal(100, 1)});
    EXPECT_THAT(host.refusal("MULTEQ(0, 0, 1, 1, 0)"),
                HasSubstr("Input and output must have same number of channels, no more than 8."));
}

}  // namespace
}  // namespace vornic::test
