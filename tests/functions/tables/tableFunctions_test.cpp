/*
 * Calls the table functions directly on small literal tables. Those that return a number report
 * failure as -1, and those that return a table do so by an empty handle or, with _bailOnError set,
 * by throwing VornicStatus. The modtable checks also show what happens to the source: reverse,
 * shift and normalize leave it as it was, while draw writes into it.
 */
#include "functions/tables/tableFunctions.h"
#include "functions/tables/tableTesting.h"
#include "support/TempDir.h"

namespace vornic::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST(TableFunctions, MeasureAndSample)
{
    const Arg table = literal({0, 10, 20, 30});
    const Arg joined = modtable(Call{table, "concat", literal({-40, 100})});
    EXPECT_EQ(tablelen(Call{joined}), 6);
    EXPECT_EQ(tablemin(Call{joined}), -40);
    EXPECT_EQ(tablemax(Call{joined}), 100);
    EXPECT_EQ(tablemean(Call{joined}), 20);

    // An empty table is still a table: its bounds are where a search for them starts.
    const Arg empty = literal({});
    EXPECT_EQ(tablelen(Call{empty}), 0);
    EXPECT_EQ(tablemin(Call{empty}), std::numeric_limits<double>::max());
    EXPECT_EQ(tablemax(Call{empty}), std::numeric_limits<double>::lowest());
    EXPECT_EQ(tablemean(Call{empty}), 0);

    // Index 2.5 lies halfway between 20 and 30; without interpolation it is cut to 2. An index
    // beyond the end gives the last value, and an empty table gives 0.
    EXPECT_DOUBLE_EQ(samptable(Call{table, 2.5}), 25);
    EXPECT_EQ(samptable(Call{table, "nointerp", 2.5}), 20);
    EXPECT_EQ(samptable(Call{table, "nointerp", 1e99}), 30);
    EXPECT_EQ(samptable(Call{literal({7}), 0}), 7);
    EXPECT_EQ(samptable(Call{literal({}), 3}), 0);
}

TEST(TableFunctions, CopyAndResize)
{
    const Arg table = literal({0, 10, 20, 30});
    // Slot i of the copy reads the source at i * 4 / 8: slot 5 at 2.5 gives 25, and slot 7 at 3.5
    // has no next value to move towards and stays at 30.
    EXPECT_THAT(valuesOf(copytable(Call{table, 8})), ElementsAre(0, 5, 10, 15, 20, 25, 30, 30));
    EXPECT_THAT(valuesOf(copytable(Call{table, 3, "nointerp"})), ElementsAre(0, 10, 20));
    EXPECT_THAT(valuesOf(copytable(Call{literal({}), 2})), ElementsAre(0, 0));

    // A copy turns a view into an array, and is its own.
    const Arg copy = copytable(Call{modtable(Call{table, "reverse"})});
    // Writing to the copy must not reach the table beneath the view that it was made from.
    fieldOf(copy)->table()[1] = 5;
    EXPECT_THAT(valuesOf(fieldOf(copy)), ElementsAre(30, 5, 10, 0));
    EXPECT_THAT(valuesOf(fieldOf(table)), ElementsAre(0, 10, 20, 30));
}

TEST(TableFunctions, Modify)
{
    const Arg table = literal({1, -4, 2, 0}), zeros = literal({0, 0});
    EXPECT_THAT(valuesOf(modtable(Call{table, "shift", 1})), ElementsAre(0, 1, -4, 2));
    EXPECT_THAT(valuesOf(modtable(Call{table, "normalize"})), ElementsAre(0.25, -1, 0.5, 0));
    EXPECT_EQ(valuesOf(modtable(Call{table, "normalize", 0.5}))[1], -0.5);
    // Zeros have no peak to scale by, so the same table comes back and no view is made.
    EXPECT_EQ(fieldOf(modtable(Call{zeros, "normalize"}).get()), fieldOf(zeros));

    // Drawing is done as the view is sampled, so samptable is called for that effect and its
    // result ignored.
    samptable(Call{modtable(Call{table, "draw", "literal", 1, 7}), 0});
    // Here the place is a fraction of the table, 0.5 landing in slot 2 of 4, whereas "literal"
    // above names the slot itself.
    samptable(Call{modtable(Call{table, "draw", 0.5, literal({9}), 0}), 0});
    EXPECT_THAT(valuesOf(fieldOf(table)), ElementsAre(1, 7, 9, 0));
}

TEST(TableFunctions, DumpToAFile)
{
    TempDir folder;
    EXPECT_EQ(dumptable(Call{literal({1, -0.25}), "dump"}), 0);
    EXPECT_EQ(readFile("dump"), "1.000000\n-0.250000\n");
    EXPECT_EQ(dumptable(Call{literal({}), "dump"}), -1);
}

TEST(TableFunctions, RefuseBadCalls)
{
    const Arg table = literal({1, 2});
    const std::tuple<NumberFunction, Call, const char*> numberCalls[] = {
        {tablelen, {}, "Takes only one argument"},
        {tablemean, {5}, "Argument must be a valid table handle."},
        {samptable, {table, "interp"}, "Usage: value = samptable"},
        {samptable, {table, "cubic", 1}, "<interp> can be"},
        {samptable, {table, NAN}, "Index must be zero or greater."},
        {dumptable, {table, 1}, "Second argument must be output file name."},
        {dumptable, {table, "/no/such/file"}, "Can't open file \"/no/such/file\": No such file"},
        {plottable, {table, 1, table}, "Third argument can be pause length"},
    };
    for (const auto& [function, call, message] : numberCalls) {
        EXPECT_EQ(function(call), -1) << message;
        EXPECT_THAT(printed(), HasSubstr(message));
    }

    const std::tuple<HandleFunction, Call, const char*> handleCalls[] = {
        {copytable, {}, "Usage: newtable = copytable"},
        {copytable, {table, 2, "cubic"}, "Valid interpolation types"},
        {copytable, {table, -1}, "Negative table size."},
        {copytable, {table, 1e9}, "Not enough memory"},
        {modtable,
         {table, "concat", 1},
         "ERROR:  Usage: table = modtable(table, \"concat\", table2)"},
        {modtable, {table, "draw", "bogus", 3, 1}, "Usage: table = modtable(table, \"draw\""},
        {modtable, {table, "shift"}, "Usage: table = modtable(table, \"shift\", shift)"},
        {modtable, {table, "fold"}, "\"normalize\" [, peak])\nOR\n   usage: table = modtable("},
    };
    for (const auto& [function, call, message] : handleCalls) {
        // Each row runs in both modes. The flag must be set back here, because the round before
        // left it on.
        Option::_bailOnError = false;
        EXPECT_FALSE(function(call)) << message;
        EXPECT_THAT(printed(), HasSubstr(message));
        Option::_bailOnError = true;
        EXPECT_THROW(function(call), VornicStatus);
        // Takes away the text of the call that threw, which the next row's search would otherwise
        // include.
        printed();
    }
}

}  // namespace
}  // namespace vornic::test
