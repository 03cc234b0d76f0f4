/*
 * Compares tables made by maketable with values worked out by hand, type by type, then goes on to
 * options, refusals and extreme numbers. Rows of shapes pass through expectShapes, which makes a
 * table with raw and then looks at the text from printed. Since printed hands over the text
 * gathered so far, a call to it before a check empties it and one after reads the result. The last
 * test takes records made with "dynamic", which resolveDynamicTable turns into tables later.
 */
#include "base/numeric.h"
#include "functions/tables/tableTesting.h"
#include "support/TempDir.h"

namespace vornic::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

const double kRoot = std::sqrt(0.5);

// One row: a call, the values it must give, and a part of the text it must print. A null message
// is a demand too, namely that nothing is printed.
struct Shape {
    Call call;
    Values expected;
    const char* message = nullptr;
};

void expectShapes(const std::vector<Shape>& shapes)
{
    for (int row = 0; const auto& [call, expected, message] : shapes) {
        SCOPED_TRACE(row++);
        // Throws away text left by earlier calls, so that a row is judged by its own messages.
        printed();
        EXPECT_THAT(raw(call), near(expected));
        if (message)
            EXPECT_THAT(printed(), HasSubstr(message));
        else
            EXPECT_THAT(printed(), IsEmpty());
    }
}

TEST(Maketable, DrawsBreakpointShapes)
{
    // Halfway along a segment of curvature 2 that rises from 0 to 1: about 0.269, well below the
    // 0.5 of a straight line.
    const double bent = (1 - std::exp(1)) / (1 - std::exp(2));
    // Times are spread over the table from first to last: 3, 5, 7 in five slots put slot 1 at time
    // 4, halfway from 0 to 1. The brk types give slot counts between values instead: 4.9 counts as
    // 4, slots left over hold the last value, and a count past the end is cut off with a warning.
    // An exponential can't reach 0, so 0.1 to 0 passes through 0.001, the geometric mean of 0.1
    // and 0.00001.
    expectShapes({
        {{"line", 5, 3, 0, 5, 1, 7, -1}, {0, 0.5, 1, 0, -1}},
        {{6, 5, Values{0, 0, 1, 2}, 1, 8, 2, 4}, {0, 1, 8, 6, 4}},
        {{"linestep", 10, 0, 1, 5, 2, 10, 3}, {1, 1, 1, 1, 1, 2, 2, 2, 2, 3}},
        {{"linebrk", 7, 0, 5, 1}, {0, 0.2, 0.4, 0.6, 0.8, 1, 1}},
        {{"linebrk", 4, 0, 4.9, 1}, {0, 0.25, 0.5, 0.75}},
        {{"linebrk", 4, 0, 8, 1}, {0, 0.125, 0.25, 0.375}, "exceeds the table size"},
        {{"expbrk", 6, 1, 4, 16}, {1, 2, 4, 8, 16, 16}},
        {{"expbrk", 3, 1, 2.5, 32}, {1, 4, 32}},
        {{"expbrk", 3, 0.1, 2, 0}, {0.1, 0.001, 0}},
        {{"expbrk", 2, 1, 4, 16}, {1, 2}, "[maketable (expbrk)]:  The number of points"},
        {{"expbrk", 2, 7}, {7, 7}},
        {{"curve", 5, 0, 0, 2, 1, 1, 0, 2, 3}, {0, bent, 1, 2, 3}},
        {{"curve", 3, 0, 0, 2000, 1, 1}, {0, 0, 1}},
        {{"curve", 3, 0, 5, 0, 0, 0, 0, 1, 1}, {0, 0.5, 1}, "time between points is too short"},
    });
}

TEST(Maketable, DrawsWavesAndWindows)
{
    // The sine at a third of a cycle. In the wave3 rows partial 0 adds a constant, so a cosine of
    // 1, 0, -1, 0 becomes 1.5, 0.5, -0.5, 0.5. The first cheby number divides the range of x: 2
    // leaves -0.5 to 0.5, where T1 + T3 = 4x^3 - 2x gives 0.5 and -0.5.
    const double third = std::sqrt(0.75);
    expectShapes({
        {{"wave", 4, "sine"}, {0, 1, 0, -1}},
        {{"wave", 4, "saw"}, {1, 0.5, 0, -0.5}},
        {{"wave", 4, "sawup"}, {-1, -0.5, 0, 0.5}},
        {{"wave", 5, "square"}, {-1, -1, 1, 1, 1}},
        {{"wave", 5, "tri"}, {-1, 0, 1, 0, -1}},
        // The period of partial 2 is cut from 3.5 slots to 3.
        {{"wave", 7, 0, 1}, {0, third, -third, 0, third, -third, 0}},
        {{"wave", 2, 0, 0, 1}, {0, 0}},
        {{"wave3", 4, 1, 1, 90, 0, 0.5, 33}, {1.5, 0.5, -0.5, 0.5}},
        {{"wave3", 4, 0.5, 1, 0}, {0, kRoot, 1, kRoot}},
        {{"cheby", 4, 1, 0, 1}, {1, -7. / 9, -7. / 9, 1}},
        {{"cheby", 2, 2, 1, 0, 1}, {0.5, -0.5}},
        {{"window", 4, "hanning"}, {0, 0.5, 1, 0.5}},
        {{"window", 4, 2}, {0.08, 0.54, 1, 0.54}},
    });
    // A number after the name asks for a sum of partials up to that one: saw3 has amplitudes 1,
    // 1/2, 1/3, and square4 ends at partial 3, as even partials have amplitude 0.
    EXPECT_EQ(raw({"wave", 60, "saw3"}), raw({"wave", 60, 1, 0.5, 1. / 3}));
    EXPECT_EQ(raw({"wave", 60, "square4"}), raw({"wave", 60, 1, 0, 1. / 3}));
    EXPECT_EQ(raw({"wave", 60, "tri5"}), raw({"wave", 60, 1, 0, 1. / 9, 0, 1. / 25}));
    EXPECT_EQ(raw({"wave", 60, "buzz"}), raw({"wave", 60, Values(10, 1)}));
}

TEST(Maketable, SplinesMatchCurvesSolvedByHand)
{
    const auto expectCurve = [](Call call, auto curve) {
        constexpr int kLength = 4001;
        call.insert(call.begin(), {"spline", kLength});
        const Values table = raw(call);
        ASSERT_EQ(table.size(), kLength);
        for (int i = 0; i < kLength; i += 100)
            EXPECT_NEAR(table[i], curve(i / (kLength - 1.0)), 0.005) << i;
    };
    const auto tent = [](double x) { return 1 - std::abs(2 * x - 1); };
    expectCurve({0, 0, 0, 1, 1, 2, 0},
                [&](double x) { return 1.5 * tent(x) - 0.5 * std::pow(tent(x), 3); });
    // With k = 1 a parabola comes back whole, however its points are spaced.
    expectCurve({1, 0, 0, 0.2, 0.04, 0.3, 0.09, 0.8, 0.64, 1, 1}, [](double x) { return x * x; });
    expectCurve({"closed", 9, 0, 0, 1, 1, 2, 0},
                [&](double x) { return 3 * std::pow(tent(x), 2) - 2 * std::pow(tent(x), 3); });

    // A closed spline is the same curve from whichever point it starts.
    const Values one = raw({"spline", 6000, "closed", 0, 0, 0, 1, 1, 3, -1, 4, 0.5, 6, 0});
    // The same points started at time 1, with the first repeated one period of 6 later. A time
    // unit takes about 1000 of the 6000 slots, so slot 0 here matches slot 1000 there, and the
    // remainder wraps the last 1000 slots to the start.
    const Values other = raw({"spline", 6000, "closed", 0, 1, 1, 3, -1, 4, 0.5, 6, 0, 7, 1});
    for (int i = 0; i < 6000; i += 100)
        EXPECT_NEAR(other[i], one[(i + 1000) % 6000], 0.005) << i;
}

// The last argument is the seed, which makes the values repeatable. Bounds of 0 and 32768 show the
// steps themselves, also when the higher bound is given first.
TEST(Maketable, DrawsRandomValuesFromTheSeed)
{
    // Seed 1 gives the steps 16838, 5758, 10113, 17515.
    EXPECT_THAT(raw({"random", 2, "even", 32768, 0, 1}), ElementsAre(16838, 5758));
    // Distribution 2 uses two steps for a value and keeps the larger: 16838 over 5758, then 17515
    // over 10113.
    EXPECT_THAT(raw({"random", 2, 2, 0, 32768, 1}), ElementsAre(16838, 17515));
    EXPECT_THAT(raw({"random", 2, "prob", 0, 1, 0.5, -1, 1}), ElementsAre(1, 0));
    EXPECT_THAT(raw({"random", 9, "prob", 0.3, 0.9, 0.31, 0, 1}),
                testing::Each(testing::DoubleNear(0.9, 1e-9)));
}

TEST(Maketable, LoadsListedNumbersAndFiles)
{
    TempDir folder;
    writeFile("words", "1 2x\n\tabc def 0.5\n");
    // The length is given because the text holds zero bytes, and a string_view made from the
    // pointer alone would end at the first.
    writeFile("shorts", std::string_view("\1\0\376\377\0\1", 6));
    expectShapes({
        {{"literal", 0, 1, Values{2, 3}}, {1, 2, 3}},
        {{"literal", 3, 1, 2}, {1, 2, 0}, "Adding zeros to pad."},
        {{"literal", 1, 1, 2}, {1}, "large enough for only 1 numbers."},
        {{"textfile", 3, "words"},
         {1, 2, 0.5},
         "number.\n\nmaketable (textfile):  3 values loaded"},
        {{"textfile", 5, "words"}, {1, 2, 0.5, 0, 0}, "3 values loaded into table, followed by 2"},
        {{"textfile", 2, "words"}, {1, 2}, "File \"words\" has more than 2 numbers."},
        {{"datafile", 0, "shorts", "int16"}, {1, -2, 256}, "3 values loaded into table."},
        {{"datafile", 4, "shorts", "int16"}, {1, -2, 256, 0}, "followed by 1 padding zero."},
        {{"datafile", 1, "shorts", "int16"}, {1}, "has 2 more numbers than table, which has 1."},
    });
}

TEST(Maketable, AppliesItsOptions)
{
    EXPECT_THAT(valuesOf(maketable(Call{"literal", 0, -4, 2})), ElementsAre(-1, 0.5));
    EXPECT_THAT(valuesOf(maketable(Call{"literal", 0, 0, 0})), ElementsAre(0, 0));
    EXPECT_THAT(raw({"literal", "norm", 0, 1, 2}), ElementsAre(0.5, 1));

    const auto between = [](const char* option) {
        const Arg squares = maketable(Call{"literal", "nointerp", "nonorm", option, 0, 0, 1, 4});
        return fieldOf(squares)->doubleValue(0.25);
    };
    EXPECT_EQ(between("nonorm"), 0);
    EXPECT_EQ(between("interp"), 0.5);
    EXPECT_EQ(between("interp2"), 0.25);

    printed();
    EXPECT_EQ(raw({"line", 2e6, 0, 0, 1, 1}).size(), 1'000'000);
    EXPECT_THAT(printed(), HasSubstr("Setting to 1000000."));
}

TEST(Maketable, RefusesBadCalls)
{
    TempDir folder;
    writeFile("huge", "1e999");
    const std::pair<Call, const char*> refusals[] = {
        {{"line", 10}, "usage: table = maketable(type"},
        {{"line", "norm", "interp"}, "usage: table = maketable(type"},
        {{"line", "fast", 10}, "Invalid string option \"fast\"."},
        {{"line", NAN, 0, 0, 1, 1}, "Negative table size."},
        {{"lines", 10, 0}, "Invalid table type string \"lines\""},
        {{18, 10, 0, 0, 1, 1}, "Invalid table type."},
        {{Values{}, 10, 0}, "First argument must be a number or string."},
        {{"literal", 0, Values(1024), 1}, "Exceeded maximum number of arguments (1024)"},
        {{"line", 1, 0, 0, 1, 1}, "[maketable (line)]:  Table length must be at least 2."},
        {{"line", 10, 0, "x", 1, 1}, "pairs must be numbers."},
        {{"line", "norm", 10}, "Incomplete <time, value> pair."},
        {{"line", 10, 0, 1, 0, 2}, "ascending order"},
        {{"linestep", 10, 0, 1, 3, 2, 2, 0}, "ascending order"},
        {{"linebrk", 10, 0, -5, 1, 3, 0}, "Bad time argument."},
        {{"expbrk", 10, 1, 0.5, 2}, "Bad time argument."},
        {{"curve", 10, 1, 0, 0, 10, 1}, "First time must be zero."},
        {{"curve", 10, 0, 0, 0, 0, 1}, "ascending order"},
        {{"curve", 10, Values(770)}, "Too many arguments."},
        {{"spline", 10, 0, 0, 0, 1, 1}, "Need at least 3"},
        {{"spline", 10, 0, 0, 0, 1, 1, 1, 2}, "Times must be ascending."},
        {{"wave", 10, "buzz0"}, "Invalid waveform string."},
        {{"wave", 10, "saw1001"}, "Invalid waveform string."},
        {{"wave", 10, "tri3x"}, "Invalid waveform string."},
        {{"wave3", 10, 1, 1}, "Incomplete <partial, amp, phase> triplet."},
        {{"cheby", 10, 0, 1}, "divisor"},
        {{"window", 8, 3}, "Unsupported window type (3)."},
        {{"window", 8, "flat"}, "Unsupported window type \"flat\"."},
        {{"random", 1, "low"}, "usage: table = maketable(\"random\""},
        {{"random", 0, "low", 0, 1}, "at least 2."},
        {{"random", 8, "low", 1, 1}, "<min> must be lower than <max>."},
        {{"random", 8, "prob", 0, 1, 2, 1}, "<mid> must be between"},
        {{"random", 8, 7, 0, 1}, "Unsupported distribution type 7."},
        {{"textfile", 8, "none"}, "Can't open file \"none\"."},
        {{"textfile", 8, "huge"}, "can't be represented as a double."},
        {{"datafile", 8, "huge", "word"}, "File number type must be"},
        {{"line", "dynamic", 7, 0, 0, 1, 1}, "at least 8."},
    };
    for (const auto& [call, message] : refusals) {
        EXPECT_FALSE(maketable(call)) << message;
        EXPECT_THAT(printed(), HasSubstr(message));
    }

    // With this set, the line with an incomplete pair throws, while a negative size still comes
    // back as an empty handle.
    Option::_bailOnError = true;
    EXPECT_FALSE(maketable(Call{"line", -1, 0}));
    EXPECT_THROW(maketable(Call{"line", 10, 0}), VornicStatus);
}

TEST(Maketable, StaysInsideTheTableWithWildNumbers)
{
    const Values wild = {0, -1, 1e-9, 1e9, -1e9, 1e308, INFINITY, -INFINITY, NAN};
    Option::_print = kPrintFatal;
    const Values goodArguments = {0, 0, 1, 1, 2, 2, 3, 3};
    for (int code = 4; code <= 26; ++code) {
        for (size_t count = 5; count <= goodArguments.size(); ++count) {
            // One counter covers position and wild number: with five arguments, i = 12 puts
            // wild[2], 1e-9, at position 2.
            for (size_t i = 0; i < count * wild.size(); ++i) {
                Values arguments(goodArguments.begin(), goodArguments.begin() + count);
                arguments[i % count] = wild[i / count];
                EXPECT_THAT(raw({code, 9, arguments}).size(), testing::AnyOf(0, 9));
                gen(1, code, 9, {arguments.begin(), arguments.end()});
                EXPECT_EQ(fsize(1), 9);
            }
        }
    }
}

TEST(DynamicTable, IsARecordThatIsBuiltLater)
{
    // The record holds the marker 0.787878, type 6 for line, the argument count 4, the length 9,
    // the arguments, and a zero to fill its nine slots. The string is stored as the marker too,
    // and replaced when the table is built: with 10 the line falls from 10 to 2, not normalised in
    // spite of "norm".
    const Arg record = maketable(Call{"line", "dynamic", "norm", 9, 0, "x", Values{1, 2}});
    EXPECT_THAT(valuesOf(fieldOf(record)), ElementsAre(0.787878, 6, 4, 9, 0, 0.787878, 1, 2, 0));
    EXPECT_THAT(valuesOf(resolveDynamicTable(fieldOf(record), 10).get()),
                near({10, 9, 8, 7, 6, 5, 4, 3, 2}));

    const Arg plain = literal({1, 2});
    EXPECT_EQ(resolveDynamicTable(fieldOf(plain), 0).get(), fieldOf(plain));
    // These begin like a record but can't be one: nothing after the marker, two arguments claimed
    // and one held, a length above 1000000, and type -1.
    for (const Values& impostor : {Values{0.787878},
                                   {0.787878, 2, 2, 5, 1},
                                   {0.787878, 2, 1, 2e6, 1},
                                   {0.787878, -1, 1, 5, 1}})
        EXPECT_FALSE(resolveDynamicTable(fieldOf(literal(impostor)), 0));
}

}  // namespace
}  // namespace vornic::test
