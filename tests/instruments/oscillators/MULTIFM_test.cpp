/*
 * Plays short MULTIFM scores through Host and checks the outcome as spectrum amplitudes, exact
 * samples or refusal text. After start, duration, amplitude, oscillator count and pan, a score
 * gives a frequency and a wavetable for each oscillator, then routing triplets of source,
 * destination and amount. Destination 0 is the output, where the amount weighs a carrier; a higher
 * one is the oscillator to modulate, and the amount is then the modulation index.
 */
#include "base/messages.h"
#include "support/Host.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vornic::test {
namespace {

using testing::HasSubstr;

const std::string kWave = R"(wave = maketable("wave", 1000, "sine") )";

TEST(MULTIFM, SharesTheOutputAmongCarriersByTheirAmounts)
{
    // The amounts 3 and 1 sum to 4, giving shares of 3/4 and 1/4, and having two carriers halves
    // both: 375 at 441 Hz and 125 at 882 Hz.
    const Signal out = Host({.channels = 1})
                           .play(kWave + "MULTIFM(0, 1, 1000, 2, 0, 441, wave, 882, wave, "
                                         "1, 0, 3, 2, 0, 1)")[0];
    EXPECT_NEAR(amplitudeAt(out, 441), 1000 * 0.75 / 2, 0.5);
    EXPECT_NEAR(amplitudeAt(out, 882), 1000 * 0.25 / 2, 0.5);
}

TEST(MULTIFM, PansTheFrameInDoublePrecision)
{
    // Over a table of ones the frame is the overall amplitude itself, and each channel its share,
    // rounded once.
    const Sound sound = Host().play(R"(
        ones = maketable("literal", "nonorm", 2, 1, 1)
        MULTIFM(0, 0.01, 1000.1, 1, 0.3, 441, ones, 1, 0, 1))");
    EXPECT_EQ(sound[0][100], static_cast<float>(0.3 * 1000.1));
    EXPECT_EQ(sound[1][100], static_cast<float>((1 - 0.3) * 1000.1));
}

TEST(MULTIFM, GivesTheSidebandsOfEachModulatorsIndex)
{
    // Oscillator 2 at 100 Hz modulates oscillator 1 at 1000 Hz; a modulator numbered above its
    // carrier is heard a frame late, which leaves the spectrum alone.
    Host host({.channels = 1});
    // At an index of 2.4 the carrier all but vanishes, J0(2.4) being about 0.0025, and the
    // strength is in the sidebands.
    for (const double index : {0.5, 1.0, 2.4}) {
        const Signal out = host.play(
            kWave + formatted("MULTIFM(0, 1, 1000, 2, 0, 1000, wave, 100, wave, 2, 1, %g, 1, 0, 1)",
                              index))[0];
        for (int n = 0; n <= 3; ++n)
            EXPECT_NEAR(amplitudeAt(out, 1000 + 100 * n),
                        1000 * std::abs(std::cyl_bessel_j(n, index)), 3)
                << index << " " << n;
    }
}

TEST(MULTIFM, IsSilentWhenTheCarriersCancelOut)
{
    // Amounts of 1 and -1 sum to 0, which cannot serve as the divisor for the shares.
    const Sound sound = Host().play(
        kWave + "MULTIFM(0, 0.1, 1000, 2, 0.5, 441, wave, 882, wave, 1, 0, 1, 2, 0, -1)");
    for (const Signal& channel : sound)
        EXPECT_EQ(peak(channel), 0);
}

TEST(MULTIFM, RefusesAnUnsoundNetwork)
{
    Host host;
    const std::string start = "MULTIFM(0, 1, 1000, ";
    // With one oscillator its frequency and table take p5 and p6, so the triplets start at p7 and
    // p10.
    const std::pair<std::string, std::string> cases[] = {
        {"0, 0)", "There must be at least one oscillator (p3)."},
        {"2, 0, 441, wave)", "must provide wavetables for each oscillator"},
        {"2, 0, 441, wave, 882, 3)", "must provide wavetables for each oscillator"},
        {"1000000000, 0, 441, wave)", "must provide wavetables for each oscillator"},
        {"1, 0, 441, wave, 0, 0, 1)", "Source oscillator 0 (p7) is not between 1 and 1."},
        {"1, 0, 441, wave, 1, 0, 1, 2, 0, 1)", "Source oscillator 2 (p10) is not between 1 and 1."},
        {"1, 0, 441, wave, 1, -1, 1)", "Destination -1 (p8) is not between 0 and 1."},
        {"1, 0, 441, wave, 1, 2, 1)", "Destination 2 (p8) is not between 0 and 1."},
        {"1, 0, 441, wave, 1, 0, 1, 1, 1)", "The routing triplet from p10 is incomplete."},
    };
    for (const auto& [rest, complaint] : cases)
        EXPECT_THAT(host.refusal(kWave + start + rest), HasSubstr("[MULTIFM]:  " + complaint))
            << rest;
}

TEST(MULTIFM, AllocatesNothingInATick)
{
    // All thirty notes overlap, since each lasts 0.3 s and none starts after 0.29 s. Oscillator 1
    // also modulates itself, and oscillator 3 is both modulator and carrier.
    EXPECT_EQ(Host::tickAllocations(kWave + "for (i = 0; i < 30; i += 1) "
                                            "MULTIFM(i / 100, 0.3, 1000, 3, 0.3, 441, wave, 100, "
                                            "wave, 7, wave, 2, 1, 1.5, 3, 1, 0.5, 1, 1, 0.2, "
                                            "1, 0, 1, 3, 0, 0.5)"),
              0);
}

}  // namespace
}  // namespace vornic::test
