#include "support/Host.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vornic::test {
namespace {

using testing::HasSubstr;

/// An impulse through a mono FLANGE note with a 441-frame maximum delay, wet only.
Signal flanged(Host& host, const std::string& resonance, const std::string& depth,
               const std::string& rest)
{
    host.setInput({impulse(22050, 1000)});
    return host.play("FLANGE(0, 0, 0.5, 1, " + resonance + ", 0.01, " + depth + ", 1, 1" + rest +
                     ")")[0];
}

/// The centre of the samples' magnitudes, in frames.
double centreOf(Samples signal)
{
    double sum = 0, weighted = 0;
    for (size_t i = 0; i < signal.size(); ++i) {
        sum += std::abs(signal[i]);
        weighted += i * std::abs(signal[i]);
    }
    return weighted / sum;
}

TEST(FLANGE, DelaysBySweepingDownFromTheMaximum)
{
    Host host({.channels = 1});
    // Depth 0 holds the delay at the maximum; with no resonance the comb is a plain delay.
    const Signal held = flanged(host, "0", "0", ", 0");
    EXPECT_THAT(indicesAbove(held, 1e-3), testing::ElementsAre(441));
    EXPECT_FLOAT_EQ(held[441], 1000);
    // A waveform that stays at 0 puts the delay at 1 - depth / 2 of the maximum.
    const std::string flat = R"(, 0, 0, 0.5, 0, maketable("literal", "nonorm", 2, 0, 0))";
    EXPECT_NEAR(centreOf(flanged(host, "0", "50", flat)), 441 * 0.75, 1e-3);
    EXPECT_NEAR(centreOf(flanged(host, "0", "20", flat)), 441 * 0.9, 1e-3);
    // A waveform beyond ±1 sweeps the delay outside 0 to 441 frames, and the comb's line of
    // 2 × 441 + 2 = 884 frames wraps it round: a delay of 441 + 2 × 441 = 1323 frames sounds
    // 1323 - 884 = 439 frames late, and one of 441 - 3 × 441 = -882 frames 884 - 882 = 2 late.
    const auto wild = [&](const char* value) {
        return indicesAbove(flanged(host, "0", "100",
                                    std::string(R"(, 0, 0, 0.5, 0, maketable("literal", "nonorm", )"
                                                R"(2, )") +
                                        value + ", " + value + ")"),
                            1e-3);
    };
    EXPECT_THAT(wild("-5"), testing::ElementsAre(439));
    EXPECT_THAT(wild("5"), testing::ElementsAre(2));
}

TEST(FLANGE, RecirculatesOrNotchesByItsType)
{
    Host host({.channels = 1});
    // Resonance is the comb's reverb time: a 1 s decay gives an echo 0.001^(0.01) as loud. The
    // comb feeds back its last output, so that the loop is a frame longer than the delay.
    const Signal comb = flanged(host, "1", "0", ", 0");
    EXPECT_THAT(indicesAbove(between(comb, 0, 1400.5 / kRate), 1e-3),
                testing::ElementsAre(441, 883, 1325));
    EXPECT_NEAR(comb[883] / comb[441], std::pow(0.001, 0.01), 1e-4);
    // Negative resonance inverts the feedback.
    EXPECT_NEAR(flanged(host, "-1", "0", ", 0")[883], -comb[883], 1e-2);
    // The notch adds one copy, scaled by five times the resonance.
    for (const char* type : {R"("FIR")", R"("fir")", "1"}) {
        const Signal notch = flanged(host, "0.1", "0", std::string(", ") + type);
        EXPECT_THAT(indicesAbove(notch, 1e-3), testing::ElementsAre(0, 441)) << type;
        EXPECT_FLOAT_EQ(notch[441], 500) << type;
    }
    // An unknown type is reported, and the note plays the notch.
    const Signal odd = flanged(host, "0.1", "0", R"(, "FIX")");
    EXPECT_THAT(host.messages(),
                HasSubstr(R"([FLANGE]:  Flanger type must be either "IIR" or "FIR".)"));
    EXPECT_THAT(indicesAbove(odd, 1e-3), testing::ElementsAre(0, 441));
}

TEST(FLANGE, MixesPansAndRingsDown)
{
    Host host;
    host.setInput({Signal(22050, 100)});
    // Wet/dry 0 passes the amplified input; without a ring-down the note rings for |p4|.
    const Sound dry = host.play("FLANGE(0, 0, 0.5, 2, -2, 0.01, 50, 1, 0, 0, 0, 0.25)");
    EXPECT_FLOAT_EQ(dry[0][1000], 0.25f * 200);
    EXPECT_FLOAT_EQ(dry[1][1000], 0.75f * 200);
    EXPECT_EQ(dry[0].size(), 44100 * 5 / 2 / 256 * 256 + 256);
    EXPECT_THAT(host.messages(),
                HasSubstr("[FLANGE]:  No modulation wavetable specified, so using sine wave."));
}

TEST(FLANGE, RefusesWhatItCannotFlange)
{
    Host host;
    host.setInput({Signal(100, 1)});
    const std::pair<std::string, std::string> refusals[] = {
        {"FLANGE(0, 0, 1, 1, 0, 0.01, 101, 1)", "Modulation depth must be between 0 and 100."},
        {"FLANGE(0, 0, 1, 1, 0, 0.01, 50, 1, 1.5)", "Wet/dry mix must be between 0 and 1."},
        {"FLANGE(0, 0, 1, 1, 0, -0.01, 50, 1)", "Maximum delay time (p5) must be from 0 to"},
        {"FLANGE(0, 0, 1, 1, 0, 100000, 50, 1)", "Maximum delay time (p5) must be from 0 to"},
        {"FLANGE(0, 0, 1, 1, 0, 0.01, 50, 1, 0.5, 0, 1)",
         "You asked for channel 1 of a 1-channel file."},
    };
    for (const auto& [score, message] : refusals)
        EXPECT_THAT(host.refusal(score), HasSubstr("[FLANGE]:  " + message)) << score;
}

}  // namespace
}  // namespace vornic::test
