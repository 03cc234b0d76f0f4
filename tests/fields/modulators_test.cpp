/*
 * Checks the random generators against a known sequence and against the widths of their
 * distributions, then the fields that read such a generator or a wave at a given frequency. Seeds
 * are fixed, so each run draws the same numbers. The expected values count reads exactly, because
 * a field moves on with its reads and not with the position it is given.
 */
#include "fields/modulators.h"

#include "fields/fixtures.h"

#include <algorithm>
#include <cmath>

namespace vornic::test {
namespace {

Array draws(Random& generator, int count)
{
    Array values(count);
    for (double& value : values)
        value = generator.value();
    return values;
}

// From seed 1 the steps are those of the C standard's sample rand(): 16838, 5758, 10113, 17515.
TEST(Random, DrawsFromTheKnownSequence)
{
    // A range of 0 to 32768 shows the steps as they are. Low and high take the smaller and the
    // larger of two steps, and triangle their mean: (16838 + 5758) / 2 = 11298. Prob takes its
    // side of the middle from one step, up for 16838 and down for 10113, and its distance from the
    // next.
    const std::pair<const char*, Array> cases[] = {
        {"even", {16838, 5758}},
        {"low", {5758, 10113}},
        {"high", {16838, 17515}},
        {"triangle", {11298, 13814}},
        {"prob", {16384 + 5758 / 2.0, 16384 - 17515 / 2.0}},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(draws(*makeRandom(*distributionNamed(name), 0, 32768, 16384, 1, 1), 2), expected)
            << name;
}

TEST(Random, BellsHaveTheirWidths)
{
    // Half of a normal law lies within 0.674 deviations, half of Cauchy's within its scale.
    const std::pair<const char*, double> cases[] = {{"gaussian", 0.674 / 6}, {"cauchy", 0.00628}};
    for (const auto& [name, halfWidth] : cases) {
        const Array values = draws(*makeRandom(*distributionNamed(name), 2, 3, 0, 0, 5), 20000);
        EXPECT_THAT(values, testing::Each(testing::DoubleNear(2.5, 0.5)));
        const auto inside = [width = halfWidth](double x) { return std::abs(x - 2.5) < width; };
        // The count of 20000 even chances has a deviation of about 71, so 300 allows for more than
        // four of them.
        EXPECT_NEAR(std::ranges::count_if(values, inside), 10000, 300) << name;
    }
}

TEST(Random, ProbEndsWhenNoDrawFits)
{
    // The third generator has its minimum above its maximum, so no draw can lie between them; it
    // must still return.
    ProbRandom ends(0, 1, 0.5, 0, 1), rounded(0.3, 0.9, 0.31, 0, 1), empty(1, 0, 0.5, 1, 1);
    EXPECT_THAT(draws(ends, 20), testing::Each(testing::AnyOf(0, 1)));
    EXPECT_EQ(rounded.value(), 0.9);
    EXPECT_NEAR(empty.value(), 0.5, 0.5);
}

Ref<PField> randomField(Ref<PField> frequency, Ref<PField> max = constant(32768))
{
    // The generator gives 0 to 1 and the field scales that to 0 to max, so the default max shows
    // the raw steps of seed 1.
    return makeRef<RandomPField>(1000, makeRef<LinearRandom>(0, 1, 1), frequency, constant(0), max);
}

TEST(RandomPField, HoldsForOneReadMoreThanItsPeriod)
{
    // 1000 reads a second at a frequency of 10 make a period of 100 reads, and the new draw comes
    // only after 101.
    Array expected(101, 16838);
    expected.push_back(5758);
    EXPECT_EQ(reads(randomField(constant(10)), 102), expected);
    EXPECT_EQ(reads(randomField(constant(1001)), 3), (Array{16838, 5758, 10113}));
    EXPECT_EQ(reads(randomField(constant(0)), 5000), Array(5000, 16838));
}

TEST(RandomPField, ANewRangeWaitsForTheNextDraw)
{
    const auto field = randomField(constant(1000), tableOf({32768, 65536}));
    EXPECT_EQ(field->doubleValue(0.0), 16838);
    EXPECT_EQ(field->peek(1.0), 16838);
    EXPECT_EQ(field->doubleValue(1.0), 16838);
    // The period is one read, so the first draw lasts for two; the peek between them does not
    // count. Only the third read takes up the maximum of 65536, which doubles the step.
    EXPECT_EQ(field->doubleValue(1.0), 2 * 5758);
}

TEST(RandomPField, DrawsAtOnceThoughItsFrequencyHasFallen)
{
    EXPECT_EQ(randomField(tableOf({100, 1}))->doubleValue(1.0), 16838);
}

TEST(LFOPField, StepsThroughItsWave)
{
    const struct {
        double frequency;
        LFOPField::Reader reader;
        // At 8 reads a second and a frequency of 1, four entries last two reads each. The
        // interpolated 3 lies between the last entry, 6, and the first, since the wave wraps. An
        // infinite frequency stays at the start.
        Array expected;
    } cases[] = {
        {1, LFOPField::Interpolate1stOrder, {0, 1, 2, 3, 4, 5, 6, 3, 0}},
        {1, LFOPField::Truncate, {0, 0, 2, 2, 4, 4, 6, 6, 0}},
        {-2, LFOPField::Truncate, {0, 6, 4, 2, 0}},
        {INFINITY, LFOPField::Truncate, {0, 0}},
    };
    for (const auto& [frequency, reader, expected] : cases) {
        const auto lfo = makeRef<LFOPField>(8, tableOf({0, 2, 4, 6}), constant(frequency), reader);
        for (double value : expected) {
            EXPECT_EQ(lfo->peek(0), value) << frequency;
            // The position of 7 must make no difference, and the peek before it must not have
            // moved the wave.
            EXPECT_EQ(lfo->doubleValue(7), value) << frequency;
        }
    }
}

}  // namespace
}  // namespace vornic::test
