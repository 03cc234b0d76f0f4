/*
 * Tables are generated into numbered slots and then checked by their contents, the return code,
 * the printed message and the address of the data. A negative slot number stores the raw values in
 * the slot of the same positive number, while a positive one lets most generators scale their
 * output. Changing a table puts a new one in its slot and leaves the old data readable, so several
 * tests hold on to a pointer from floc() across a change. Reading the printed text also empties
 * it, which keeps one check from seeing the output of another.
 */
#include "base/numeric.h"
#include "functions/gens/dataFiles.h"
#include "functions/gens/genFunctions.h"
#include "functions/tables/tableTesting.h"
#include "support/TempDir.h"

namespace vornic::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST(Makegen, FillsEachShapeAndNormalisesBySlotSign)
{
    // The length of raw is also the table size asked for.
    struct Shape {
        int generator;
        std::vector<float> arguments;
        Values raw;
        double divisor;  // in a positive slot
    };
    // Generator 4 bends a segment exponentially: halfway from 0 to 2 with curvature 2 it gives 2 *
    // (1 - e) / (1 - e * e) = 2 / (1 + e), and a tiny curvature gives a straight line. Generator 7
    // cuts the length 2.5 to 2, so it writes 0, 2, then 4, 3, and leaves the fifth element at 0.
    // Generator 20 with distribution 1 keeps the lower of two draws. Where the divisor is not 1 it
    // is the largest magnitude in raw. Generators 2, 17, 18 and 20 are not scaled.
    const Shape shapes[] = {
        {2, {1, 2}, {1, 2, 0, 0}, 1},
        {4, {0, 0, 2, 1, 2}, {0, 2 / (1 + std::exp(1)), 2}, 2},
        {4, {0, 0, 1e-9, 1, 2}, {0, 1, 2}, 2},
        {4, {1, 0, 0, 2, 2}, {0, 1, 2, 0, 0}, 2},
        {4, {-1, 0, 0, 1, 4}, {0, 1, 2}, 2},
        {5, {1, 3, 8}, {1, 2, 4, 0}, 4},
        {5, {1, 3, 8, 1e9, 0}, {1, 2}, 2},
        {6, {0, 0, 1, 4}, {0, 1, 2, 3}, 3},
        {7, {0, 2.5, 4, 2, 2}, {0, 2, 4, 3, 0}, 4},
        {9, {5, 1, 2, 90, 0, 2, 30}, {3, 1, -1, 1}, 3},
        {10, {2}, {0, 2, 0, -2}, 2},
        {17, {1, 3}, {-3, -1, 1, 3}, 1},
        {18, {0, 0, 1, 4}, {0, 1, 2, 3}, 1},
        {20, {1, 1, 32768, 0}, {5758, 10113}, 1},
        {20, {0, 1}, {16838. / 32768}, 1},
        {24, {99, 0, 1, 8, 2, 2}, {0, 2, 4, 6, 8, 6}, 8},
        {25, {2}, {0.08, 0.77, 0.77}, 0.77},
    };
    // The bindings are copies, because expected is first compared raw and then divided in place
    // for the positive slot.
    for (auto [generator, arguments, expected, divisor] : shapes) {
        SCOPED_TRACE(generator);
        // Generator 2 reports how many values it loaded, here 2 of a table of 4, while the others
        // return 0.
        EXPECT_EQ(gen(-1, generator, expected.size(), arguments), generator == 2 ? 2 : 0);
        EXPECT_THAT(inSlot(1), near(expected, 1e-6));
        gen(1, generator, expected.size(), arguments);
        for (double& value : expected)
            value /= divisor;
        EXPECT_THAT(inSlot(1), near(expected, 1e-6));
    }
}

TEST(Makegen, LeavesAFailedGeneratorsTableInTheSlot)
{
    // A lone argument to generator 2 is a file number, not a value, so 5 names a file that was
    // never opened and 51 lies outside the range.
    const std::tuple<int, std::vector<float>, const char*> failures[] = {
        {8, {}, "There is no gen8."},
        {2, {5}, "Call infile() to open the data file before using gen2."},
        {2, {51}, "between 1 and 50"},
        {3, {0}, "between 1 and 50"},
        {4, {0, 1, 0}, "usage: t1 v1 a1 ... tn vn"},
        {4, {0, 1, 0, 0, 1}, "non-increasing time values"},
        {5, {1, -2, 1}, "Bad time argument."},
        {7, {1, -2, 1}, "Bad time argument."},
        {17, {0, 1}, "divisor"},
        {20, {0, 1, 2}, "usage: makegen(x, 20"},
        {20, {6}, "don't know about distribution 6"},
        {24, {0, 1, 0, 1}, "ascending order"},
        {24, {0, 1, -1, 1, 2, 0}, "ascending order"},
        {25, {3}, "don't know about window type 3"},
    };
    for (const auto& [generator, arguments, message] : failures) {
        // Filling the slot first proves that the zeros below come from the failed call and not
        // from an empty slot.
        gen(1, 2, 2, {1, 2});
        EXPECT_EQ(gen(1, generator, 3, arguments), -1);
        EXPECT_THAT(printed(), HasSubstr(message));
        EXPECT_THAT(inSlot(1), ElementsAre(0, 0, 0));
    }
}

TEST(Makegen, KeepsOldTablesAndHasLimits)
{
    // Slot 299 is the highest, so 300 is the first one refused. The smallest int is tried because
    // it has no positive counterpart to serve as a slot number.
    gen(299, 2, 2, {1, 2});
    const double* first = floc(299);
    for (int slot : {300, -300, std::numeric_limits<int>::min()})
        EXPECT_EQ(gen(slot, 10, 8, {1}), -1);
    EXPECT_THAT(printed(), HasSubstr("No more simultaneous function tables available!"));
    for (double size : Values{-1, 1e9, NAN})
        EXPECT_EQ(gen(299, 10, size, {1}), -1);
    EXPECT_EQ(floc(299), first);

    // Replaced tables still count towards the limit. The first table and these 9998 make 9999, and
    // the next is refused.
    for (int made = 1; made < 9999; ++made)
        ASSERT_EQ(gen(299, 10, 4, {1}), 0);
    EXPECT_EQ(gen(299, 10, 4, {1}), -1);
    EXPECT_THAT(printed(), HasSubstr("No more function tables available!"));
    // A modifier needs a new table for its result, so it fails at the limit too.
    EXPECT_EQ(reversegen(299), -1);
    // The first table is intact although its slot has been refilled thousands of times.
    EXPECT_EQ(first[1], 2);
}

TEST(Makegen, ReadsDataFilesFromTheirStart)
{
    TempDir folder;
    // The x is not a number and loads as 0, which is why three values are counted below.
    writeFile("text", "1.5 x\n-3");
    const float floats[] = {0.25, -8};
    writeFile("floats", {reinterpret_cast<const char*>(floats), sizeof floats});
    printed();
    EXPECT_EQ(infile("text", 50), 50);
    EXPECT_EQ(printed(), "infile:  Datafile text opened as file 50.\n");
    EXPECT_EQ(infile("floats", 1), 1);
    EXPECT_EQ(infile("text", 51), -1);
    EXPECT_EQ(infile("none", 1), -1);
    EXPECT_EQ(infile(nullptr, 1), -1);

    // The first call takes one value. The second still begins with 1.5, so the file is rewound
    // between calls.
    EXPECT_EQ(gen(1, 2, 1, {50}), 1);
    EXPECT_EQ(gen(1, 2, 4, {50}), 3);
    EXPECT_THAT(inSlot(1), ElementsAre(1.5, 0, -3, 0));
    EXPECT_EQ(gen(1, 3, 3, {1}), 0);
    EXPECT_THAT(inSlot(1), ElementsAre(0.25, -8, 0));
    EXPECT_THAT(printed(), HasSubstr("gen3:  2 values loaded into table."));

    writeFile("typed", "1 2 3\n4\n");
    // File number 0 means standard input. A line is consumed whole: 3 does not fit the table and
    // is dropped with a warning, so the next call starts at 4.
    ASSERT_TRUE(std::freopen("typed", "r", stdin));
    EXPECT_EQ(gen(1, 2, 2, {0}), 2);
    EXPECT_THAT(printed(), HasSubstr("Table not large enough"));
    EXPECT_EQ(gen(1, 2, 2, {0}), 1);
    EXPECT_THAT(inSlot(1), ElementsAre(4, 0));
}

TEST(GenModifiers, CombineAndCopy)
{
    gen(1, 2, 2, {2, 4});
    gen(2, 2, 4, {1, 2, 3, -4});
    // The shorter table is stretched by interpolation to 2, 3, 4, 4 before the sum.
    EXPECT_EQ(addgens(3, 1, 2, 0), 4);
    EXPECT_THAT(inSlot(3), ElementsAre(3, 5, 7, 0));
    // The products 2, 6, 12, -16 are divided by 16 because the last argument asks for scaling. The
    // target is also one of the operands.
    EXPECT_EQ(multgens(1, 2, 1, 1), 4);
    EXPECT_THAT(inSlot(1), ElementsAre(0.125, 0.375, 0.75, -1));

    EXPECT_EQ(copygen(4, 2, {}, {}), 4);
    EXPECT_EQ(inSlot(4), inSlot(2));
    // Element i is read at position i * 4 / 3. Position 4 / 3 lies a third of the way from 2 to 3,
    // giving 7 / 3. With interpolation off, the position is truncated.
    EXPECT_EQ(copygen(4, 2, 3, {}), 3);
    EXPECT_THAT(inSlot(4), near({1, 7. / 3, -5. / 3}));
    EXPECT_EQ(copygen(4, 2, 3, 0), 3);
    EXPECT_THAT(inSlot(4), ElementsAre(1, 2, 3));
}

TEST(GenModifiers, ReplaceTheTableAndLeaveTheOldOneAlone)
{
    // Inversion mirrors about the middle of the range, so x becomes 3 - 0.75 - x, and 0.625 gives
    // 1.625. Positive shifts rotate to the right, and a shift by the full size changes nothing.
    // Quantizing rounds halves away from zero: -0.75 / 0.5 = -1.5 becomes -2, hence -1.
    const std::pair<std::function<int()>, Values> changes[] = {
        {[] { return offsetgen(1, 1); }, {1.625, 1.75, 0.25, 4}},
        {[] { return scalegen(1, -2); }, {-1.25, -1.5, 1.5, -6}},
        {[] { return invertgen(1); }, {1.625, 1.5, 3, -0.75}},
        {[] { return reversegen(1); }, {3, -0.75, 0.75, 0.625}},
        {[] { return shiftgen(1, 1); }, {3, 0.625, 0.75, -0.75}},
        {[] { return shiftgen(1, -1); }, {0.75, -0.75, 3, 0.625}},
        {[] { return shiftgen(1, -4); }, {0.625, 0.75, -0.75, 3}},
        {[] { return quantizegen(1, 0.5); }, {0.5, 1, -1, 3}},
    };
    for (const auto& [change, expected] : changes) {
        gen(1, 2, 4, {0.625, 0.75, -0.75, 3});
        const double* old = floc(1);
        EXPECT_EQ(change(), 4);
        EXPECT_EQ(inSlot(1), expected);
        EXPECT_EQ(old[0], 0.625);
    }
}

TEST(GenModifiers, RefuseWithoutTouchingTheSlot)
{
    gen(1, 2, 2, {1, 2});
    const double* before = floc(1);
    // The unchanged address shows that slot 1 still holds its original table.
    const auto expectRefusal = [&](double result, const char* message) {
        EXPECT_EQ(result, -1) << message;
        EXPECT_THAT(printed(), HasSubstr(message));
        EXPECT_EQ(floc(1), before);
    };
    expectRefusal(addgens(1, 0, 1, 0), "Gen number pfields cannot be zero.");
    // Two faults in one call show the order of the checks: the range of the operands comes before
    // the target slot, and the next line shows the target slot before the existence of the
    // operands.
    expectRefusal(addgens(300, 1, -2, 0), "Gen number -2 out of range.");
    expectRefusal(multgens(300, 1, 2, 0), "No more simultaneous");
    expectRefusal(multgens(1, 1, 2, 0), "Gen number 2 doesn't exist.");
    expectRefusal(copygen(1, 1, -5, {}), "No memory to copy the gen in slot 1.");
    expectRefusal(copygen(1, 1, 4, 2), "0 or 1");
    expectRefusal(scalegen(1000, 2), "No function table defined for slot 1000.");
    expectRefusal(shiftgen(1, -3), "You can't shift by more than the table size.");
    expectRefusal(quantizegen(1, NAN), "Quantum must be greater than zero.");
    expectRefusal(fdump(1, nullptr), "File name must be a string.");
    expectRefusal(fplot(1, 1, nullptr), "Plot commands must be a string.");
    expectRefusal(fplot(2, {}, {}), "You must make a gen before plotting it!");
}

TEST(GenModifiers, DumpToThePrintBufferOrAFile)
{
    TempDir folder;
    gen(1, 2, 2, {1, 2});
    // The dump has to appear even at this low print level.
    Option::_print = kPrintFatal;
    EXPECT_EQ(fdump(1, {}), 0);
    EXPECT_EQ(printed(), "Dumping function table 1...\n0 1.000000\n1 2.000000\n");
    EXPECT_EQ(fdump(1, "dump"), 0);
    EXPECT_EQ(printed(), "Dumping function table 1...\n");
    EXPECT_EQ(readFile("dump"), "0 1.000000\n1 2.000000\n");
    // A missing table is reported but still returns 0, unlike the other modifiers.
    EXPECT_EQ(fdump(2, {}), 0);
    EXPECT_THAT(printed(), HasSubstr("You must make a gen before dumping it!"));
}

}  // namespace
}  // namespace vornic::test
