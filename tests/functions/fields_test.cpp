/*
 * Score text goes to a Host for parsing, and the pfields it makes are checked by their values,
 * their handles and the messages they cause. The fixture supplies two small tables and a helper
 * that binds an expression to the score variable field and reads it repeatedly. A read moves a
 * stateful field on by one control period, so the number and order of reads matter in those tests.
 * Score variables outlive the parse that sets them, so a later call on the same Host can return to
 * a field made earlier.
 */
#include "fields/fixtures.h"
#include "support/Host.h"
#include "support/TempDir.h"

#include <vornic/vornic.h>

#include <cmath>

namespace vornic::test {
namespace {

using testing::HasSubstr;

class FieldFunctions : public testing::Test {
protected:
    FieldFunctions()
    {
        // Both tables keep their raw values: ramp reads 0, 1, 2, 3, 4 and ends reads 4, 0. A
        // constructor cannot use ASSERT_EQ, because the fatal macros return from the function, so
        // a failed parse is merely recorded here.
        EXPECT_EQ(_host.parse("ramp = maketable(\"literal\", \"nonorm\", 0, 0, 1, 2, 3, 4)\n"
                              "ends = maketable(\"literal\", \"nonorm\", 0, 4, 0)\n"),
                  0);
    }

    /// Makes a field, and reads it `count` times.
    Array readsOf(const std::string& expression, int count)
    {
        // The variable stays bound after this returns, which lets a test change something and read
        // the same field again. EXPECT_EQ is needed because the function returns a value.
        EXPECT_EQ(_host.parse("field = " + expression + "\n"), 0) << _host.messages();
        Array values(count);
        // The reads happen in array order, so values[i] is what the field gives i control periods
        // after its first read.
        for (double& value : values)
            value = _host.eval("getPFval(field)");
        return values;
    }

    // Members are destroyed in reverse order, so the host is gone before the directory is.
    TempDir _dir;
    Host _host;
};

TEST_F(FieldFunctions, FiltersAndArithmeticChangeEveryValue)
{
    // Stretched over five values, ends reads 4, 3, 2, 1, 0. Clip tests the minimum first and stops
    // there, so 0 with the bounds 4 and 1 gives 4. Constrain pulls 2, which lies midway between 4
    // and 0, to 4. Invert mirrors a table about the middle of its range, here 2, but another field
    // about 0.5. In the last map, 1 and 3 scale both the input and the output: 2 becomes 0.5,
    // finds 2 in ends, and yields 1 + 2 * 2 = 5. Quantize rounds halves away from zero, and
    // division by zero gives 1e18.
    const std::pair<const char*, Array> cases[] = {
        {R"(makefilter(ramp, "clip", 1.5))", {1.5, 1.5, 2, 3, 4}},
        {R"(makefilter(ramp, "clip", 1, 3))", {1, 1, 2, 3, 3}},
        {R"(makefilter(ramp, "clip", ends, 1))", {4, 3, 1, 1, 1}},
        {R"(makefilter(ramp, "constrain", ends, 1))", {0, 0, 4, 4, 4}},
        {R"(makefilter(ramp, "constrain", ends, 0.5))", {0, 0.5, 3, 3.5, 4}},
        {R"(makefilter(ramp, "fitrange", 10, 20))", {10, 20, 30, 40, 50}},
        {R"(makefilter(ramp, "fitrange", 10, 20, "bipolar"))", {15, 20, 25, 30, 35}},
        {R"(makefilter(ramp, "invert"))", {4, 3, 2, 1, 0}},
        {R"(makefilter(ramp, "invert", 1))", {2, 1, 0, -1, -2}},
        {R"(makefilter(mul(ramp, 1), "invert"))", {1, 0, -1, -2, -3}},
        {R"(makefilter(div(ramp, 4), "map", ends))", {4, 3, 2, 1, 0}},
        {R"(makefilter(ramp, "map", ends, 1, 3))", {9, 9, 5, 1, 1}},
        {R"(makefilter(sub(ramp, 3), "quantize", 2))", {-4, -2, -2, 0, 2}},
        {R"(sub(3, ramp))", {3, 2, 1, 0, -1}},
        {R"(div(12, ramp))", {1e18, 12, 6, 4, 3}},
        {R"(add(ramp, ends))", {4, 4, 4, 4, 4}},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(_host.values(expression), expected) << expression;
}

TEST_F(FieldFunctions, ArithmeticOnNumbersAndTablesReadsItsOwnOperandsWhereverItIsWritten)
{
    // Many expressions, each more than once and with others between, so that one made before with
    // other operands, or with these in the other order, would show.
    const Array ramp = {0, 1, 2, 3, 4};  // and ends, stretched to its length: 4, 3, 2, 1, 0
    // Applies the rule to a copy, so the expected values come from plain C++ arithmetic and not
    // from the fields under test.
    const auto each = [](const Array& x, auto&& rule) {
        Array result(x.size());
        std::ranges::transform(x, result.begin(), rule);
        return result;
    };
    // The second round asks for the same expressions again after the other 39 numbers have had
    // their turn.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 40; ++i) {
            // Quarters from 0 to 9.75 are exact in binary and within the six decimals
            // std::to_string writes, so the score reads back the same number and exact comparison
            // is fair.
            const double n = i / 4.0;
            const std::string number = std::to_string(n);
            EXPECT_EQ(_host.values(number + " - ramp"),
                      each(ramp, [&](double x) { return n - x; }));
            EXPECT_EQ(_host.values("ramp - " + number),
                      each(ramp, [&](double x) { return x - n; }));
            // With n = 0 the first element is 0 ^ 0, which std::pow defines as 1.
            EXPECT_EQ(_host.values("ramp ^ " + number),
                      each(ramp, [&](double x) { return std::pow(x, n); }));
            EXPECT_EQ(_host.values("-ramp"), each(ramp, [](double x) { return -x; }));
            EXPECT_EQ(_host.values("ramp * ends"), Array({0, 3, 4, 3, 0}));
            EXPECT_EQ(_host.values("ends * ramp"), Array({0, 3, 4, 3, 0}));
            // The last element divides 4 by 0 and the first divides 0 by 4, so swapped operands
            // would reverse the list.
            EXPECT_EQ(_host.values("ramp / ends"), Array({0, 1.0 / 3, 1, 3, 1e18}));
            EXPECT_EQ(_host.values("ends / ramp"), Array({1e18, 3, 1, 1.0 / 3, 0}));
        }
}

TEST_F(FieldFunctions, ArithmeticThatIsAskedForAgainGivesAHandleOfItsOwnToEachHolder)
{
    // Handles that the score holds at once are never the same one, however the field behind them
    // is shared: in variables, in a list being built, and after one that nothing holds any more.
    ASSERT_EQ(_host.parse("a = 50 * ramp\n"
                          "b = 50 * ramp\n"
                          "print(50 * ramp)\n"
                          "l = {50 * ramp, 50 * ramp, 50 * ramp}\n"
                          "c = 50 * ramp\n"),
              0)
        << _host.messages();
    // index() returns the position of an equal element or -1, so comparing handles this way shows
    // whether two variables hold the same one.
    EXPECT_EQ(_host.eval("index({a}, b)"), -1);
    EXPECT_EQ(_host.eval("index({a}, a)"), 0);
    EXPECT_EQ(_host.eval("index({a, b}, c)"), -1);
    // A search finds the first match. If the list repeated one handle, looking for l[1] would give
    // 0.
    EXPECT_EQ(_host.eval("index(l, l[1])"), 1);
    EXPECT_EQ(_host.eval("index(l, l[2])"), 2);
    EXPECT_EQ(_host.eval("index(l, c)"), -1);
    // Distinct handles must still lead to equal contents, including after the later assignments.
    for (const char* held : {"a", "b", "c", "l[0]", "l[2]"})
        EXPECT_EQ(_host.values(held), Array({0, 50, 100, 150, 200})) << held;
}

TEST_F(FieldFunctions, ConvertersAreNamedResultFirst)
{
    const struct {
        std::string type, from;
        double to;
    } cases[] = {
        {"ampdb", "40", 100},     {"dbamp", "-100", 40},   {"boost", "0.5", std::sqrt(2)},
        {"cpsoct", "8.75", 440},  {"octcps", "440", 8.75}, {"pchoct", "8.75", 8.09},
        {"octpch", "8.09", 8.75}, {"cpspch", "8.09", 440}, {"pchcps", "440", 8.09},
        {"midipch", "8.09", 69},  {"pchmidi", "69", 8.09}, {"midicps", "440", 69},
        {"cpsmidi", "69", 440},   {"midioct", "8.75", 69}, {"octmidi", "69", 8.75},
    };
    // The add() turns the number into a pfield, since makeconverter refuses a plain number as its
    // first argument. As an example of the naming, ampdb takes 40 dB and returns the amplitude 10
    // ^ (40 / 20) = 100.
    for (const auto& [type, from, to] : cases)
        EXPECT_NEAR(readsOf("makeconverter(add(" + from + ", 0), \"" + type + "\")", 1)[0], to,
                    1e-4)
            << type;
}

TEST_F(FieldFunctions, StatefulFieldsRunAtTheControlRateInForce)
{
    // Ten updates per second make each read worth 0.1 seconds.
    ASSERT_EQ(_host.parse("control_rate(10)\n"), 0);
    // At 2.5 Hz a read advances the sine by a quarter cycle: 0, 3, 0, -3. The ramp at 1 Hz moves
    // half an element per read, so 0, 0.5, 1, 1.5 doubled gives 0, 1, 2, 3. Without interpolation
    // the elements are 0, 0, 1, 1, and the range 0 to 10 treats them as bipolar: (0 + 1) / 2 * 10
    // = 5. The smoother starts from 1 and its input stays at the ramp's first value, 0, so the
    // second output is the square of the first.
    const std::pair<const char*, Array> cases[] = {
        {R"(makeLFO("sine", 2.5, 3))", {0, 3, 0, -3, 0}},
        {R"(makeLFO(ramp, 1, 2))", {0, 1, 2, 3}},
        {R"(makeLFO(ramp, "nointerp", 1, 0, 10))", {5, 5, 10, 10}},
        {R"(makerandom("linear", 5, 0, 32768, 1))", {16838, 16838, 16838, 5758}},
        {R"(makerandom("prob", 11, 0, 32768, 16384, 1, 1))", {19263, 7626.5}},
        {R"(makefilter(makeLFO(ramp, 2, 1), "delay", 0.25))", {0, 0, 1, 2, 3}},
        // Lag 0 is a cutoff at half the rate, where the pole lies at 3 - sqrt(8).
        {R"(makefilter(ramp, "smooth", 0, 1))", {0.171573, 0.029437}},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_THAT(readsOf(expression, expected.size()), IsNear(expected, 1e-5)) << expression;
}

TEST_F(FieldFunctions, AnInletFollowsTheHostFromItsDefault)
{
    // Inlet 64 already holds 9 when the connection is made, yet the first read must give the
    // default. The default passes through a float, hence 0.1f.
    Vornic_setPField(64, 9);
    EXPECT_EQ(readsOf(R"(makeconnection("inlet", 64, 0.1))", 1)[0], 0.1f);
    Vornic_setPField(64, 0.25);
    // A value for the neighbouring inlet would show up in the next read if the numbering were off
    // by one.
    Vornic_setPField(63, 7);
    EXPECT_EQ(_host.eval("getPFval(field)"), 0.25);
}

TEST_F(FieldFunctions, AMonitorRecordsWhatIsRead)
{
    // The options follow the file name in the call. The other members describe the file expected
    // after six reads: format code, rate, and size of the data without the header.
    const struct {
        std::string options, warning;
        char format;
        int rate;
        size_t bytes;
    } cases[] = {
        {"", "", 1, 5, 6 * 4},
        {", 0", "greater than zero", 1, 1, 2 * 4},
        {", 10, \"byte\"", "wasteful", 5, 10, 11},
        {", 5, \"long\"", "Invalid format", 1, 5, 6 * 4},
    };
    // Every case writes to the same name, so overwriting has to be allowed. A read is worth 0.2
    // seconds at this rate.
    ASSERT_EQ(_host.parse("control_rate(5)\nset_option(\"clobber = on\")\n"), 0);
    for (const auto& [options, warning, format, rate, bytes] : cases) {
        ASSERT_EQ(_host.parse("field = makemonitor(ends, \"datafile\", \"data\"" + options + ")\n"),
                  0);
        EXPECT_THAT(_host.messages(), HasSubstr(warning));
        // This rebinds field to the product, which reads the monitor once per read. Six reads span
        // one second, so a rate of 1 stores 2 values, a rate of 5 stores 6, and a rate of 10
        // stores 5 * 2 + 1 = 11.
        EXPECT_EQ(readsOf("mul(field, 1)", 6), Array(6, 4));
        // Rebinding the variable lets go of the product and the monitor beneath it before the file
        // is examined.
        ASSERT_EQ(_host.parse("field = ends\n"), 0);
        const std::string file = readFile("data");
        // The 12 bytes are the header. A wrong size ends the test here, before the single bytes at
        // 4 and 8 are read.
        ASSERT_EQ(file.size(), 12 + bytes) << options;
        EXPECT_EQ(file[4], format);
        EXPECT_EQ(file[8], rate);
    }
}

TEST_F(FieldFunctions, AMonitorThatMayNotWriteStillPassesItsValues)
{
    // Overwriting has not been switched on, so the existing file blocks the monitor. The parse
    // still succeeds and the field passes on 4, the first value of ends.
    writeFile("data", "precious");
    ASSERT_EQ(_host.parse("kept = makemonitor(ends, \"datafile\", \"data\")\n"), 0);
    EXPECT_THAT(_host.messages(), HasSubstr("Can't open data file \"data\" for writing"));
    EXPECT_EQ(_host.eval("getPFval(kept)"), 4);
    EXPECT_EQ(readFile("data"), "precious");
}

TEST_F(FieldFunctions, WrongCallsEndTheParse)
{
    // The messages are fragments, matched anywhere in the output. Limits are tested one step
    // outside: inlet 65 of 64, inlet 0 where counting starts at 1, and bus 1024 where the last is
    // 1023.
    const std::pair<std::string, const char*> cases[] = {
        {R"(makeLFO("sine", 1))", "usage: lfo = makeLFO"},
        {R"(makeLFO("sine", "interp", 1))", "usage: lfo"},
        {R"(makeLFO(mul(t, 1), 1, 1))", "usage: lfo"},
        {R"(makeLFO("sine", 1, 1, "x"))", "usage: lfo"},
        {R"(makeLFO("sine", "fast", 1, 1))", "Invalid string option \"fast\"."},
        {R"(makeLFO("wobble", 1, 1))", "[makeLFO]"},
        {R"(makerandom("pink", 1, 0, 1))", "usage: rand"},
        {R"(makerandom("prob", 1, 0, 1, 0.5))", "usage: rand"},
        {R"(makerandom("low", 1, 2, 1))", "<min> must be less than or equal to <max>."},
        {R"(makerandom("prob", 1, 0, 1, 0.5, -1))", "<tight> must be zero or greater."},
        {R"(makefilter(1, "clip", 0))",
         "time)\nOR\n   usage: filt = makefilter(pfield, \"fitrange\""},
        {R"(makefilter(t, "map", 5))",
         "ERROR:  Usage: filt = makefilter(pfield, \"map\", transfer"},
        {R"(makefilter(t, "constrain", t))", "\"constrain\", table, strength)"},
        {R"(makefilter(t, "fitrange", 0))", "\"fitrange\", min, max"},
        {R"(makefilter(t, "wah"))", "Unsupported filter type \"wah\"."},
        {R"(makeconverter(1, "ampdb"))", "First argument must be a valid pfield handle."},
        {R"(makeconverter(t))", "Second argument must be a string"},
        {R"(makeconverter(t, "inches"))", "Invalid converter type \"inches\"."},
        {R"(makemonitor(t, "datafile"))", "usage: pfield = makemonitor"},
        {R"(makemonitor(t, "scope"))", "Unsupported monitor type \"scope\"."},
        {R"(makemonitor(t, "display"))", ""},
        {R"(makeconnection(1))", "First argument must be a string"},
        {R"(makeconnection("mouseX"))", "New calling convention"},
        {R"(makeconnection("midi", 1, 0))", ""},
        {R"(makeconnection("inlet", 1))", "inlet #, default"},
        {R"(makeconnection("inlet", 65, 0))", "Exceeded maximum number of inlets (64)"},
        {R"(makeconnection("inlet", 0, 0))", "start at 1"},
        {R"(makeconnection("pfbus", 1024, 0))", "from 0 to 1023"},
        {R"(bus_link(-1))", "from 0 to 1023"},
        {R"(bus_exists())", "Usage:  val = bus_exists(pfbus #)"},
        {R"(div(t, 1, 2))", "Usage: pfield = div(arg1, arg2)"},
    };
    // Each call is parsed after a fresh definition of t, so no case depends on what an earlier one
    // left behind.
    for (const auto& [call, message] : cases)
        EXPECT_THAT(_host.refusal("t = maketable(\"line\", 9, 0,0, 1,1)\n" + call + "\n"),
                    HasSubstr(message))
            << call;
}

TEST_F(FieldFunctions, OnlySomeErrorsThrowUnderBailOnError)
{
    // The same faulty mul() is tried before and after the option is set, and its status changes.
    // For makeLFO it stays the system error.
    EXPECT_EQ(_host.parse("mul(1)\n"), VORNIC_SYSTEM_ERROR);
    ASSERT_EQ(_host.parse("set_option(\"bail_on_error = on\")\n"), 0);
    EXPECT_EQ(_host.parse("mul(1)\n"), VORNIC_PARAM_ERROR);
    EXPECT_EQ(_host.parse("makeLFO(1)\n"), VORNIC_SYSTEM_ERROR);
}

TEST_F(FieldFunctions, GetPFvalOnlyWarns)
{
    // A plain number is no pfield, but the score carries on and the call yields 0.
    EXPECT_EQ(_host.parse("value = getPFval(3)\n"), 0);
    EXPECT_THAT(_host.messages(), HasSubstr("PField is not initialized"));
    EXPECT_EQ(_host.eval("value"), 0);
}

}  // namespace
}  // namespace vornic::test
