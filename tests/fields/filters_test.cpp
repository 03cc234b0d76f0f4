/*
 * Checks the fields that change another field's values, and the small classes that do their
 * arithmetic, read by read. Most of them keep state between reads, so the tests compare whole runs
 * of values and use peek to look without taking a step. The last test chains the stateful ones and
 * reads the chain from two threads.
 */
#include "fields/filters.h"

#include "fields/PFBusData.h"
#include "fields/fixtures.h"
#include "fields/modulators.h"
#include "support/TempDir.h"

#include <cmath>
#include <thread>

namespace vornic::test {
namespace {

/// Reads 1, 2, 3, ...
class Counter final : public SingleValuePField {
public:
    Counter() : SingleValuePField(0) {}
    using SingleValuePField::doubleValue;
    // Steps on each read whatever the position, so a filter that reads its input twice, or misses
    // a read, shows it in its values.
    double doubleValue(double) override { return setValue(value() + 1); }
};

TEST(QuantizePField, RoundsHalvesAwayFromZero)
{
    // 7 / 2 is 3.5, which rounds to 4 and gives 8. A quantum of 0 leaves the value as it is.
    const std::array<double, 3> cases[] = {{-2.5, 1, -3}, {2.4, 1, 2},       {2.5, 1, 3}, {7, 2, 8},
                                           {-7, 2, -8},   {0.3, 0.25, 0.25}, {5, 0, 5}};
    for (const auto& [value, quantum, expected] : cases)
        EXPECT_EQ(QuantizePField::quantizeValue(value, quantum), expected)
            << value << ' ' << quantum;
}

TEST(Constrainer, SearchesItsArrayOnlyWhenTheInputChanges)
{
    Array table = {0, 10};
    Constrainer constrainer(table.data(), 2);
    // The nearest entry to 4 is 0, and a strength of 0.5 goes half of the way there: 4 - 0.5 * 4 =
    // 2.
    EXPECT_EQ(constrainer.next(4, 0.5), 2);
    EXPECT_EQ(constrainer.next(4, 0), 4);
    table[0] = 100;  // the array is borrowed, and the target of the last input kept
    EXPECT_EQ(constrainer.next(4, 1), 0);
    // A new input searches the array again. With the old first entry of 0, 5 would be a tie and
    // give 0, so 10 shows that the 100 is seen.
    EXPECT_EQ(constrainer.next(5, 1), 10);

    Array even = {0, 8};
    EXPECT_EQ(Constrainer(even.data(), 2).next(4, 1), 0) << "a tie goes to the earlier entry";
}

TEST(Mapper, ReadsItsTableOnlyWhenTheInputChanges)
{
    const auto table = tableOf({1, 0});
    Mapper mapper(table.get(), 2, 4);
    // 3 lies halfway between 2 and 4, where the table reads 0.5; that value is then scaled back
    // onto the same range.
    EXPECT_EQ(mapper.next(3), 2 + 0.5 * 2);
    EXPECT_EQ(mapper.next(2.5), 2 + 0.75 * 2);
    table->store(0, 3);
    // peek reads the changed table, but it does not replace the value kept for 2.5, which next
    // gives again below.
    EXPECT_EQ(mapper.peek(2.5), 2 + 2.25 * 2);
    EXPECT_EQ(mapper.next(2.5), 2 + 0.75 * 2);
    EXPECT_EQ(mapper.next(2), 2 + 3 * 2);
    EXPECT_EQ(Mapper(tableOf({0, 1}).get(), 0, 1).next(0.3), 0.3);
}

TEST(DelayPField, DelaysByHalfAReadLessThanItsTime)
{
    // Making the field takes the count's 1, which fills the line; read i then feeds it i + 2.
    const std::pair<double, double> cases[] = {{0, 0},   {-5, 0},     {NAN, 0},  {0.25, 1.5},
                                               {1, 7.5}, {1.5, 11.5}, {5, 39.5}, {1e30, 1e30}};
    for (const auto& [time, delay] : cases) {
        Array expected;
        // At 8 reads a second a time of 1 delays by 8 - 0.5 = 7.5 reads. Read 6 would give 0.5 and
        // so still gives the 1 that fills the line; read 7 gives 1.5, between two inputs.
        for (int i = 0; i < 100; ++i)
            expected.push_back(std::max(i + 2 - delay, 1.0));
        EXPECT_EQ(reads(makeRef<DelayPField>(makeRef<Counter>(), 8, constant(time)), 100), expected)
            << time;
    }
}

TEST(DelayPField, FollowsATimeThatOutgrowsItsLine)
{
    const auto time = makeRef<RTNumberPField>(0.25);
    const auto delay = makeRef<DelayPField>(makeRef<Counter>(), 8, time);
    reads(delay, 21);
    time->set(5);
    // The count is 1 when the field is made, 22 after the first 21 reads and 122 after 100 more.
    // The new delay is 5 * 8 - 0.5 = 39.5 reads, so by then the filling from the change of time
    // has passed.
    EXPECT_EQ(reads(delay, 100).back(), 122 - 39.5);
}

TEST(SmoothPField, GlidesFromItsInitialValueAtTheLagsCutoff)
{
    const auto smooth = makeRef<SmoothPField>(constant(0), 1000, constant(50), 8);
    const double first = smooth->peek(0);
    const Array values = reads(smooth, 100);
    EXPECT_EQ(values[0], first);
    EXPECT_NEAR(first, 7.62, 0.01);
    // Each read shrinks the distance to 0 by the same factor, exp(-2 pi f / 1000). After 100
    // reads, or 0.1 s, the logarithm of the whole shrinkage divided by 0.1 * 2 pi gives back the
    // cutoff f.
    EXPECT_NEAR(std::log(8 / values[99]) / (0.1 * 2 * M_PI), 7.8125, 0.01);
}

TEST(DataFileWriterPField, MeetsTheFileRate)
{
    TempDir dir;
    // The input runs at 10 reads a second. A file at 5 takes every other value; one at 20 takes
    // the first value once and each later one twice.
    const std::pair<int, std::string> cases[] = {
        {10, "\1\2\3\4\5"}, {5, "\1\3\5"}, {20, "\1\2\2\3\3\4\4\5\5"}};
    for (const auto& [rate, expected] : cases) {
        EXPECT_EQ(reads(makeRef<DataFileWriterPField>(makeRef<Counter>(), "data", true, 10, rate,
                                                      DataFile::kByte, false),
                        5),
                  (Array{1, 2, 3, 4, 5}));
        EXPECT_EQ(readFile("data").substr(12), expected) << rate;
    }
}

// Under ThreadSanitizer this also shows that each of these fields guards its state.
TEST(StatefulFields, LoseNoStepBetweenTwoThreads)
{
    TempDir dir;
    constexpr int kReads = 5000;
    Array ramp(4 * kReads);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = i;
    // One cycle takes as many reads as the ramp has entries, so each read moves by one entry and
    // the value counts the reads. The ramp is twice as long as the reads of both threads together,
    // so it does not wrap.
    const auto lfo =
        makeRef<LFOPField>(ramp.size(), tableOf(ramp), constant(1), LFOPField::Truncate);
    const auto bus = makeRef<PFBusPField>(0, 0);
    Ref<PField> field =
        makeRef<RandomPField>(10, makeRef<LinearRandom>(0, 1, 1), lfo, bus, constant(1));
    field = makeRef<SmoothPField>(field, 10, constant(20));
    field = makeRef<DelayPField>(field, 10, constant(0.5));
    field = makeRef<MapPField>(field, tableOf({1, 0}));
    field = makeRef<ConstrainPField>(field, tableOf({0, 1}), constant(0.5));
    field = makeRef<DataFileWriterPField>(field, "data", true, 10, 10, DataFile::kByte, false);

    const double before = lfo->peek(0);
    std::thread other([&] { reads(field, kReads); });
    for (int i = 0; i < kReads; ++i) {
        PFBusData::play(0, tableOf({0, 1}), 0.5, true);
        field->peek(0);
        field->doubleValue(0);
    }
    other.join();
    EXPECT_EQ(lfo->peek(0) - before, 2 * kReads);
    // Drops the last reference to the writer, so that its file is complete before its size is
    // taken: the 12-byte header and one byte for each read.
    field = nullptr;
    EXPECT_EQ(readFile("data").size(), 12 + 2 * kReads);
}

}  // namespace
}  // namespace vornic::test
