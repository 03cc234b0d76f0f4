/*
 * Checks QFIR, which designs a symmetric FIR filter from a table of gains spread from DC to half
 * the rate. The first test plays an impulse, so the output is the list of filter coefficients
 * itself. The second collects the refusals for orders out of range, a missing response table and a
 * missing input channel.
 */
#include "support/Host.h"

#include <gmock/gmock.h>

namespace vornic::test {
namespace {

using testing::HasSubstr;

TEST(QFIR, HasTheResponseOfItsTableWithALinearPhase)
{
    Host host({.channels = 1});
    host.setInput({impulse(4410, 1000)});
    const Signal out = host.play(
        R"(QFIR(0, 0, 0.1, 1, 101, 0, 0, 0, maketable("literal", "nonorm", 4, 1, 1, 0, 0)))")[0];
    // Symmetric about its middle tap.
    EXPECT_EQ(peakIndex(out), 50);
    // With 101 coefficients the middle one is at (101 - 1) / 2 = 50. Equal values on both sides of
    // it are what make the phase linear.
    for (int i = 0; i < 50; ++i)
        ASSERT_NEAR(out[50 - i], out[50 + i], 1e-2) << i;
    // The table 1, 1, 0, 0 passes the lower part of the spectrum and stops the upper part, and
    // these two frequencies lie well inside each.
    EXPECT_NEAR(gainAt(out, 1000) / 1000, 1, 0.05);
    EXPECT_LT(gainAt(out, 18000) / 1000, 0.05);

    // One coefficient is the table's first value.
    const Signal gain = host.play(
        R"(QFIR(0, 0, 0.1, 1, 1, 0, 0, 0, maketable("literal", "nonorm", 2, 0.5, 0.5)))")[0];
    EXPECT_THAT(indicesAbove(gain, 1e-3), testing::ElementsAre(0));
    EXPECT_NEAR(gain[0], 500, 1e-3);
    // Bypassed, the scaled input passes.
    const Signal bypassed = host.play(
        R"(QFIR(0, 0, 0.1, 2, 101, 0, 0, 1, maketable("literal", "nonorm", 2, 0, 0)))")[0];
    EXPECT_THAT(indicesAbove(bypassed, 1e-3), testing::ElementsAre(0));
    // The bypassed signal also skips the 50-frame delay of the filter, so the impulse stays at
    // frame 0.
    EXPECT_FLOAT_EQ(bypassed[0], 2000);
}

TEST(QFIR, RefusesWhatItCannotDesign)
{
    Host host;
    host.setInput({Signal(100, 1)});
    const std::string table = R"(maketable("literal", "nonorm", 2, 1, 1))";
    const std::pair<std::string, std::string> refusals[] = {
        {"QFIR(0, 0, 1, 1, 0, 0, 0, 0, " + table + ")", "Order must be greater than 0."},
        {"QFIR(0, 0, 1, 1, 100000, 0, 0, 0, " + table + ")", "Order must be no greater than"},
        {"QFIR(0, 0, 1, 1, 11, 0, 0, 0)", "Either use the frequency response pfield (p8)"},
        {"QFIR(0, 0, 1, 1, 11, 1, 0, 0, " + table + ")",
         "You asked for channel 1 of a 1-channel file."},
    };
    for (const auto& [score, message] : refusals)
        EXPECT_THAT(host.refusal(score), HasSubstr("[QFIR]:  " + message)) << score;
}

}  // namespace
}  // namespace vornic::test
