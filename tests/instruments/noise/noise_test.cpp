#include "base/messages.h"
#include "dsp/timeSeed.h"
#include "support/Host.h"
#include "support/timing.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vornic::test {
namespace {

using testing::HasSubstr;

/// The shared random sequence, worked out from its definition.
struct SharedSequence {
    uint32_t state;
    float next()
    {
        state = state * 1103515245u + 12345u;
        return static_cast<float>((state >> 16) & 32767) / 16384 - 1;
    }
};

Signal mono(const std::string& score)
{
    return Host({.channels = 1}).play(score)[0];
}

TEST(NoiseGenerators, DrawFromTheSharedSequenceAsWorkedOutByHand)
{
    const Signal white = mono("srand(7) NOISE(0, 0.01, 1000)");
    SharedSequence r{7};
    for (int i = 0; i < 100; ++i)
        ASSERT_FLOAT_EQ(white[i], 1000 * r.next()) << i;

    // From 0 the walk cannot reach ±8 in eight steps, so nothing is drawn again.
    const Signal brown = mono("srand(7) BROWN(0, 0.01, 1000)");
    r = {7};
    double walk = 0;
    for (int i = 0; i < 8; ++i) {
        walk += r.next();
        ASSERT_NEAR(brown[i], 1000 * walk / 8, 1e-3) << i;
    }

    // The recurrence in the precision of each step, whose chaos soon shows any other: y1 starts
    // as the double product of the first value and 0.1.
    const Signal crackle = mono("srand(4) CRACKLE(0, 0.05, 1000)");
    r = {4};
    float y1 = static_cast<float>(r.next() * 0.1), y2 = 0, y3 = 0;
    for (int i = 0; i < 2205; ++i) {
        float y = static_cast<float>(std::abs(y3 + (0.03 - y2) - 1.05f * y1));
        y3 = std::exchange(y2, std::exchange(y1, y));
        if (y > 0.3)
            y = y1 = 0.2f;
        ASSERT_FLOAT_EQ(crackle[i], y * 1000 * 5) << i;
    }
    EXPECT_EQ(crackle, mono("srand(4) CRACKLE(0, 0.05, 1000, 1)"));
}

TEST(CRACKLE, StartsAgainFromTwoTenthsAboveThreeTenths)
{
    // Seed 20358 makes the first value of the sequence -0.5, so y1 starts at -0.05.
    SharedSequence r{20358};
    const auto y1 = static_cast<float>(r.next() * 0.1);
    ASSERT_EQ(y1, -0.05f);
    // The chaos parameter c for which the first value |0.03 - c·y1| is the float nearest 0.3,
    // which lies above 0.3.
    const auto first = [&](float c) { return static_cast<float>(std::abs(0.03 - c * y1)); };
    float c = 5.4f;
    while (first(c) < 0.3f)
        c = std::nextafter(c, 10.0f);
    while (first(c) > 0.3f)
        c = std::nextafter(c, 0.0f);
    ASSERT_EQ(first(c), 0.3f);
    ASSERT_GT(double(0.3f), 0.3);
    double p3 = (c - 0.83) / 0.22;
    while (static_cast<float>(p3 * 0.22 + 0.83) != c)
        p3 = std::nextafter(p3, static_cast<float>(p3 * 0.22 + 0.83) < c ? 100.0 : 0.0);

    const Signal out = mono(formatted("srand(20358) CRACKLE(0, 0.01, 1000, %.17g)", p3));
    EXPECT_FLOAT_EQ(out[0], 0.2f * 5 * 1000);
}

TEST(NoiseGenerators, StayWithinTheirBounds)
{
    const std::pair<const char*, double> cases[] = {
        {"NOISE(0, 2, 1000)", 1000},
        {"BROWN(0, 2, 1000)", 1000},
        {"CRACKLE(0, 2, 1000, 2.5)", 1500},
        {"HENON(0, 2, 1000)", 1000},
        {"HENON(0, 2, 1000, 3, 0.3)", 1000},  // runs away between restarts
        {"LATOOCARFIAN(0, 2, 1000, 1.5, -1.8, 1.3, 0.9)", 1000},
        {"DUST(0, 2, 1000, 2000)", 1000},
    };
    for (const auto& [score, bound] : cases) {
        const Signal out = mono(score);
        EXPECT_TRUE(allFinite(out)) << score;
        EXPECT_LE(peak(out), bound) << score;
        EXPECT_GT(peak(out), bound / 4) << score;
    }
    const Signal brown = mono("BROWN(0, 2, 8000)");
    double largestStep = 0;
    for (size_t i = 1; i < 2 * 44100; ++i)
        largestStep = std::max(largestStep, double(std::abs(brown[i] - brown[i - 1])));
    EXPECT_LE(largestStep, 1000.01);
}

TEST(NoiseGenerators, PanToTheMiddleUnlessToldAndRefuseMoreThanTwoOutputs)
{
    const char* calls[] = {"NOISE(0, 0.1, 1000%s)",
                           "BROWN(0, 0.1, 1000%s)",
                           "PINK(0, 0.1, 1000%s)",
                           "CRACKLE(0, 0.1, 1000, 1%s)",
                           "HENON(0, 0.1, 1000, 1.4, 0.3, 1, 1, 1000%s)",
                           "LATOOCARFIAN(0, 0.1, 1000, 2.871, 2.75, 1, 0.75, 0.5, 0.5%s)",
                           "DUST(0, 0.1, 1000, 2000, -1, 3%s)"};
    for (const char* call : calls) {
        const Sound middle = Host().play("srand(3) " + formatted(call, ""));
        EXPECT_EQ(middle[0], middle[1]) << call;
        // The heights of DUST's impulses differ from run to run, but not between its channels.
        const Sound left = Host().play("srand(3) " + formatted(call, ", 0.8"));
        const bool same = !std::string_view(call).starts_with("DUST");
        for (size_t i = 0; i < left[0].size(); ++i) {
            ASSERT_NEAR(left[0][i], 4 * left[1][i], 1e-3) << call;
            if (same) {
                ASSERT_NEAR(left[0][i], 1.6f * middle[0][i], 1e-3) << call;
            }
        }
        EXPECT_GT(peak(left[0]), 0) << call;

        Host quad({.channels = 4});
        if (std::string_view(call).starts_with("NOISE")) {
            EXPECT_EQ(quad.parse(formatted(call, "")), 0);
        } else {
            EXPECT_THAT(quad.refusal(formatted(call, "")),
                        HasSubstr("]:  Use mono or stereo output only."));
        }
    }
}

TEST(NOISE, FollowsTableOneAndReadsNothingBeyondItsFields)
{
    const Signal out = mono(R"(
        makegen(1, 7, 1000, 1, 1000, 0)
        NOISE(0, 1, 1000))");
    // The envelope moves at control points, every 44 frames.
    for (int i = 0; i < 44100; ++i)
        ASSERT_LE(std::abs(out[i]), 1000 * (1 - i / 44 * 44 / 44100.0) + 1.1) << i;
    EXPECT_GT(peak(between(out, 0.2, 0.21)), 0.97 * 790);
    EXPECT_GT(peak(between(out, 0.7, 0.71)), 0.97 * 290);
    EXPECT_EQ(peak(mono("NOISE(0, 0.1)")), 0);
}

/// The mean power of a noise near a frequency, from many short stretches.
double powerNear(Samples noise, double hz)
{
    constexpr size_t kStretch = 4096;
    double sum = 0;
    int count = 0;
    for (size_t at = 0; at + kStretch <= noise.size(); at += kStretch)
        for (double f = hz * 0.95; f < hz * 1.05; f += hz * 0.01, ++count)
            sum += std::pow(amplitudeAt(noise.subspan(at, kStretch), f), 2);
    return sum / count;
}

TEST(PINK, FallsByThreeDecibelsAnOctaveWhereNOISEIsFlat)
{
    const Signal pink = mono("PINK(0, 8, 10000)");
    const Signal white = mono("NOISE(0, 8, 10000)");
    for (double hz = 100; hz < 2000; hz *= 4) {
        const double fall = 10 * std::log10(powerNear(pink, 4 * hz) / powerNear(pink, hz));
        EXPECT_NEAR(fall, -6.02, 1) << hz;
        const double flat = 10 * std::log10(powerNear(white, 4 * hz) / powerNear(white, hz));
        EXPECT_NEAR(flat, 0, 1) << hz;
    }
}

TEST(DUST, PlacesImpulsesAtItsDensityAndByItsSeed)
{
    const auto impulses = [](const std::string& score) { return indicesAbove(mono(score)); };
    // A fixed seed, so that the count is not a draw at each run: 2000 give or take 45 at random.
    const size_t count = impulses("DUST(0, 4, 1000, 500, -1, 17)").size();
    EXPECT_NEAR(count, 2000, 150);
    EXPECT_TRUE(impulses("DUST(0, 1, 1000, 0)").empty());
    // Each of 4410 frames has one, of which one in 32768 may have a height of 0.
    EXPECT_GE(impulses("DUST(0, 0.1, 1000, 44100)").size(), 4405u);

    // The seed places the impulses; their heights come from the clock, which is held still here,
    // since an impulse of height 0 (one in 32768) would hide where it is.
    fixSeedClock(4242);
    const std::string seeded = "DUST(0, 1, 1000, 300, 0, 17)";
    EXPECT_EQ(impulses(seeded), impulses(seeded));
    EXPECT_NE(impulses(seeded), impulses("DUST(0, 1, 1000, 300, 0, 18)"));
    fixSeedClock(SeedClock::kRunning);

    const Signal positive = mono("DUST(0, 1, 1000, 5000, 0)");
    const Signal both = mono("DUST(0, 1, 1000, 5000, -1)");
    EXPECT_GE(*std::ranges::min_element(positive), 0);
    EXPECT_LT(*std::ranges::min_element(both), -500);
    EXPECT_GT(*std::ranges::max_element(both), 500);

    EXPECT_THAT(Host().refusal("DUST(0, 1, 1000, 5, 0.5)"),
                HasSubstr("[DUST]:  p[4] range minimum must be either -1 or 0."));
}

TEST(HENON, StartsItsOrbitAgainAtItsRate)
{
    const Signal out = mono("HENON(0, 1, 1000)");
    // x' = y + 1 - 1.4 x², y = 0.3 x, from x = y = 1 and a previous x of 0.
    EXPECT_NEAR(out[0], 600, 1e-2);
    EXPECT_NEAR(out[1], 496, 1e-2);
    EXPECT_NEAR(out[2], 1000 * (0.18 + 1 - 1.4 * 0.496 * 0.496), 1e-2);
    EXPECT_NEAR(out[44], 600, 1e-2);  // 44100 / 1000 frames later

    const Signal slower = mono("HENON(0, 1, 1000, 1.4, 0.3, 1, 1, 441)");
    EXPECT_NEAR(strongestFrequency(slower, 300, 600), 441, 0.5);
    // A rate that is not a positive number starts it again at every frame.
    for (const char* rate : {"-5", "0/0"}) {
        const Signal each = mono(formatted("HENON(0, 0.01, 1000, 1.4, 0.3, 1, 1, %s)", rate));
        for (int i = 0; i < 441; ++i)
            ASSERT_NEAR(each[i], 600, 1e-2) << rate << " " << i;
    }

    // An orbit that runs away is silent until the restart, which starts it afresh.
    const Signal wild = mono("HENON(0, 1, 1000, 3, 0.3)");
    EXPECT_TRUE(allFinite(wild));
    for (int restart = 0; restart < 44100; restart += 44)
        ASSERT_FLOAT_EQ(wild[restart], -1000) << restart;
}

TEST(LATOOCARFIAN, FoldsWhatLeavesTheUnitRange)
{
    const Signal out = mono("LATOOCARFIAN(0, 1, 1000)");
    const float x = 2 * std::sin(2.75f * 0.5f);
    const float y = 1.75f * std::sin(2.871f * 0.5f);
    EXPECT_NEAR(out[0], 1000 * std::sin(x), 1e-2);
    const float next = std::sin(2.75f * y) + std::sin(2.75f * x);
    EXPECT_NEAR(out[1], 1000 * (std::abs(next) <= 1 ? next : std::sin(next)), 1e-2);
}

TEST(NoiseGenerators, RenderFastAndAllocateNothingInATick)
{
    const char* notes[] = {"NOISE(0, 10, 1000)",       "BROWN(0, 10, 1000)",   "PINK(0, 10, 1000)",
                           "DUST(0, 10, 1000, 100)",   "CRACKLE(0, 10, 1000)", "HENON(0, 10, 1000)",
                           "LATOOCARFIAN(0, 10, 1000)"};
    expectFastAndAllocationFree("", notes, 10);
}

}  // namespace
}  // namespace vornic::test
