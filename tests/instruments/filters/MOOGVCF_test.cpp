#include "base/messages.h"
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

/// The ladder as published, in single precision and unbounded, on samples at full scale 32768.
Signal ladder(Samples input, float cutoff, float resonance)
{
    const float f = 2 * cutoff / 44100, q1 = 1 - f;
    const float p = f + 0.8f * f * q1, k = 2 * p - 1;
    const float q = resonance * (1 + 0.5f * q1 * (1 - q1 + 5.6f * q1 * q1));
    float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0;
    Signal out;
    for (const float x : input) {
        const float in = x * 3.0517578125e-05f - q * b4;
        const float c1 = (in + b0) * p - b1 * k, c2 = (b1 + c1) * p - b2 * k;
        const float c3 = (b2 + c2) * p - b3 * k;
        float c4 = (b3 + c3) * p - b4 * k;
        c4 -= c4 * c4 * c4 * 0.166667f;
        b0 = in, b1 = c1, b2 = c2, b3 = c3, b4 = c4;
        out.push_back(b4 * 32768);
    }
    return out;
}

TEST(MOOGVCF, KeepsEveryStableSettingAsPublished)
{
    // Settings whose unbounded ladder stays finite: a resonance far above the onset of
    // self-oscillation, and a cutoff next to half the rate. The square wave passes the host's
    // scaling exactly.
    struct Case {
        float cutoff, resonance, level;
    };
    const Case cases[] = {{1000, 6, 16383.5}, {1000, 8, 32767}, {22000, 0.5, 32767}};
    for (const auto& [cutoff, resonance, level] : cases) {
        Host host({.channels = 1});
        Signal square(44100);
        for (size_t i = 0; i < square.size(); ++i)
            square[i] = (i / 1500) % 2 ? -level : level;
        host.setInput({square});
        const Signal out =
            host.play(formatted("MOOGVCF(0, 0, 1, 1, 0, 0.5, 0, %g, %g)", cutoff, resonance))[0];
        const Signal expected = ladder(square, cutoff, resonance);
        EXPECT_LT(maxDifference(Samples(out).first(44100), expected), 0.01)
            << cutoff << " " << resonance;
    }
}

TEST(MOOGVCF, StaysFiniteBeyondItsStableRangeAndBypasses)
{
    Host host({.channels = 1});
    host.setInput({noise(44100, 32768)});
    for (const char* settings : {"30000, 0", "23000, 1", "1000, 1000000", "22050, 4", "-500, 2",
                                 "5000, 1000000000000000000000000000000"}) {
        const Signal out =
            host.play(std::string("MOOGVCF(0, 0, 1, 1, 0, 0.5, 0, ") + settings + ")")[0];
        EXPECT_TRUE(allFinite(out)) << settings;
        // The cubic gives at most sqrt(12) of full scale.
        EXPECT_LT(peak(out), 3.4642 * 32768) << settings;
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
