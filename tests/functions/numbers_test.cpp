/*
 * Numeric score functions are compared with results worked out by hand, mostly through a Host and
 * in places by calling the C++ function directly. The rows of a result list run in order on one
 * Host, so a row may set a tempo, seed, array or diapason that later rows depend on. Moving a row
 * can therefore change the answers below it. Refusals are matched by a fragment of their message,
 * and random numbers by a known seed or by their statistics.
 */
#include "Expectations.h"
#include "base/Option.h"
#include "base/functionTables.h"
#include "functions/arithmetic.h"
#include "functions/pitch.h"
#include "functions/randomNumbers.h"
#include "functions/utility.h"
#include "support/TempDir.h"

#include <cstdlib>

namespace vornic::test {
namespace {

using testing::HasSubstr;

TEST(Arithmetic, GivesHandWorkedValues)
{
    Host host;
    // The variable holds a function name and is then called like a function, so the stretch rows
    // exercise map: 0.25 between 100 and 200 is 125.
    host.parse(R"(stretch = "map")");
    // Rounding adds 0.5 and truncates toward zero, so -2.5 gives -2 and -1.7 gives -1. mod and
    // wrap drop the fraction of their limit: 3.9 counts as 3, and 0.5 as 0, for which wrap returns
    // 0. wrap keeps the limit itself, so 10 in 5 gives 5, yet 0 stays 0. The bounds of constrain
    // may come in either order. Results that pass through a float are compared with 0.1f.
    expectResults(host, {{"abs(-0.1)", 0.1f},
                         {"sqrt(0.01)", 0.1, 1e-16},
                         {"log(1000)", 3, 1e-15},
                         {"ln(8)", 3 * std::numbers::ln2, 1e-15},
                         {"pow(2, 0.5)", std::numbers::sqrt2, 1e-15},
                         {"sin(0.1) ^ 2 + cos(0.1) ^ 2", 1, 1e-15},
                         {"round(2.5)", 3},
                         {"round(-2.5)", -2},
                         {"round(-1.7)", -1},
                         {"trunc(-5000000000.9)", -5e9},
                         {"mod(-7, 3.9)", -1},
                         {"wrap(10, 5)", 5},
                         {"wrap(7, 5)", 2},
                         {"wrap(0, 5)", 0},
                         {"wrap(-3, 5)", 2},
                         {"wrap(3, -5)", -2},
                         {"wrap(4, 0.5)", 0},
                         {"fwrap(-0.5, 2)", 1.5},
                         {"fwrap(1000000000, 1)", 1},
                         {"fwrap(-1, 0)", 0},
                         {"max(1, 3, 2) - min(4, -2, 9)", 5},
                         {"max()", -1e22f},
                         {"constrain(9, 5, 1)", 5},
                         {"stretch(0.25, 100, 200)", 125},
                         {"stretch(5, 0, 10, 100, 0)", 50}});
    expectRefusals(host, {{"sqrt(-1)", "[sqrt]:  argument cannot be < 0"},
                          {"log(0)", "[log]:  argument cannot be <= 0"},
                          {"ln(-1)", "[ln]:  argument cannot be <= 0"},
                          {"mod(7, 0.5)", "Modulus must be >= 1"}});
}

TEST(Arithmetic, WrapsAsRepeatedSubtractionWould)
{
    // 42000 is a multiple of each limit, where the result has to be the limit and not 0. Its
    // neighbour 42001 falls just past the edge.
    for (int limit : {1, 3, 7}) {
        for (int x : {-70000, -42001, -21, -1, 0, 1, 7, 21, 42000, 42001, 69999}) {
            int expected = x;
            // At least one step down and one step up are taken, even for a number already in
            // range. For 7 with limit 7 that goes to 0 and back to 7, while 0 goes to -7 and back
            // to 0.
            do
                expected -= limit;
            while (expected > 0);
            do
                expected += limit;
            while (expected < 0);
            EXPECT_EQ(m_wrap(x, limit), expected) << x << ' ' << limit;
            // Negating both the number and the limit must negate the result.
            EXPECT_EQ(m_wrap(-x, -limit), -expected) << x << ' ' << limit;
            EXPECT_EQ(m_fwrap(x, limit), expected) << x << ' ' << limit;
        }
    }
    // Repeated subtraction would never bring infinity into range, so the answer has to be NaN and
    // the call has to return.
    EXPECT_TRUE(std::isnan(m_fwrap(INFINITY, 1e38f)));
    EXPECT_TRUE(std::isnan(m_wrap(-INFINITY, 3)));
}

TEST(PitchFunctions, ConvertAndTranspose)
{
    Host host;
    // Digits after the point of a pch value are semitones, whereas those of an oct value are a
    // fraction of an octave: 8.5 oct is 8.06 pch. Adding 0.07 to 8.07 makes 14 semitones and
    // carries to 9.02. One octave up halves a length, and the sign of an amplitude does not matter
    // to dbamp.
    expectResults(host, {{"cpspch(8.09)", 440, 0.01},
                         {"pchcps(440)", 8.09, 1e-6},
                         {"cpsoct(8.75)", 440, 1e-4},
                         {"octcps(440)", 8.75, 1e-6},
                         {"pchoct(8.5)", 8.06, 1e-12},
                         {"octpch(8.06)", 8.5, 1e-5},
                         {"midipch(8.09)", 69, 1e-4},
                         {"pchmidi(61)", 8.01, 1e-12},
                         {"midicps(440)", 69, 1e-5},
                         {"cpsmidi(69)", 440, 1e-4},
                         {"midioct(8)", 60},
                         {"octmidi(69)", 8.75},
                         {"ampdb(20)", 10, 1e-6},
                         {"dbamp(-100)", 40, 1e-6},
                         {"boost(0.5)", std::numbers::sqrt2, 1e-6},
                         {R"(octlet("A4"))", 8.75, 1e-12},
                         {R"(cpslet(stringify("A3")))", 220, 1e-4},
                         {R"(pchlet("C#4"))", 8.01, 1e-12},
                         {"pchadd(8.07, 0.07)", 9.02, 1e-12},
                         {"translen(1, 0.12)", 0.5, 1e-12},
                         {R"(translen(1, maketable("literal", "nonorm", 2, 2, 2)))", 0.25},
                         {R"(translen(1, "up"))", 0}});
    // A list is averaged before it is converted: -1 and -3 average two octaves down, which makes
    // the length 4 times as long. Averaging the lengths 2 and 8 would give 5.
    EXPECT_EQ(translen(std::array<Arg, 2>{1, Array{-1, -3}}), 4);
    expectRefusals(host, {{"octlet(123456789)", R"(usage: octlet("pitch"))"},
                          {"cpslet()", R"(usage: cpslet("pitch"))"},
                          {"translen(1)", "usage: translen(orig_length, transp)"}});
}

TEST(RandomNumbers, FollowTheSeed)
{
    // Seed 1 starts the well-known sequence 16838, 5758, 10113, 17515, 31051, 5627 out of 32768.
    Host host;
    // Each drawing row takes the next number of the sequence, so the rows cannot be reordered.
    // irand measures down from its maximum. trand(10, 0) takes 17515 / 32768 = 0.5345 and
    // truncates 10 - 5.345 to 4. pickrand flattens its list to four values, and 31051 / 32768 * 4
    // = 3.79 picks the last. pickwrand gets 5627 / 32768 = 0.17, which is past the 0.1 of the
    // first value but within the 0.2 reached by the second.
    expectResults(host, {{"srand(1)", 0},
                         {"rand()", 16838 / 16384.0 - 1},
                         {"random()", 5758 / 32768.0},
                         {"irand(32768)", 32768 - 10113},
                         {"trand(10, 0)", 4},
                         {"pickrand(1, {2, 3}, 4)", 4},
                         {"pickwrand(7, 0.1, 8, 0.1, 9, 0.8)", 8},
                         {"chance(5, 2)", 1},
                         {"chance(1, 0)", 0}});
    // Assigning element 1023 creates a list of 1024 elements. Spray table 3 has to be
    // uninitialized at this point, so these rows come before the spray_init below.
    expectRefusals(host, {{"irand()", "Usage: irand([min,] max)\nDefault <min> is zero\n"},
                          {"trand(1, 2, 3)", "Usage: trand([min,] max)"},
                          {"chance(1)", "Usage: chance(num_rolls, num_sides)"},
                          {"pickrand()", "Must have at least one value"},
                          {R"(pickrand("a"))", "must be numbers or arrays of numbers"},
                          {"a = {}; a[1023] = 1; pickrand(a)", "number of arguments (1024)"},
                          {"pickwrand(1, 2, 3)", "<value, probability> pairs!"},
                          {"pickwrand({1, 2}, 3)", "<value, probability> pairs!"},
                          {"get_spray(32)", "between 0 and 31."},
                          {"get_spray(3)", "Spray table number 3 was not initialized."},
                          {"spray_init(0, 513, 1)", "between 2 and 512."}});

    // A spray of size 4 hands out every number from 0 to 3 once before repeating, in an order that
    // depends on the seed, so the comparison ignores order.
    host.parse("spray_init(3, 4, 99)");
    EXPECT_THAT(host.values("{get_spray(3), get_spray(3), get_spray(3), get_spray(3)}"),
                testing::UnorderedElementsAre(0, 1, 2, 3));
}

TEST(RandomNumbers, TakeASeedFromTheClockAndSayWhichOne)
{
    Host host;
    // The first draw is kept in a score variable, to be compared after the score has been seeded
    // again.
    ASSERT_EQ(host.parse("srand(); first = rand()"), 0);
    const std::string text = host.messages();
    const auto at = text.find("Seed initialized internally with value ");
    ASSERT_NE(at, std::string::npos) << text;
    // The searched phrase is 39 characters long, so the number starts right behind it.
    const unsigned long seed = std::stoul(text.substr(at + 39));
    EXPECT_LT(seed, 1'000'000) << "the microseconds of the time of day";
    // Seeding with the reported number has to reproduce the first draw, which shows that the
    // message names the seed really used.
    ASSERT_EQ(host.parse("srand(" + std::to_string(seed) + ")"), 0);
    EXPECT_EQ(host.eval("rand()"), host.eval("first"));
}

TEST(RandomNumbers, HaveTheirOwnDrand48)
{
    // The array is the 48-bit state, lowest word first, from which the library's own generator is
    // expected to start. erand48 advances it in place, so it stays in step with the functions
    // under test as long as nothing else has drawn from them before.
    unsigned short start[] = {0x330E, 0xABCD, 0x1234};
    // Seeds the C library's shared generator differently. If the functions used that one, the
    // values below would not match.
    srand48(5);
    for (int i = 0; i < 100; ++i) {
        // The order in which the two arguments are evaluated is unspecified, but the minimum, the
        // maximum and the sum do not depend on it.
        EXPECT_EQ(m_lowrand(), std::min(erand48(start), erand48(start)));
        EXPECT_EQ(m_highrand(), std::max(erand48(start), erand48(start)));
        EXPECT_EQ(m_trirand(), (erand48(start) + erand48(start)) / 2);
    }
}

TEST(RandomNumbers, AreDistributedAsPromised)
{
    // Estimates the mean squared distance from the centre over many draws. This checks the spread
    // of a distribution without relying on particular values, so each use needs a tolerance.
    const auto meanSquareFrom = [](double centre, auto draw) {
        constexpr int kDraws = 40000;
        double sum = 0;
        for (int i = 0; i < kDraws; ++i)
            sum += std::pow(draw() - centre, 2);
        return sum / kDraws;
    };
    // Copies the arguments into a function without parameters, the form in which meanSquareFrom
    // expects a draw.
    const auto prob = [](Array arguments) { return [=] { return m_prob(arguments); }; };

    // A mean square of 0.01 corresponds to a standard deviation of 0.1 around 0.5.
    EXPECT_NEAR(meanSquareFrom(0.5, m_gaussrand), 0.01, 0.0003);
    // A distance of range * u^k has the mean square range² / (2k + 1).
    EXPECT_NEAR(meanSquareFrom(5, prob({2, 5, 8, 4})), 1, 0.04);
    // With a range of 0.5 and k = 2 the formula gives 0.25 / 5 = 0.05. In the line before, the
    // range 3 and k = 4 give 9 / 9 = 1.
    EXPECT_NEAR(meanSquareFrom(0.5, prob({0.5, std::sqrt(0.5)})), 0.05, 0.002);
    EXPECT_EQ(prob({0.3, 1})(), 0.3);
    EXPECT_EQ(prob({0.3, 0})(), 0);
    EXPECT_EQ(prob({9, 5, 1, 1})(), 5) << "no draw can satisfy these bounds";
}

TEST(NumberedArrays, CountOneExtraAndStayInBounds)
{
    Host host;
    // Builds a call with 300 values, more than an array takes, so the load has to stop at 256.
    std::string full = "load_array(5";
    for (int i = 0; i < 300; ++i)
        full += ", 1";
    full += ")";
    // The second argument of get_sum is the last index and not a count, so 2 adds three elements:
    // 10 + 20 + 30 = 60. Writing beyond the loaded part is allowed up to index 255 and returns the
    // index. Index 99 then yields the value stored at 6. On the full array, index 256 lies outside
    // and must read as 0 without adding to the sum.
    expectResults(host, {{"get_array(2, 0)", 0},
                         {"load_array(2, 10, 20, 30)", 3},
                         {"get_size(2)", 3},
                         {"get_sum(2, 2)", 60},
                         {"get_sum(2, 4)", 0},
                         {"get_array(2, 1)", 20},
                         {"get_array(2, 5)", 0},
                         {"put_array(2, 6, 0.1)", 6},
                         {"get_array(2, 99)", 0.1f},
                         {"put_array(2, 256, 1)", -1},
                         {"put_array(2, -1, 1)", -1},
                         {"load_array(6, 1000)", 1},
                         {full.c_str(), 256},
                         {"get_array(5, 256)", 0},
                         {"get_sum(5, 256)", 256}});
    expectRefusals(host, {{"get_size(32)", "Array number must be between 0 and 31."}});
}

TEST(Tuning, FindsStepsAboveTheDiapason)
{
    // kC is middle C in hertz, to which 8.00 belongs until the diapason changes.
    constexpr double kC = 261.625565301, kClose = 1e-9;
    Host host;
    // The scale does not exist until create_scale has run, further down.
    expectReport(host, "myscale(8)", 0, "create_scale");
    // The two digits after the point are a scale step, and further digits interpolate: 8.065 lies
    // midway between 45 / 32 and 3 / 2. Steps past the top of a fixed scale stop at the octave,
    // but eqtemp carries on, so 8.995 is 99.5 semitones, or 8 octaves and 3.5 semitones. A
    // negative pitch counts up from the octave below: -0.93 is octave -1, step 7. The diapason
    // rows come late because they move the reference for what follows.
    expectResults(host, {{"just(8.00)", kC, kClose},
                         {"just(8.07)", kC * 1.5, kClose},
                         {"just(8.12)", kC * 2, kClose},
                         {"just(8.065)", kC * (45. / 32 + 1.5) / 2, kClose},
                         {"just(8.9999999999)", kC * 2, kClose},
                         {"just(-0.93)", kC / 512 * 1.5, kClose},
                         {"young(7.10)", kC / 2 * 7 / 4, kClose},
                         {"meantone(8.04)", kC * 1.25, kClose},
                         {"pythag(8.11)", kC * 3, kClose},
                         {"partch(8.25)", kC * 1.5, kClose},
                         {"partch(8.43)", kC * 2, kClose},
                         {"eqtemp(8.09)", 440, 1e-6},
                         {"eqtemp(8.995)", kC * std::exp2(8 + 3.5 / 12), 1e-6},
                         {"diapason(8.09, 4)", 0},
                         {"just(4)", 440, 1e-4},
                         {"diapason(100)", 0},
                         {"create_scale(1, 2, 3)", 0},
                         {"myscale(9.03)", 1800, kClose}});
    // Here it is enough that NaN and infinity go through without ending the parse.
    EXPECT_EQ(host.parse("just(pow(-1, 0.5)); eqtemp(pow(10, 999))"), 0);
}

TEST(TempoMap, ConvertsBothWays)
{
    Host host;
    // From 1 to 2 beats per second at a steady rate, 4 beats take 4 / 1.5 seconds.
    expectResults(host, {{"tb(3) + bt(3) + tb(-1)", 6},
                         {"tempo(0, 120)", 0},
                         {"tb(4)", 2},
                         {"bt(2)", 4},
                         {"bt(-1)", -2},
                         {"tb(34359738368)", 17179869184},
                         {"tempo(2, 60, 6, 120, 8, 120, 8, 30)", 0},
                         {"tb(1)", 1},
                         {"tb(6)", 2 + 8. / 3, 1e-6},
                         {"bt(2 + 4 / 3)", 2 + 4. / 3 * 1.25, 1e-6},
                         {"tb(9)", 2 + 8. / 3 + 1 + 2, 1e-6},
                         {"bt(tb(8.5))", 8.5, 1e-6},
                         {"tbase(30)", 0},
                         {"tb(1)", 1},
                         {"tempo(0, 60)", 0},
                         {"tb(1)", 0.5}});
    expectReport(host, "tempo()", -1, "Tempo changes cleared out");
    // With the map cleared, beats and seconds coincide again.
    EXPECT_EQ(host.eval("tb(5)"), 5);
}

TEST(Envelopes, FillTableOne)
{
    Host host;
    // Element i stands for time i / 4, so the end point 2 is not itself in the table.
    host.parse("setline_size(4); setline(0, 0, 1, 2)");
    EXPECT_THAT(functionTable(1), testing::ElementsAre(0, 0.5, 1, 1.5));

    // An exponential curve cannot reach 0, so the end value is replaced by a tiny one. A fall of
    // two decades in 0.4 of the table means five decades over the whole.
    host.parse("setline_size(1000); setexp(0, 1, 1, 0)");
    ASSERT_EQ(functionTable(1).size(), 1000);
    EXPECT_NEAR(std::log10(functionTable(1)[400]), -2, 0.01);

    // The first pair is written here and the loop adds 511 more, for 512 in total, which both
    // functions must accept.
    std::string pairs = "(0, 1";
    for (int i = 1; i < 512; ++i)
        pairs += ", " + std::to_string(i) + ", 1";
    EXPECT_EQ(host.parse("setline" + pairs + "); setexp" + pairs + ")"), 0);

    // Times have to increase: the second row repeats time 1, and the third goes back from 2 to 1.
    expectRefusals(host, {{"setline_size(1)", "at least 2!"},
                          {"setexp(1, 1, 1, 2)", "Invalid time arguments"},
                          {"setexp(0, 1, 2, 1, 1, 1)", "Invalid time arguments"}});
}

TEST(Utilities, ReadStringsAndFiles)
{
    TempDir folder;
    // The analysis file is a bare run of floats, a pitch and an amplitude per frame.
    const float frames[] = {440, 0.5, 220, 0.25};
    writeFile("voice.pch", {reinterpret_cast<const char*>(frames), sizeof frames});

    Host host;
    // The frame number is truncated, so 1.9 reads frame 1. system() returns the raw wait status,
    // which on POSIX carries the exit code in its second byte.
    expectResults(host, {{R"(stringtofloat("x=-3.5"))", -3.5},
                         {R"(stringtofloat("take 0.1"))", 0.1f},
                         {R"(stringtofloat("letters"))", 0},
                         {R"(getpch("voice.pch", 1.9))", 220},
                         {R"(getamp("voice.pch", 0))", 0.5},
                         {R"(system("exit 3"))", 3 << 8},
                         {"n_arg() + f_arg(0) + i_arg(0) + s_arg(0)", 0}});
    // Frame 2 is the first one beyond the two that were written. Failures on the analysis file
    // carry the code -5.
    expectRefusals(host, {{"stringtofloat(1)", "Usage: stringtofloat("},
                          {"stringify()", "usage: stringfy("},
                          {"system(123456789)", "Usage: system("},
                          {"getpch(123456789, 0)", "Can't open pitch analysis file", -5},
                          {R"(getpch("voice.pch", -1))", "Error on pchanal lseek", -5},
                          {R"(getamp("voice.pch", 2))", "Bad read on pchanal file", -5}});
}

TEST(Utilities, SetTheControlRateAndThePrintLevel)
{
    Host host;
    // The rate is truncated to a whole number, so 44.9 becomes 44. The same step turns 0.5 into 0,
    // which is why the next call is refused.
    expectReport(host, "reset(44.9)", 0, "Control rate set to 44 updates per second.");
    expectRefusals(host, {{"control_rate(0.5)", "Control rate must be greater than 0!"}});
    EXPECT_EQ(resetval, 44);

    host.parse("print_on()");
    EXPECT_EQ(Option::_print, 5);
    host.parse("print_off()");
    EXPECT_EQ(Option::_print, 0);

    // The score's built-in print hides this one.
    host.messages();
    EXPECT_EQ(m_print(-2.5), 0);
    EXPECT_EQ(host.messages(), "Value = -2.50000000\n") << "at any print level";
}

TEST(Utilities, TellTheTimeAndLetTheScoreOutliveExit)
{
    Host host({.interactive = true});
    for (int i = 0; i < 9; ++i)
        host.tick();
    // After nine ticks the clock stands at ten blocks of 256 frames, at 44100 frames per second.
    EXPECT_NEAR(host.eval("get_time()"), 10 * 256 / 44100.0, 1e-7);

    // Neither exit() ends this interactive session. The print that follows shows that the rest of
    // the same score was still run.
    EXPECT_EQ(host.parse(R"(exit(123456789); exit("enough"); print("still here"))"), 0);
    EXPECT_THAT(host.messages(), testing::AllOf(HasSubstr("WARNING:  enough -- exiting if allowed"),
                                                HasSubstr("still here")));
}

}  // namespace
}  // namespace vornic::test
