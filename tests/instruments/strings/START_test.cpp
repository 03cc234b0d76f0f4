#include "base/messages.h"
#include "base/numeric.h"
#include "dsp/procedural/random.h"
#include "support/Host.h"
#include "support/timing.h"

#include <gmock/gmock.h>

#include <chrono>

namespace vornic::test {
namespace {

using testing::HasSubstr;

/// The DC blocker in the loop sharpens every string by 1/18 radian per period.
constexpr double kSharpening = 1 + 1 / (18 * kTwoPi);

double pitchClassHz(double pch)
{
    const double octave = std::trunc(pch);
    return std::pow(2, octave + (pch - octave) * 100 / 12) * 1.0219748644554636;
}

Signal mono(const std::string& score, Settings settings = {})
{
    settings.channels = 1;
    return Host(settings).play(score)[0];
}

TEST(START, SoundsItsPitchAndFallsToATenthInTheDecayTime)
{
    const std::pair<const char*, double> cases[] = {
        {"START(0, 2, 8.00, 1, 0.1, 10000, 1)", pitchClassHz(8.00)},
        {"START1(0, 2, 7.09, 1, 0.1, 1, 0, 8.00, 1, 0, 10000, 1)", 220},
        {"VSTART1(0, 2, 7.09, 1, 0.1, 1, 0, 8.00, 1, 0, 10000, 1, 5, 5, 0, 1, 0)", 220},
        {"START(0, 2, 9.00, 1, 0.1, 10000, 1)", 2 * pitchClassHz(8.00)},
    };
    for (const auto& [score, hz] : cases) {
        const Signal sound =
            mono(std::string("makegen(2, 10, 1000, 1) makegen(3, 18, 10, 0,1, 1,1) ") + score);
        const double found = strongestFrequency(sound, 0.8 * hz, 1.2 * hz);
        EXPECT_NEAR(found / hz, kSharpening, 0.001) << score;
        // 20 dB a second, and the DC blocker's own loss of 1/(2 × 18²) per period.
        const double fall =
            amplitudeAt(between(sound, 1, 2), found) / amplitudeAt(between(sound, 0, 1), found);
        EXPECT_NEAR(decibels(fall), -20 + decibels(1 - 1.0 / 648) * hz, 0.6) << score;
    }
}

TEST(START, TheLowestPitchIsThatOfTheLongestLoopAndIsReportedOnce)
{
    Host host({.channels = 1});
    const std::string glide = "makegen(2, 18, 100, 0,0, 1,1) ";
    for (const char* score :
         {"START(0, 1, 3.00, 1, 0.1, 10000, 1)",
          "START(0, 1, 8.00, 1, 0.1, 10000, 1) BEND(0, 1, 8.00, 0, 2, 1, 0.1)"}) {
        const Signal sound = host.play(glide + score)[0];
        EXPECT_TRUE(allFinite(sound)) << score;
        const std::string messages = host.messages();
        EXPECT_THAT(messages, HasSubstr("[STRUM]:  Pitch is too low.")) << score;
        EXPECT_EQ(messages.find("too low"), messages.rfind("too low")) << score;
    }
    // A vibrato deeper than the pitch, at a rate of 0 or over a range that draws negative rates.
    const std::string vibrato = "makegen(2, 10, 1000, 1) makegen(3, 18, 10, 0,1, 1,1) ";
    for (const char* rates : {"0, 0, 1000", "1, 50, 1000", "1, 50, 10"}) {
        const Signal sound =
            host.play(vibrato + formatted("VSTART1(0, 0.5, 8.00, 1, 0.1, 1, 0, 8, 1, "
                                          "0, 10000, 1, %s, 3, 0, 0)",
                                          rates))[0];
        EXPECT_TRUE(allFinite(sound)) << rates;
        EXPECT_GT(peak(sound), 10) << rates;
        const std::string messages = host.messages();
        EXPECT_EQ(messages.find("too low"), messages.rfind("too low")) << rates;
    }
    // However many passes of smoothing are asked for, the longest loop is plucked at once.
    const double spent = threadSecondsOf(
        [&] { EXPECT_EQ(host.parse("START(0, 0, 3.00, 1, 1, 10000, 999999999999)"), 0); });
    EXPECT_LT(spent, 1 * kBuildSlowdown);

    const Signal low = host.play("START(0, 3, 3.00, 10, 10, 10000, 0)")[0];
    EXPECT_NEAR(strongestFrequency(between(low, 0.5, 3), 15, 30), kRate / 2001 * kSharpening, 0.05);
}

TEST(FRET, RetunesTheRingingStringWhenItsNoteBegins)
{
    // In interactive mode every note is made at once; the string must still wait for each.
    Host host({.channels = 1, .interactive = true});
    ASSERT_EQ(host.parse("START(0, 1, 8.00, 4, 1, 10000, 1) FRET(1, 1, 8.07, 4, 1)"), 0);
    EXPECT_THAT(host.refusal("FRET1(2, 1, 9.00, 4, 1, 1, 0, 8.00, 1, 0, 1)"),
                HasSubstr("[FRET1]:  There is no feedback delay to play"));  // START makes none
    ASSERT_EQ(host.parse("START1(2, 1, 8.00, 4, 1, 1, 0, 8.00, 1, 0, 10000, 1) "
                         "FRET(3, 1, 8.07, 4, 1) FRET1(4, 1, 9.00, 4, 1, 1, 0, 8.00, 1, 0, 1)"),
              0);
    const Signal sound = host.render()[0];
    const double expected[] = {8.00, 8.07, 8.00, 8.07, 9.00};
    for (int second = 0; second < 5; ++second) {
        const double hz = pitchClassHz(expected[second]);
        const Samples part = between(sound, second + 0.1, second + 0.9);
        EXPECT_NEAR(strongestFrequency(part, 0.9 * hz, 1.1 * hz) / hz, kSharpening, 0.002)
            << second;
    }
    // A fret plucks nothing: the ring goes on from the level that the start left, well below
    // that of a pluck.
    const double before = rms(between(sound, 0.95, 1)), after = rms(between(sound, 1.01, 1.06));
    EXPECT_GT(after, 0.5 * before);
    EXPECT_LT(after, 1.2 * before);
    EXPECT_GT(rms(between(sound, 0, 0.05)), 1.5 * before);
}

TEST(FRET, PlaysTheLatestStringWhileTheEarlierOneRingsOn)
{
    // The second string is plucked but not played until the fret, so it is as loud as a pluck.
    const Signal sound = mono("START(0, 2, 8.00, 0.5, 0.1, 10000, 1) "
                              "START(0, 0, 8.00, 0.5, 0.1, 10000, 1) FRET(1, 1, 9.00, 0.5, 0.1)");
    const double early = rms(between(sound, 0, 0.05)), late = rms(between(sound, 0.95, 1));
    EXPECT_LT(late, 0.05 * early);
    EXPECT_GT(rms(between(sound, 1, 1.05)), 0.5 * early);
    const double hz = 2 * pitchClassHz(8.00);
    EXPECT_NEAR(strongestFrequency(between(sound, 1, 1.3), 0.9 * hz, 1.1 * hz) / hz, kSharpening,
                0.002);
    // The first string goes on ringing, an octave lower.
    EXPECT_GT(amplitudeAt(between(sound, 1, 1.3), pitchClassHz(8.00) * kSharpening), 0.2);
}

TEST(BEND, GlidesAlongItsTableAtEachRetuning)
{
    const Signal sound = mono(R"(
        makegen(2, 18, 1000, 0,0, 499,0, 500,1, 999,1)
        START(0, 0, 8.00, 4, 1, 10000, 1)
        BEND(0, 2, 8.00, 9.00, 2, 4, 1, 0, 0.5))");
    const double hz = pitchClassHz(8.00);
    for (const auto& [from, octaves] : {std::pair{0.1, 1.0}, {1.1, 2.0}}) {
        const Samples half = between(sound, from, from + 0.8);
        EXPECT_NEAR(strongestFrequency(half, 0.9 * octaves * hz, 1.1 * octaves * hz) /
                        (octaves * hz),
                    kSharpening, 0.002);
    }
}

TEST(VSTART1, SwingsThePitchByTheDepthAtTheVibratoRate)
{
    // A square vibrato at exactly 1 Hz, 30 Hz deep: half a second above, half below.
    const Signal sound = mono(R"(
        makegen(2, 18, 8, 0,1, 3,1, 4,-1, 7,-1)
        makegen(3, 18, 10, 0,1, 1,1)
        VSTART1(0, 2, 8.00, 10, 1, 1, 0, 8.00, 1, 0, 10000, 1, 1, 1, 30, 7, 100, 0))");
    const double hz = pitchClassHz(8.00);
    EXPECT_NEAR(strongestFrequency(between(sound, 1.1, 1.4), 200, 350), (hz + 30) * kSharpening, 1);
    EXPECT_NEAR(strongestFrequency(between(sound, 1.6, 1.9), 200, 350), (hz - 30) * kSharpening, 1);
}

TEST(VFRET1, DrawsItsRatesOnWhereTheVibratoCyclesOfTheNoteBeforeLeftTheSequence)
{
    // The start draws a rate of 97 Hz at each of its cycles, every 454 frames: 10 draws in its
    // 4410 frames, though it never retunes after its first. The fret, which does not seed, takes
    // the next draw for its first rate, of 1 to 2 Hz, and swings a square vibrato 50 Hz up for
    // half of that cycle, stretched by the retune period's extra step.
    srrand(8);
    for (int draw = 0; draw < 10; ++draw)
        rrand();
    const double rate = 2 - (rrand() + 1) * 0.5;
    const double flip = 0.1 + 0.5 / (rate * 1.01);

    const Signal sound = mono(R"(
        makegen(2, 18, 1000, 0,1, 499,1, 500,-1, 999,-1)
        makegen(3, 18, 10, 0,1, 1,1)
        VSTART1(0, 0.1, 8.00, 10, 1, 1, 0, 8.00, 1, 0, 10000, 1, 97, 97, 0, 8, 100000, 0)
        VFRET1(0.1, 1, 8.00, 10, 1, 1, 0, 8.00, 1, 0, 10000, 2, 3, 50, 100, 0))");
    const double hz = pitchClassHz(8.00) * kSharpening;
    double found = 0;
    for (double from = 0.15; from < 1 && found == 0; from += 0.005)
        if (strongestFrequency(between(sound, from, from + 0.02), 150, 400) < hz)
            found = from + 0.01;
    EXPECT_NEAR(found, flip, 0.02) << rate;
}

TEST(STRUMFB, FeedsTheStringBackAfterTheFeedbackDelay)
{
    // A click of a string, fed back through a delay of 441 samples. The loop is one sample short,
    // as scores expect, so the echoes begin every 440.
    const Signal sound = mono("STRUMFB(0, 0.1, 10000, 4000, 100, 0, 0.001, 0.001, 1, 0.5, 1, 0)");
    for (int echo = 1; echo <= 3; ++echo) {
        const int from = 440 * echo - 100;
        const auto loud = indicesAbove(Samples(sound).subspan(from, 200), 0.01 * peak(sound));
        ASSERT_FALSE(loud.empty()) << echo;
        EXPECT_EQ(from + loud[0], 440 * echo) << echo;
    }
    // With the feedback off and only the clean string heard, it is STRUM2 with the same decays.
    EXPECT_EQ(mono("STRUMFB(0, 0.5, 10000, 300, 100, 1, 1, 0.1, 1, 0, 1, 0)"),
              mono("STRUM2(0, 0.5, 10000, 300, 1, 1)"));
}

TEST(STRUM2, RetunesWithoutANewPluckAndIsShortWithoutADecay)
{
    const Signal sound = mono(R"(STRUM2(0, 2, 10000,
        maketable("literal", "nonorm", "nointerp", 3, 8.00, 8.07, 8.07), 1, 4))");
    for (const auto& [from, pch] : {std::pair{0.1, 8.00}, {1.1, 8.07}}) {
        const double hz = pitchClassHz(pch);
        EXPECT_NEAR(strongestFrequency(between(sound, from, from + 0.8), 0.9 * hz, 1.1 * hz) / hz,
                    kSharpening, 0.002);
    }
    EXPECT_GT(rms(between(sound, 1, 1.05)), 0.9 * rms(between(sound, 0.95, 1)));

    // No decay time is shorter than a millisecond: a click.
    const Signal click = mono("STRUM2(0, 0.2, 10000, 440, 0, 0)");
    EXPECT_GT(peak(click), 10);
    EXPECT_LT(peak(between(click, 0.01, 0.2)), 1e-3 * peak(click));
}

TEST(StringInstruments, RefuseWhatTheyCannotPlay)
{
    const std::pair<const char*, const char*> cases[] = {
        {"FRET(0, 1, 8.00, 1, 1)", "[FRET]:  There is no string to play"},
        {"BEND(0, 1, 8.00, 8.07, 5, 1, 1)", "[BEND]:  There is no string to play"},
        {"START(0, 1, 8.00, 1, 1, 1000, 1) VFRET1(0, 1, 8.00, 1, 1, 1, 0, 8, 1, 0, 1)",
         "[VFRET1]:  There is no feedback delay to play"},
        {"START(0, 1, 8.00, 1, 1, 1000, 1) BEND(0, 1, 8.00, 8.07, 5, 1, 1)",
         "[BEND]:  You haven't made the glissando function (table 5)."},
        {"START1(0, 1, 8.00, 1, 1, 1, 0, 8, 1, 0, 1000, 1) BEND1(0, 1, 8.00, 8.07, -1, 1, 1)",
         "[BEND1]:  You haven't made the glissando function (table -1)."},
        {"VSTART1(0, 1, 8.00, 1, 1, 1, 0, 8, 1, 0, 1000, 1, 5, 5, 1, 1)",
         "[VSTART1]:  You need to store a vibrato function in gen num. 2."},
        {"makegen(2, 10, 100, 1) VSTART1(0, 1, 8.00, 1, 1, 1, 0, 8, 1, 0, 1000, 1, 5, 5, 1, 1)",
         "[VSTART1]:  You need to store a vibrato amp. envelope in gen num. 3."},
    };
    for (const auto& [score, complaint] : cases)
        EXPECT_THAT(Host().refusal(score), HasSubstr(complaint)) << score;

    Host quad({.channels = 4});
    EXPECT_THAT(quad.refusal("START(0, 1, 8.00, 1, 1, 1000, 1)"),
                HasSubstr("[START]:  Can't handle more than 2 output channels."));
    for (const char* score :
         {"STRUM2(0, 1, 1000, 440, 1, 1)", "STRUMFB(0, 1, 1000, 440, 100, 1, 1, 1, 1, 1, 1, 1)"})
        EXPECT_THAT(quad.refusal(score), HasSubstr("Use mono or stereo output only."));
}

TEST(StringInstruments, SilenceALoopThatRunsAwayAndSayItOnce)
{
    const char* cases[] = {
        "START(0, 0.3, 12.06, 1, 0.1, 10000, 1)",
        "START(0, 0.3, 12.11, 2, 1, 10000, 1)",
        "STRUM2(0, 0.3, 10000, 8000, 1, 1)",
        "START(0, 0.3, 13.02, 1, 0.1, 10000, 1)",  // a loop of 3 samples, which squish overflows
        "START1(0, 0.3, 12.11, 1, 0.1, 1, 5, 8, 1, 1, 10000, 1)",
    };
    for (const char* score : cases) {
        Host host({.channels = 1});
        const Signal sound = host.play(score)[0];
        EXPECT_TRUE(allFinite(sound)) << score;
        EXPECT_LT(peak(sound), 1e12) << score;
        EXPECT_EQ(peak(between(sound, 0.25, 0.3)), 0) << score;
        const std::string messages = host.messages();
        EXPECT_THAT(messages, HasSubstr("run away")) << score;
        EXPECT_EQ(messages.find("run away"), messages.rfind("run away")) << score;
    }
    // Without decay times, or with a negative one, or without distortion, a string is silent.
    for (const char* score :
         {"START(0, 0.3, 8.00, 0, 0, 10000, 1)", "START(0, 0.3, 8.00, -1, 0.1, 10000, 1)",
          "START1(0, 0.3, 8.00, 1, 0.1, 0, 5, 8, 0, 1, 10000, 1)"}) {
        const Signal sound = mono(score);
        EXPECT_TRUE(allFinite(sound)) << score;
        EXPECT_EQ(peak(sound), 0) << score;
    }
}

TEST(STRUMFB, HoldsAFeedbackPitchBelowOneHertzToASecondsDelay)
{
    Host host({.channels = 1});
    const Signal sound = host.play("STRUMFB(0, 0.5, 10000, 300, -25, 1, 1, 0.1, 1, 0.5, 1, 1)")[0];
    EXPECT_TRUE(allFinite(sound));
    EXPECT_GT(peak(sound), 100);
    // The delay tracks a moving pitch within the line it has.
    EXPECT_EQ(Host::tickAllocations(R"(STRUMFB(0, 1, 10000, 300,
        maketable("line", "nonorm", 100, 0,100, 1,-25), 1, 1, 0.1, 1, 0.5, 1, 1))"),
              0);
}

/// A note of two seconds of each, all of which allocate nothing in a tick.
constexpr const char* kTypical[] = {
    "START(0, 2, 8.00, 1, 0.1, 10000, 1, 0.5)",
    "FRET(0, 2, 8.07, 1, 0.1, 0.5)",
    "BEND(0, 2, 8.00, 9.00, 4, 1, 0.1, 0, 0.5)",
    "START1(0, 2, 8.00, 1, 0.1, 5, 0.5, 8.00, 1, 0.5, 10000, 1, 0.5)",
    "FRET1(0, 2, 8.07, 1, 0.1, 5, 0.5, 8.07, 1, 0.5, 10000, 0.5)",
    "BEND1(0, 2, 8.00, 9.00, 4, 1, 0.1, 5, 0.5, 8.00, 1, 0.5, 10000, 0, 0.5)",
    "VSTART1(0, 2, 8.00, 1, 0.1, 5, 0.5, 8.00, 1, 0.5, 10000, 1, 5, 7, 3, 1, 0, 0.5)",
    "VFRET1(0, 2, 8.00, 1, 0.1, 5, 0.5, 8.00, 1, 0.5, 10000, 5, 7, 3, 0, 0.5)",
    "STRUM2(0, 2, 10000, 8.00, 1, 1, 0.5)",
    "STRUMFB(0, 2, 10000, 8.00, 8.07, 1, 1, 0.1, 5, 0.5, 1, 0.5, 0.5)",
};
constexpr const char* kTables =
    "makegen(1, 18, 100, 0,0, 1,1, 99,0) makegen(2, 10, 1000, 1) makegen(3, 18, 10, 0,1, 1,1) "
    "makegen(4, 18, 10, 0,0, 1,1) ";

TEST(StringInstruments, AllocateNothingInATickAndPlayFiftyTimesFasterThanTheySound)
{
    std::string score = kTables;
    for (const char* note : kTypical)
        score += std::string(note) + "\n";
    EXPECT_EQ(Host::tickAllocations(score), 0);

    Host host;
    host.parse(kTables);
    for (const char* note : kTypical) {
        // A fresh string and delay, plucked but not played, for the notes that play them on.
        host.parse("START1(0, 0, 8.00, 1, 0.1, 5, 0.5, 8.00, 1, 0.5, 1, 1) "
                   "START(0, 0, 8.00, 1, 0.1, 10000, 1)");
        const auto begin = std::chrono::steady_clock::now();
        const Sound sound = host.play(note);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        if (timingsCount()) {
            EXPECT_LT(took.count(), 2.0 / 50) << note;
        }
        EXPECT_GT(peak(sound[0]), 10) << note;
    }
}

}  // namespace
}  // namespace vornic::test
