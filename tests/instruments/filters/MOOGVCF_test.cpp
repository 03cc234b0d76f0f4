#include "support/Host.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vornic::test {
namespace {

using testing::HasSubstr;

TEST(MOOGVCF, IsAFourPoleLowpassThatResonatesAtItsCutoff)
{
    Host host({.channels = 1});
    const auto amplitude = [&](double hz, const char* resonance) {
        host.setInput({sine(hz, 44100, 1000)});
        const Signal out =
            host.play(std::string("MOOGVCF(0, 0, 1, 1, 0, 0.5, 0, 1000, ") + resonance + ")")[0];
        return amplitudeAt(between(out, 0.5, 1), hz);
    };
    // Without resonance it passes low frequencies and falls by about 24 dB an octave.
    EXPECT_NEAR(amplitude(50, "0"), 1000, 10);
    const double twoUp = amplitude(4000, "0"), threeUp = amplitude(8000, "0");
    EXPECT_LT(twoUp, 10);
    EXPECT_NEAR(decibels(threeUp / twoUp), -24, 3);
    // Resonance lifts the cutoff over the passband.
    EXPECT_GT(amplitude(1000, "3"), 2 * amplitude(50, "3"));
}

TEST(MOOGVCF, StaysFiniteBeyondItsStableRangeAndBypasses)
{
    Host host({.channels = 1});
    host.setInput({noise(44100, 32768)});
    for (const char* settings : {"30000, 0", "1000, 1000000", "22050, 4", "-500, 2"}) {
        const Signal out =
            host.play(std::string("MOOGVCF(0, 0, 1, 1, 0, 0.5, 0, ") + settings + ")")[0];
        EXPECT_TRUE(allFinite(out)) << settings;
        EXPECT_LT(peak(out), 32768) << settings;
    }
    host.setInput({Signal(4410, 100)});
    const Signal bypassed = host.play("MOOGVCF(0, 0, 0.1, 3, 0, 0.5, 1, 1000, 0)")[0];
    EXPECT_FLOAT_EQ(bypassed[100], 100);
}

TEST(MOOGVCF, FallsBackOnNumberedTables)
{
    Host host({.channels = 1});
    host.setInput({Signal(44100, 100)});
    EXPECT_THAT(host.refusal("MOOGVCF(0, 0, 1, 1, 0, 0.5, 0)"),
                HasSubstr("[MOOGVCF]:  Either use the cutoff frequency pfield (p7)"));
    EXPECT_THAT(host.refusal("MOOGVCF(0, 0, 1, 1, 0, 0.5, 0, 1000)"),
                HasSubstr("[MOOGVCF]:  Either use the resonance pfield (p8)"));
    EXPECT_THAT(host.refusal("MOOGVCF(0, 0, 1, 1, 1, 0.5, 0, 1000, 0)"),
                HasSubstr("[MOOGVCF]:  You asked for channel 1 of a 1-channel file."));
    host.parse("makegen(3, 18, 100, 0, 0, 1, 0)");
    const Signal out = host.play("MOOGVCF(0, 0, 1, 1, 0, 0.5, 0, 1000)")[0];
    // The DC gain of the ladder is 1, less the cubic's little bit.
    EXPECT_NEAR(out[30000], 100, 0.1);
}

}  // namespace
}  // namespace vornic::test
