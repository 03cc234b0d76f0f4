/*
 * Checks the fields that present a table in another order, join two tables, or draw into one. Each
 * is read both as a copied array and by position, since the two ways can differ between entries
 * and at the ends. The last tests write through a wrapper and look for the change in the tables
 * beneath it.
 */
#include "fields/tableWrappers.h"

#include "fields/fixtures.h"

namespace vornic::test {
namespace {

TEST(TableWrappers, ShiftRotatesTowardTheEnd)
{
    const auto table = tableOf({0, 1, 2, 3, 4});
    // All three shifts are 2 modulo the table's 5 entries, so they must give the same rotation.
    for (int shift : {2, -3, 2'000'000'002}) {
        const auto shifted = makeRef<ShiftPField>(table, shift);
        EXPECT_EQ(valuesOf(shifted), (Array{3, 4, 0, 1, 2})) << shift;
        EXPECT_EQ(shifted->doubleValue(0.0), 3) << shift;
        EXPECT_EQ(shifted->doubleValue(0.5), 0.5) << shift;
    }
    EXPECT_EQ(makeRef<ShiftPField>(table, 0)->doubleValue(1.0), 4);
    EXPECT_EQ(makeRef<ShiftPField>(tableOf({7}), 3)->doubleValue(0.0), 7);
}

TEST(TableWrappers, ReverseAndLoopMoveThePositionButNotTheArray)
{
    const auto table = tableOf({0, 1, 2, 3, 4});
    const auto reversed = makeRef<ReversePField>(table);
    EXPECT_EQ(valuesOf(reversed), (Array{4, 3, 2, 1, 0}));
    EXPECT_EQ(reversed->doubleValue(0.25), 3);
    EXPECT_EQ(reversed->doubleValue(99), 0);
    // The wrapper still hands out the array of the table it wraps, in its own order; only copying
    // and reading by position reverse it.
    EXPECT_EQ(reversed->table().data(), table->table().data());

    const auto looped = makeRef<LoopedPField>(table, 2);
    // Entry i is entry 2i modulo 5 of the table, so entry 3 is 6 - 5 = 1.
    EXPECT_EQ(valuesOf(looped), (Array{0, 2, 4, 1, 3}));
    // 0.625 * 2 is 1.25, and its fraction 0.25 falls on entry 1. Position 1 gives the last entry
    // and does not wrap to the first.
    EXPECT_EQ(looped->doubleValue(0.625), 1);
    EXPECT_EQ(looped->doubleValue(1.0), 4);
}

TEST(TableWrappers, ConcatGivesEachTableItsShare)
{
    const auto joined = makeRef<ConcatTablePField>(tableOf({1, 2, 3}), tableOf({10, 20}));
    EXPECT_EQ(valuesOf(joined), (Array{1, 2, 3, 10, 20}));
    EXPECT_THAT(joined->table(), testing::ElementsAre(1, 2, 3, 10, 20));
    // The first table has 3 of the 5 entries and so the positions up to 0.6: 0.3 is its middle.
    // 0.9 is three quarters through the second: 10 + 0.75 * 10 = 17.5.
    EXPECT_DOUBLE_EQ(joined->doubleValue(0.3), 2);
    EXPECT_DOUBLE_EQ(joined->doubleValue(0.9), 17.5);
    EXPECT_EQ(joined->doubleValue(99), 20);
}

TEST(TableWrappers, DrawChangesTheTableOnce)
{
    // The width makes ramps from the drawn 7 down to the values already there. In the last case
    // the ramp covers the whole table and falls by 6 / 5 = 1.2 an entry. An index outside the
    // table goes to the nearest end.
    const struct {
        bool literal;
        double index, width;
        Array expected;
    } cases[] = {
        {true, 2, 0, {1, 1, 7, 1, 1, 1}},      {true, 3, 6, {1, 3, 5, 7, 4, 1}},
        {false, 0.5, 0.7, {1, 1, 4, 7, 4, 1}}, {true, -9, 0, {7, 1, 1, 1, 1, 1}},
        {false, 1e30, 0, {1, 1, 1, 1, 1, 7}},  {true, 0, 1e30, {7, 5.8, 4.6, 3.4, 2.2, 1}},
    };
    for (const auto& [literal, index, width, expected] : cases) {
        const auto table = tableOf(Array(6, 1));
        const auto pen =
            makeRef<DrawTablePField>(table, literal, constant(index), constant(7), constant(width));
        // The peek must not use up the drawing: the first read still gives 1 and the second 0.
        EXPECT_EQ(pen->peek(0), 1);
        EXPECT_EQ(reads(pen, 2), (Array{1, 0}));
        EXPECT_THAT(valuesOf(table), IsNear(expected)) << index << ' ' << width;
    }
}

TEST(TableWrappers, DrawingIntoAConcatenationReachesItsParts)
{
    const auto second = tableOf({3, 4});
    const auto joined = makeRef<ConcatTablePField>(tableOf({1, 2}), second);
    // Entry 3 of the joined table is entry 1 of the second, and the null width draws that entry
    // alone.
    reads(makeRef<DrawTablePField>(joined, true, constant(3), constant(9), nullptr), 1);
    EXPECT_EQ(valuesOf(second), (Array{3, 9}));
    EXPECT_THAT(joined->table(), testing::ElementsAre(1, 2, 3, 9));
}

}  // namespace
}  // namespace vornic::test
