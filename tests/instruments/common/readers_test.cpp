/*
 * Checks the helpers that read a function table over the length of a note or by a plain index. The
 * fixture puts a two-entry ramp in one slot, so that a value read equals the fractional index and
 * shows where each reader places its last entry. The next slot stays empty, to show what each
 * reader does without a table. The last two tests hand their tables over directly and use no slot.
 */
#include "instruments/common/readers.h"

#include <gmock/gmock.h>

namespace vornic::test {
namespace {

constexpr float kRate = 44100;
constexpr int kSlot = 7;

// Each reader over the table [0, 1] for 0.1 s, that is 4410 frames.
class Readers : public testing::Test {
protected:
    // The assertion stops a test whose table could not be installed, before it reads the slot.
    void SetUp() override { ASSERT_TRUE(install_gen(kSlot, {0, 1})); }
};

TEST_F(Readers, SpreadCurveReachesItsLastEntryAtTheLastFrame)
{
    // tableset keeps trunc(4410 - 0.9999) = 4409 frames and the last index 1.
    const SpreadCurve curve(kSlot, kRate, 0.1f);
    ASSERT_TRUE(curve);
    EXPECT_FLOAT_EQ(curve.at(0), 0);
    // The index is frame / 4409, so the middle frame reads 0.50011, not 0.5.
    EXPECT_FLOAT_EQ(curve.at(2205), 2205 / 4409.0f);
    EXPECT_FLOAT_EQ(curve.at(4409), 1);
    EXPECT_FLOAT_EQ(curve.at(9000), 1);
    // stepAt() truncates the index: 4408 / 4409 is still entry 0.
    EXPECT_FLOAT_EQ(curve.stepAt(4408), 0);
    EXPECT_FLOAT_EQ(curve.stepAt(4409), 1);
    EXPECT_FALSE(SpreadCurve(kSlot + 1, kRate, 0.1f));
    // Without a table, at() gives its second argument, or 0 if there is none.
    EXPECT_FLOAT_EQ(SpreadCurve(kSlot + 1, kRate, 0.1f).at(100, 0.5f), 0.5f);
    for (const int frame : {0, 100})
        EXPECT_EQ(SpreadCurve(kSlot + 1, kRate, 0.1f).at(frame), 0) << frame;
}

TEST_F(Readers, OneShotTableReachesItsLastEntryOneEntryBeforeTheEnd)
{
    // Index = frame * 2 / 4410: the last entry from frame 2205 on.
    std::optional<TableL> line = oneShotTable(kSlot, kRate, 0.1);
    ASSERT_TRUE(line);
    EXPECT_DOUBLE_EQ(line->tick(1000), 1000 * 2 / 4410.0);
    // The second argument multiplies the value read.
    EXPECT_DOUBLE_EQ(line->tick(1000, 3), 3 * 1000 * 2 / 4410.0);
    EXPECT_DOUBLE_EQ(line->tick(2205), 1);
    EXPECT_DOUBLE_EQ(line->tick(4409), 1);
    std::optional<TableN> steps = oneShotTable<TableN>(kSlot, kRate, 0.1);
    // Frame 2204 has index 0.9995, which truncates to entry 0; frame 2206 has 1.0005.
    EXPECT_DOUBLE_EQ(steps->tick(2204), 0);
    EXPECT_DOUBLE_EQ(steps->tick(2206), 1);
    EXPECT_FALSE(oneShotTable(kSlot + 1, kRate, 0.1));
}

TEST_F(Readers, RequireOneShotTableRefusesNoTimeAndAMissingTableThatTheNoteNeeds)
{
    std::optional<TableL> table;
    EXPECT_TRUE(requireOneShotTable(table, "TEST", kSlot, kRate, 0.1));
    EXPECT_FALSE(requireOneShotTable(table, "TEST", kSlot, kRate, 0));
    // A missing table is refused only if the caller passes a message for it. Otherwise the call
    // succeeds and leaves the optional empty.
    EXPECT_TRUE(requireOneShotTable(table, "TEST", kSlot + 1, kRate, 0.1));
    EXPECT_FALSE(table);
    EXPECT_FALSE(requireOneShotTable(table, "TEST", kSlot + 1, kRate, 0.1, "Make table 8."));
}

TEST_F(Readers, OscillatorCurveReachesItsLastEntryAtTheEnd)
{
    // Index = frame * (2 - 1) / 4410.
    const std::optional<Ooscili> curve = oscillatorCurve(kSlot, kRate, 0.1);
    ASSERT_TRUE(curve);
    EXPECT_FLOAT_EQ(curve->next(0), 0);
    EXPECT_FLOAT_EQ(curve->next(2205), 0.5f);
    EXPECT_FLOAT_EQ(curve->next(4410), 1);
    EXPECT_FLOAT_EQ(curve->next(6000), 1);
    EXPECT_FALSE(oscillatorCurve(kSlot + 1, kRate, 0.1));
}

TEST(CycleAndIndexReaders, AnOscillatorWrapsFromItsLastEntryToItsFirst)
{
    // At an eighth of the rate over four entries, each frame moves half an entry on.
    const double cycle[] = {0, 1, 0, -1};
    Ooscili oscillator(kRate, kRate / 8, cycle);
    // The eighth value, at index 3.5, lies halfway from the last entry, -1, to the first, 0.
    const float expected[] = {0, 0.5f, 1, 0.5f, 0, -0.5f, -1, -0.5f, 0, 0.5f};
    for (const float value : expected)
        EXPECT_FLOAT_EQ(oscillator.next(), value);
}

TEST(CycleAndIndexReaders, APlainIndexTruncatesAndHoldsTheEndEntries)
{
    const double table[] = {10, 20, 30};
    EXPECT_EQ(entryAt(table, 1.7), 20);
    EXPECT_EQ(entryAt(table, -1), 10);
    EXPECT_EQ(entryAt(table, 5), 30);
    EXPECT_EQ(entryAt({}, 1), 0);
}

}  // namespace
}  // namespace vornic::test
