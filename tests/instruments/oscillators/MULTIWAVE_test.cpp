/*
 * Plays MULTIWAVE scores through Host and measures the partials by their frequencies in each
 * channel. After the wavetable a score gives groups of four fields, frequency, amplitude, phase
 * and pan, one group to a partial.
 */
#include "base/messages.h"
#include "support/Host.h"

#include <gmock/gmock.h>

namespace vornic::test {
namespace {

using testing::HasSubstr;

const std::string kWave = R"(wave = maketable("wave", 1000, "sine") )";

TEST(MULTIWAVE, PansEachPartialAndScalesByChannelsOverPartials)
{
    const std::string note = kWave + "MULTIWAVE(0, 1, 1000, wave, 441, 1, 0, 1, 882, 0.5, 0, 0)";
    // Two channels over two partials scale by 1, so pan 1 puts the full 1000 in channel 0 and pan
    // 0 puts 500 in channel 1.
    const Sound stereo = Host().play(note);
    EXPECT_NEAR(amplitudeAt(stereo[0], 441), 1000, 1);
    EXPECT_LT(amplitudeAt(stereo[0], 882), 1);
    EXPECT_LT(amplitudeAt(stereo[1], 441), 1);
    EXPECT_NEAR(amplitudeAt(stereo[1], 882), 500, 1);

    // In mono the scale is 1/2 and the pan has no say: 500 and 250.
    const Signal mono = Host({.channels = 1}).play(note)[0];
    EXPECT_NEAR(amplitudeAt(mono, 441), 500, 1);
    EXPECT_NEAR(amplitudeAt(mono, 882), 250, 1);
}

TEST(MULTIWAVE, IgnoresAnIncompleteLastPartial)
{
    // The second group lacks its pan. It must not count in the scale either: 1000 · 2/1 · 0.5 is
    // 1000, where two partials would give 500.
    const Sound sound =
        Host().play(kWave + "MULTIWAVE(0, 1, 1000, wave, 441, 1, 0, 0.5, 882, 1, 0)");
    for (const Signal& channel : sound) {
        EXPECT_NEAR(amplitudeAt(channel, 441), 1000, 1);
        EXPECT_LT(amplitudeAt(channel, 882), 1);
    }
}

TEST(MULTIWAVE, StartsEachPartialAtItsPhaseInDegrees)
{
    Host host({.channels = 1});
    // Phases wrap both ways: 450 and -270 degrees both land on 90, the crest of the sine.
    const std::pair<double, double> cases[] = {{0, 0},       {90, 1000}, {450, 1000},
                                               {-270, 1000}, {360, 0},   {-90, -1000}};
    for (const auto& [degrees, first] : cases)
        EXPECT_NEAR(host.play(kWave + formatted("MULTIWAVE(0, 0.01, 1000, wave, 441, 1, %g, 0)",
                                                degrees))[0][0],
                    first, 1e-3)
            << degrees;
}

TEST(MULTIWAVE, RefusesAShortCallOrAMissingWavetable)
{
    Host host;
    EXPECT_THAT(host.refusal(kWave + "MULTIWAVE(0, 1, 1000, wave, 441, 1, 0)"),
                HasSubstr("[MULTIWAVE]:  Usage: MULTIWAVE(start, dur, amp, wavetable,\n"
                          "                 freq1, amp1, phase1, pan1\n"));
    EXPECT_THAT(host.refusal("MULTIWAVE(0, 1, 1000, 2, 441, 1, 0, 0)"),
                HasSubstr("p3 must be wavetable (use maketable)"));
    EXPECT_THAT(Host({.channels = 4}).refusal(kWave + "MULTIWAVE(0, 1, 1000, wave, 441, 1, 0, 0)"),
                HasSubstr("Must have mono or stereo output only."));
}

TEST(MULTIWAVE, AllocatesNothingInATick)
{
    // A negative frequency and a phase beyond 360 degrees are among the partials.
    EXPECT_EQ(Host::tickAllocations(kWave + "for (i = 0; i < 30; i += 1) "
                                            "MULTIWAVE(i / 100, 0.3, 1000, wave, 441, 1, 0, 0.2, "
                                            "-882, 0.5, 90, 0.8, 1323, 0.2, 400, 0.5)"),
              0);
}

}  // namespace
}  // namespace vornic::test
