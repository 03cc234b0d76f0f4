/*
 * Plays WAVY notes, in which two table oscillators are combined sample by sample by a text
 * expression in a and b, and checks spectra, exact samples and refusals. The fields after the
 * amplitude are the two frequencies, B's phase offset in cycles, the two wavetables, the
 * expression and an optional pan. A frequency of 0 for B makes it follow A, which many of the
 * scores use to keep the two in step.
 */
#include "base/messages.h"
#include "support/Host.h"
#include "support/timing.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vornic::test {
namespace {

using testing::HasSubstr;

const std::string kWave = R"(wave = maketable("wave", 1000, "sine") )";

// The note lasts one second in mono at amplitude 1000. The fields are the two frequencies and the
// offset; the expression is put between double quotes, so it cannot contain one.
Signal wavy(const std::string& fields, const std::string& expression)
{
    return Host({.channels = 1})
        .play(kWave + "WAVY(0, 1, 1000, " + fields + ", wave, wave, \"" + expression + "\")")[0];
}

TEST(WAVY, CombinesTheOscillatorsByItsExpression)
{
    // sin² = (1 - cos 2x) / 2; with B a quarter cycle ahead, sin + cos has the amplitude √2.
    const Signal product = wavy("441, 0, 0", "a * b");
    EXPECT_NEAR(amplitudeAt(product, 882), 500, 1);
    EXPECT_LT(amplitudeAt(product, 441), 1);
    EXPECT_NEAR(amplitudeAt(wavy("441, 0, 0.25", "a+b"), 441), 1000 * std::sqrt(2), 1);
    // Three quarters of a cycle back is the same as a quarter ahead.
    EXPECT_NEAR(amplitudeAt(wavy("441, 0, -0.75", "a+b"), 441), 1000 * std::sqrt(2), 1);
    EXPECT_NEAR(amplitudeAt(wavy("441, 0, 0.5", "a+b"), 441), 0, 1);

    const Signal difference = wavy("441, 882, 0", "a-b");
    EXPECT_NEAR(amplitudeAt(difference, 441), 1000, 1);
    EXPECT_NEAR(amplitudeAt(difference, 882), 1000, 1);
    EXPECT_NEAR(strongestFrequency(wavy("441, 8.09, 0", "b")), 440, 0.01);
}

TEST(WAVY, ParsesAnyOtherExpressionToTheSameSamples)
{
    EXPECT_EQ(wavy("441, 330, 0.1", "a*b + 0"), wavy("441, 330, 0.1", "a * b"));
    // The second harmonic of |sin x| has the amplitude 4 / (3π), doubled here to give about 849 of
    // 1000; the -1 moves only the constant part.
    EXPECT_NEAR(amplitudeAt(wavy("441, 0, 0", "abs(a) * 2 - 1"), 882), 1000 * 8 / (3 * M_PI), 1);
}

TEST(WAVY, IsSilentWhereTheExpressionFails)
{
    // 1 / a divides by zero where the phase is 0, and overflows a float where a is tiny.
    for (const std::string expression : {"a / (b - b)", "sqrt(-1 - abs(a))", "1 / a", "exp(1/a)"})
        EXPECT_TRUE(allFinite(wavy("441, 0, 0", expression))) << expression;
    // b - b is 0 at each sample, so the whole note is silent and not just some samples.
    EXPECT_EQ(peak(wavy("441, 0, 0", "a / (b - b)")), 0);
}

TEST(WAVY, FollowsFrequencyAWhileP4IsZero)
{
    const Signal out = Host({.channels = 1}).play(kWave + R"(
        WAVY(0, 2, 1000, maketable("literal", "nonorm", "nointerp", 3, 441, 882, 882), 0, 0,
             wave, wave, "b"))")[0];
    // The table without interpolation changes value at one second; the stretches keep 0.1 s clear
    // of it.
    EXPECT_NEAR(strongestFrequency(between(out, 0.1, 0.9)), 441, 0.1);
    EXPECT_NEAR(strongestFrequency(between(out, 1.1, 1.9)), 882, 0.1);
}

TEST(WAVY, SetsTheOffsetOfBByTheRatioOfTheFrequenciesAsFloats)
{
    // Over a ramp B's first sample is its phase: the ratio of the frequencies times p5 cycles.
    const Signal out = Host({.channels = 1}).play(R"(
        ramp = maketable("line", "nonorm", 1024, 0,0, 1023,1023)
        WAVY(0, 0.1, 1, 400, 305, 0.3, ramp, ramp, "b"))")[0];
    // 305 / 400 · 0.3 · 1024 is about 234.24, between two entries of the ramp. The ratio is taken
    // in float and the rest in double, since the comparison is exact.
    EXPECT_EQ(out[0], static_cast<float>(305.0f / 400.0f * 0.3 * 1024));
}

TEST(WAVY, PansToTheMiddleWithoutP9)
{
    // B's table may be the number 0 here, whereas the refusals below include a 1 in place of A's.
    const Sound sound = Host().play(kWave + "WAVY(0, 0.1, 1000, 441, 0, 0, wave, 0, \"a\")");
    EXPECT_EQ(sound[0], sound[1]);
    EXPECT_NEAR(peak(sound[0]), 500, 1);
}

TEST(WAVY, RefusesWhatItCannotPlay)
{
    Host host;
    // Positions in parser errors count from 0, so the end of the three characters of "a +" is 3.
    const std::pair<std::string, std::string> cases[] = {
        {"wave, wave)",
         "Usage: WAVY(start, dur, amp, freqA, freqB, phase_offset, wavetableA, wavetableB, "
         "expression[, pan]"},
        {"1, wave, \"a\")", "p6 must be wavetable (use maketable)"},
        {"wave, wave, 3)", "p8 must be an expression (a string)."},
        {"wave, wave, \"a + )\")",
         "Parser error for expression \"a + )\" at character 4 (')'): Mismatched parenthesis."},
        {"wave, wave, \"a +\")",
         "Parser error for expression \"a +\" at character 3 (the end): Syntax error."},
    };
    for (const auto& [rest, complaint] : cases)
        EXPECT_THAT(host.refusal(kWave + "WAVY(0, 1, 1000, 441, 0, 0, " + rest),
                    HasSubstr("[WAVY]:  " + complaint))
            << rest;
}

TEST(WAVY, FinishesATickOfTheLongestExpressionAndRefusesALongerOne)
{
    // Distinct terms, which the parser's optimiser cannot fold into fewer: about 400 sines a
    // sample, a few milliseconds a tick.
    std::string longest = "a";
    // A term takes at most 11 characters here, so the text stops at 4095 after 382 sines. It must
    // not pass 4096, or the subtraction in lengthened would wrap round.
    for (int k = 1; longest.size() + 12 <= 4096; ++k)
        longest += "+sin(a*" + std::to_string(k) + ")";
    const auto lengthened = [&](size_t length) {
        std::string text = longest;
        return text.insert(text.size() - 1, length - text.size(), '0');  // a longer last factor
    };
    // A score's literal holds at most 2047 characters, so the text is joined from pieces.
    const auto note = [](const std::string& text) {
        std::string joined;
        // 4096 characters make pieces of 2000, 2000 and 96.
        for (size_t at = 0; at < text.size(); at += 2000)
            joined += (at ? " + \"" : "\"") + text.substr(at, 2000) + "\"";
        return kWave + "WAVY(0, 0.2, 1000, 441, 0, 0, wave, wave, " + joined + ")";
    };
    EXPECT_LT(slowestTick({.channels = 1, .printLevel = 0}, note(lengthened(4096)), {}, 0.2),
              1 * kBuildSlowdown);
    EXPECT_THAT(Host({.channels = 1}).refusal(note(lengthened(4097))),
                HasSubstr("The expression must be at most 4096 characters long"));
}

TEST(WAVY, AllocatesNothingInATick)
{
    for (const std::string expression : {"a*b", "sin(a * 3) + b / 2"})
        EXPECT_EQ(Host::tickAllocations(kWave +
                                        "for (i = 0; i < 30; i += 1) WAVY(i / 100, 0.3, "
                                        "1000, 441, 8.02, i / 7, wave, wave, \"" +
                                        expression + "\", 0.3)"),
                  0)
            << expression;
}

}  // namespace
}  // namespace vornic::test
