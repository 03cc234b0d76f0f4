/*
 * Feeds noise and impulses to FILTERBANK notes and measures where the output resonates and how
 * loud it is. After seven leading arguments, a note lists its bands as groups of centre, bandwidth
 * and gain. The last test covers notes with no bands, incomplete groups and a missing input
 * channel.
 */
#include "support/Host.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vornic::test {
namespace {

using testing::HasSubstr;

TEST(FILTERBANK, ResonatesAtEachBandWithUnitNoiseGain)
{
    Host host({.channels = 1});
    const Signal input = noise(88200, 10000);
    host.setInput({input});
    // 8.09 is the A above middle C.
    const Signal one = host.play("FILTERBANK(0, 0, 2, 1, 0, 0, 0, 8.09, 0.02, 1)")[0];
    // The first 0.2 s are left out, as a narrow resonator needs time to build up: the band is only
    // 0.02 * 440 = 8.8 Hz wide.
    EXPECT_NEAR(strongestFrequency(between(one, 0.2, 2)), 440, 5);
    EXPECT_NEAR(rms(between(one, 0.2, 2)) / rms(input), 1, 0.1);

    const Signal two =
        host.play("FILTERBANK(0, 0, 2, 0.5, 0, 0, 0, 300, 0.01, 1, 3000, 0.01, 2)")[0];
    const Samples late = between(two, 0.2, 2);
    // Each band is searched for in its own range, because the louder one at 3000 Hz would hide the
    // one at 300 Hz.
    EXPECT_NEAR(strongestFrequency(late, 1000, 20000), 3000, 10);
    EXPECT_NEAR(strongestFrequency(late, 20, 1000), 300, 5);
    // Unit power from each band, scaled by its gain and then by the amplitude.
    EXPECT_NEAR(rms(late) / rms(input), 0.5 * std::sqrt(1 + 4), 0.15);
}

TEST(FILTERBANK, TakesItsBandwidthAsAShareOfTheCentre)
{
    Host host({.channels = 1});
    host.setInput({impulse(44100, 1000)});
    const Signal out = host.play("FILTERBANK(0, 0, 1, 1, 0, 0, 0, 1000, 0.1, 1)")[0];
    // 3 dB down 50 Hz either side of the centre.
    const double centre = gainAt(out, 1000);
    EXPECT_NEAR(gainAt(out, 950) / centre, std::sqrt(0.5), 0.02);
    EXPECT_NEAR(gainAt(out, 1050) / centre, std::sqrt(0.5), 0.02);
    // Above half the rate, the centre is held there.
    const Signal held = host.play("FILTERBANK(0, 0, 0.2, 1, 0, 0, 0, 22050, 0.1, 1)")[0];
    EXPECT_GT(peak(held), 0);
    EXPECT_EQ(maxDifference(host.play("FILTERBANK(0, 0, 0.2, 1, 0, 0, 0, 30000, 0.1, 1)")[0], held),
              0);
}

TEST(FILTERBANK, NeedsWholeBands)
{
    Host host;
    host.setInput({Signal(4410, 1000)});
    // Zero bands count as whole: the note is accepted and stays silent.
    EXPECT_EQ(peak(host.play("FILTERBANK(0, 0, 0.1, 1, 0, 0, 0.5)")[0]), 0);
    // The first score lacks the gain of its band, and the second ends before the band arguments
    // begin.
    for (const char* score :
         {"FILTERBANK(0, 0, 1, 1, 0, 0, 0.5, 440, 0.1)", "FILTERBANK(0, 0, 1, 1, 0)"})
        EXPECT_THAT(host.refusal(score), HasSubstr("For each band, need cf, bw, and amp."));
    EXPECT_THAT(host.refusal("FILTERBANK(0, 0, 1, 1, 0, 1, 0.5, 440, 0.1, 1)"),
                HasSubstr("You asked for channel 1 of a 1-channel file."));
}

}  // namespace
}  // namespace vornic::test
