/*
 * Drives the toolkit's filters, delay lines, curves and noise with short signals and compares the
 * results with values worked out by hand. The filter and delay tests mostly go through responseOf,
 * whose impulse response is then measured for gain or for the places where it is not silent. The
 * sample rate belongs to the whole toolkit, so the test that changes it puts kRate back at its
 * end.
 */
#include "dsp/toolkit/Noise.h"
#include "dsp/toolkit/delays.h"
#include "dsp/toolkit/lookups.h"
#include "dsp/toolkit/support.h"

#include <numeric>

namespace vornic::toolkit {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::IsEmpty;

// Takes the block by value: the impulse runs through a copy that starts from the caller's present
// state, and the caller's block stays as it was.
Signal responseOf(auto block, int frames = 4000)
{
    return process(impulse(frames), [&](double x) { return block.tick(x); });
}

TEST(ToolkitCore, TheRateIgnoresNonsenseAndTunesWhatIsDesignedAfterIt)
{
    for (double rate : {8000.0, 0.0, -1.0, double(NAN)})
        Toolkit::setSampleRate(rate);
    EXPECT_EQ(Toolkit::sampleRate(), 8000);

    BiQuad resonator;
    resonator.setResonance(1000, 0.99, true);
    EXPECT_NEAR(gainAt(responseOf(resonator), 1000, 8000), 1, 0.001);
    EXPECT_NEAR(gainAt(responseOf(resonator), 0, 8000), 0, 1e-6);
    Toolkit::setSampleRate(kRate);
}

TEST(ToolkitFilters, DesignsHaveTheirTextbookResponses)
{
    constexpr double kNyquist = kRate / 2;
    EXPECT_NEAR(gainAt(responseOf(OnePole()), 0), 1, 1e-6);
    // A pole at 0.9 with a gain of 1 at 0 Hz weighs the input by 0.1, which leaves 0.1 / (1 + 0.9)
    // at Nyquist.
    EXPECT_NEAR(gainAt(responseOf(OnePole()), kNyquist), 0.1 / 1.9, 1e-6);
    EXPECT_NEAR(gainAt(responseOf(OnePole(-0.5)), kNyquist), 1, 1e-6);
    EXPECT_NEAR(gainAt(responseOf(OneZero()), kNyquist), 0, 1e-6);
    EXPECT_NEAR(gainAt(responseOf(OneZero(0.5)), 0), 1.0 / 3, 1e-6);

    BiQuad notch;
    notch.setNotch(3000, 1);
    EXPECT_NEAR(gainAt(responseOf(notch), 3000), 0, 1e-6);

    PoleZero filter;
    filter.setBlockZero();
    EXPECT_NEAR(gainAt(responseOf(filter), 0), 0, 1e-6);
    EXPECT_NEAR(gainAt(responseOf(filter), kNyquist), 2 / 1.99, 1e-6);
    filter.setAllpass(0.6);
    filter.setGain(2);
    for (double hz : {0, 700, 15000})
        EXPECT_NEAR(gainAt(responseOf(filter), hz), 2, 1e-6);
}

TEST(ToolkitFilters, TheGeneralFilterNormalisesAndRefusesImpossibleCoefficients)
{
    // y = x + 2 x1 + 0.5 y1 - 0.25 y2
    Filter filter(std::array{2.0, 4.0}, std::array{2.0, -1.0, 0.5});
    // Division by the leading 2 gives the equation above. The impulse then yields 1, 2 + 0.5 =
    // 2.5, 1.25 - 0.25 = 1 and 0.5 - 0.625 = -0.125.
    std::array samples{1.0, 0.0, 0.0, 0.0};
    filter.tick(samples);
    EXPECT_THAT(samples, ElementsAre(1, 2.5, 1, -0.125));
    EXPECT_EQ(filter.lastOut(), -0.125);

    EXPECT_THROW(filter.setNumerator({}), ToolkitError);
    EXPECT_THROW(filter.setCoefficients(std::array{9.0}, std::array{0.0}), ToolkitError);
    // The history must go first, since responseOf would copy it. The old response then shows that
    // the refused 9 was not taken over.
    filter.clear();
    EXPECT_THAT(responseOf(filter, 2), ElementsAre(1, 2.5));
}

TEST(ToolkitDelays, AnImpulseComesOutAfterTheDelay)
{
    EXPECT_THAT(indicesAbove(responseOf(Delay(3, 10))), ElementsAre(3));
    EXPECT_THAT(indicesAbove(responseOf(Delay(0, 10))), ElementsAre(0));
    EXPECT_THAT(indicesAbove(responseOf(DelayL(5000, 5000), 6000)), ElementsAre(5000));
    EXPECT_THAT(responseOf(DelayL(2.25, 3), 5), ElementsAre(0, 0, 0.75, 0.25, 0));

    for (double delay : {0.5, 1.0, 3.3, 3.7, 10.0}) {
        const Signal response = responseOf(DelayA(delay, 10), 100);
        // An allpass response sums to 1, so the sum of index times value needs no division to be
        // the mean delay.
        double centroid = 0;  // the delay at low frequencies
        for (int i = 0; i < 100; ++i)
            centroid += i * response[i];
        EXPECT_NEAR(centroid, delay, 1e-5);
        EXPECT_NEAR(gainAt(response, 15000), 1, 1e-6);
    }
}

TEST(ToolkitDelays, ALineShowsWhatItHolds)
{
    Delay line(3, 4);
    for (int x = 1; x <= 7; ++x)
        line.tick(x);
    EXPECT_EQ(line.energy(), 25 + 36 + 49);
    EXPECT_EQ(line.contentsAt(1), 7);
    // The line holds 5, 6 and 7, newest first, so a position past the delay of 3 falls back to the
    // oldest, 5.
    EXPECT_THAT(advisoriesOf([&] { EXPECT_EQ(line.contentsAt(9), 5); }),
                ElementsAre("Delay:  contentsAt (9) too big!\n"));
    EXPECT_EQ(line.nextOut(), 5);

    DelayL linear(1.5, 4);
    linear.tick(8);
    EXPECT_EQ(linear.nextOut(), 4);
    EXPECT_EQ(linear.tick(0), 4);
}

TEST(ToolkitDelays, ADelayThatDoesNotFitIsClampedAndReported)
{
    Delay whole(3, 10);
    DelayL linear(3, 10);
    DelayA allpass(3, 10);
    EXPECT_THAT(advisoriesOf([&] { linear.setDelay(0.25); }), IsEmpty());
    EXPECT_THAT(advisoriesOf([&] {
                    whole.setDelay(20);
                    linear.setDelay(-1);
                    allpass.setDelay(0.2);
                }),
                ElementsAre("Delay:  setDelay (20) too big!\n",
                            "DelayL:  setDelay (-1.000000) less than 0.5 not possible!\n",
                            "DelayA:  setDelay (0.200000) less than 0.5 not possible!\n"));
    EXPECT_THAT(indicesAbove(responseOf(whole)), ElementsAre(10));
    EXPECT_THAT(indicesAbove(responseOf(linear)), ElementsAre(0));
    // The first sample is the allpass coefficient, (1 - 0.5) / (1 + 0.5) = 1/3, which shows that
    // 0.2 became 0.5.
    EXPECT_NEAR(responseOf(allpass)[0], 1.0 / 3, 1e-6);

    linear.setDelay(NAN);
    EXPECT_THAT(indicesAbove(responseOf(linear)), ElementsAre(0));
    allpass.setDelay(INFINITY);
    EXPECT_THAT(indicesAbove(responseOf(allpass)), ElementsAre(10));
}

TEST(ToolkitCurves, GiveTheValuesWorkedOutByHand)
{
    // The values fit x(x² - 1): 0.5 * -0.75 = -0.375, while 2 * 3 = 6 is held to 1.
    EXPECT_EQ(JetTabl().tick(0.5), -0.375);
    EXPECT_EQ(JetTabl().tick(2), 1);
    EXPECT_EQ(ReedTabl().tick(0), 0.6);
    EXPECT_EQ(ReedTabl().tick(2.5), -1);
    EXPECT_EQ(BowTabl().tick(1), 1);
    EXPECT_DOUBLE_EQ(BowTabl(5).tick(-0.25), 1.0 / 16);
}

TEST(ToolkitNoise, IsUniformAndUnrelatedBetweenObjects)
{
    Noise one, other;
    const Signal a = collect(100000, [&] { return one.tick(); });
    const Signal b = collect(100000, [&] { return other.tick(); });
    EXPECT_NEAR(peak(a), 0.9995, 0.0005001);
    EXPECT_NEAR(rms(a), std::sqrt(1.0 / 3), 0.005);
    EXPECT_NEAR(std::reduce(a.begin(), a.end(), 0.0) / a.size(), 0, 0.01);
    // Two objects with the same sequence would give the mean square here, about 1/3, instead of 0.
    EXPECT_NEAR(std::inner_product(a.begin(), a.end(), b.begin(), 0.0) / a.size(), 0, 0.005);
}

}  // namespace
}  // namespace vornic::toolkit
