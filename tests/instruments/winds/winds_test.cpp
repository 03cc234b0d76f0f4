#include "base/messages.h"
#include "instruments/winds/WindLine.h"
#include "support/Host.h"
#include "support/timing.h"

#include <gmock/gmock.h>

#include <chrono>

namespace vornic::test {
namespace {

using testing::HasSubstr;

/// A steady breath of 0.5 and a steady output level of 1, in tables 1 and 2.
constexpr const char* kSteady = "makegen(1, 18, 10, 0,0.5, 1,0.5) makegen(2, 18, 10, 0,1, 1,1) ";

Signal mono(const std::string& score)
{
    return Host({.channels = 1}).play(kSteady + score)[0];
}

/// The first frame whose sample differs from frame 0's.
int firstChange(Samples sound)
{
    for (size_t i = 1; i < sound.size(); ++i)
        if (sound[i] != sound[0])
            return static_cast<int>(i);
    return -1;
}

TEST(WindLine, ReadsBackWhatWasWrittenAndStaysInsideItself)
{
    WindLine line;
    for (int i = 1; i <= 600; ++i)
        line.put(static_cast<float>(i));
    EXPECT_EQ(line.get(1), 600);
    EXPECT_EQ(line.get(500), 101);  // the next to be overwritten
    EXPECT_EQ(line.get(0), 101);
    EXPECT_EQ(line.get(2.25f), 599 - 0.25f);
    // Past the end the line is held there; the fraction leads round to the newest sample.
    EXPECT_EQ(line.get(900), 101);
    EXPECT_EQ(line.get(-5), 101);
    EXPECT_EQ(line.get(500.5f), 101);
    EXPECT_EQ(line.get(NAN), 101);
}

TEST(SFLUTE, TheBreathReturnsAfterTheFirstBoreAndIsWorkedOutByHand)
{
    // Before anything comes back, the jet gives 0.4 × (0.5³ − 0.5) of the steady breath.
    const double jet = 0.4 * (0.125 - 0.5);
    const Signal sound = mono("SFLUTE(0, 0.1, 0, 10, 1, 1000, 0)");
    EXPECT_NEAR(sound[0], 1000 * jet, 1e-3);
    EXPECT_EQ(firstChange(sound), 10);

    // The first sample that comes back has passed the low-pass once.
    const double a = 0.7 * jet, b = 0.5 - 0.35 * a;
    EXPECT_NEAR(sound[10], 1000 * (0.9 * a + 0.4 * (b * b * b - b)), 1e-3);

    // BSFLUTE takes its lengths from its curves, and reads between samples.
    const Signal between = mono("makegen(3, 18, 10, 0,1, 1,1) makegen(4, 18, 10, 0,0, 1,0) "
                                "BSFLUTE(0, 0.1, 0, 2, 10.5, 1, 7, 1000, 0)");
    const double half = a / 2, b2 = 0.5 - 0.35 * half;
    EXPECT_EQ(firstChange(between), 10);
    EXPECT_NEAR(between[10], 1000 * (0.9 * half + 0.4 * (b2 * b2 * b2 - b2)), 1e-3);

    // A vibrato held at its top is the same as the curve held there.
    EXPECT_EQ(mono("makegen(3, 18, 10, 0,1, 1,1) makegen(4, 18, 10, 0,-1, 1,-1) "
                   "VSFLUTE(0, 0.1, 0, 2, 10.5, 1, 7, 1000, 3, 3, 5, 5, 0)"),
              between);
}

TEST(LSFLUTE, GlidesTheLatestFlutesBoresASamplePerFrame)
{
    // The SFLUTE has no length, so it only leaves its bores, still, for the LSFLUTE.
    const std::string bores = "SFLUTE(0, 0, 0, 20, 1, 1000, 0) ";
    EXPECT_EQ(mono(bores + "LSFLUTE(0, 0.1, 0, 20, 1, 1000, 0)"),
              mono("SFLUTE(0, 0.1, 0, 20, 1, 1000, 0)"));
    // Ten frames to reach 30, and then the breath comes back at 30.
    EXPECT_EQ(firstChange(mono(bores + "LSFLUTE(0, 0.1, 0, 30, 1, 1000, 0)")), 30);

    // The next note goes on from where the last one left the lengths, without a new attack.
    Host host({.channels = 1});
    const Signal slur = host.play(std::string(kSteady) + R"(
        SFLUTE(0, 1, 0.1, 40, 20, 10000, 0)
        LSFLUTE(1, 1, 0.1, 40, 20, 10000, 0))")[0];
    const Signal alone = Host({.channels = 1}).play(std::string(kSteady) + R"(
        SFLUTE(0, 1, 0.1, 40, 20, 10000, 0))")[0];
    EXPECT_NEAR(strongestFrequency(between(slur, 1.2, 2), 200, 5000),
                strongestFrequency(between(alone, 0.2, 1), 200, 5000), 2);
    EXPECT_GT(rms(between(slur, 1, 1.01)), 0.5 * rms(between(slur, 0.99, 1)));
}

TEST(CLAR, ReflectsOnlyTheFirstBoreWithoutAShareForTheSecond)
{
    {
        // Without tables, both curves are 1, and that is said.
        Host host;
        host.play("CLAR(0, 0.1, 0.1, 50, 50, 1000, 0.5, 0.5)");
        const std::string messages = host.messages();
        EXPECT_THAT(messages, HasSubstr("CLAR:  Setting noise amp curve to all 1's."));
        EXPECT_THAT(messages, HasSubstr("CLAR:  Setting output amp curve to all 1's."));
    }
    // Breath 0.5 alone meets the reed: 0.5 − 0.25 + 0.3 × 0.25 − 0.8 × 0.125, through 0.7.
    const double s0 = 0.7 * (0.25 + 0.075 - 0.1);
    const std::string clarinet = "CLAR(0, 0.1, 0, 1, %d, 1000, 0, 0)";
    const Signal sound = mono(formatted(clarinet.c_str(), 7));
    EXPECT_NEAR(sound[0], 1000 * s0, 1e-3);
    const double x = 0.81 * s0 + 0.5;
    EXPECT_NEAR(sound[1], 1000 * (0.3 * s0 + 0.7 * (0.5 - 0.5 * x + 0.3 * x * x - 0.8 * x * x * x)),
                1e-3);
    EXPECT_EQ(mono(formatted(clarinet.c_str(), 300)), sound);
}

TEST(WindInstruments, RefuseWhatTheyCannotPlay)
{
    const std::pair<const char*, const char*> cases[] = {
        {"SFLUTE(0, 1, 0.1, 40, 20, 1, 0)",
         "[SFLUTE]:  You haven't made the noise amp envelope (table 1)."},
        {"makegen(1, 10, 100, 1) LSFLUTE(0, 1, 0.1, 40, 20, 1, 0)",
         "[LSFLUTE]:  You haven't made the output amp envelope (table 2)."},
        {"makegen(1, 10, 100, 1) makegen(2, 10, 100, 1) LSFLUTE(0, 1, 0.1, 40, 20, 1, 0)",
         "[LSFLUTE]:  There are no flute bores to play"},
        {"makegen(1, 10, 100, 1) makegen(2, 10, 100, 1) BSFLUTE(0, 1, 0.1, 40, 50, 20, 30, 1, 0)",
         "[BSFLUTE]:  You haven't made the pitch-tracking curve for length 1 (table 3)."},
        {"makegen(1, 10, 100, 1) makegen(2, 10, 100, 1) makegen(3, 10, 100, 1) "
         "BSFLUTE(0, 1, 0.1, 40, 50, 20, 30, 1, 0)",
         "[BSFLUTE]:  You haven't made the pitch-tracking curve for length 2 (table 4)."},
        {"makegen(1, 10, 100, 1) makegen(2, 10, 100, 1) makegen(3, 10, 100, 1) "
         "VSFLUTE(0, 1, 0.1, 40, 50, 20, 30, 1, 1, 2, 1, 2, 0)",
         "[VSFLUTE]:  You haven't made the vibrato function for length 2 (table 4)."},
    };
    for (const auto& [score, complaint] : cases)
        EXPECT_THAT(Host().refusal(score), HasSubstr(complaint)) << score;

    Host quad({.channels = 4});
    for (const char* score :
         {"CLAR(0, 1, 0, 50, 50, 1, 0)", "makegen(1, 10, 100, 1) makegen(2, 10, 100, 1) "
                                         "SFLUTE(0, 1, 0.1, 40, 20, 1, 0)"})
        EXPECT_THAT(quad.refusal(score), HasSubstr("Can't handle more than 2 output channels."));
}

TEST(WindInstruments, HoldTheirLengthsToTheBoresAndSilenceALoopThatRunsAway)
{
    const char* cases[] = {
        "SFLUTE(0, 0.3, 0.99, 40, 20, 10000, 0)",
        "SFLUTE(0, 0.3, 2, 40, 20, 10000, 0)",
        "makegen(3, 18, 10, 0,0, 1,1) makegen(4, 18, 10, 0,1, 1,0) "
        "BSFLUTE(0, 0.3, 0.99, -10, 500.9, 499.5, 100000000000, 10000, 0)",
        "makegen(3, 10, 1000, 1) makegen(4, 10, 1000, 1) "
        "VSFLUTE(0, 0.3, 0.1, 40, 42, 20, 21, 10000, 1, 500, -300, 0, 0)",
    };
    for (const char* score : cases) {
        Host host({.channels = 1});
        const Signal sound = host.play(kSteady + std::string(score))[0];
        EXPECT_TRUE(allFinite(sound)) << score;
        EXPECT_LT(peak(sound), 1e12) << score;
        const std::string messages = host.messages();
        EXPECT_EQ(messages.find("run away"), messages.rfind("run away")) << score;
    }
    // A clarinet keeps its bores within ±1, whatever the lengths.
    EXPECT_TRUE(allFinite(mono("CLAR(0, 0.3, 0.99, -7, 9999, 10000, 0.5, 0)")));
}

constexpr const char* kTypical[] = {
    "CLAR(0, 2, 0.1, 50, 30, 10000, 0.5, 0.5)",
    "SFLUTE(0, 2, 0.1, 40, 20, 10000, 0.5)",
    "BSFLUTE(0, 2, 0.1, 40, 50, 20, 25, 10000, 0.5)",
    "VSFLUTE(0, 2, 0.1, 40, 42, 20, 21, 10000, 4, 6, 4, 6, 0.5)",
    "LSFLUTE(0, 2, 0.1, 50, 25, 10000, 0.5)",
};

TEST(WindInstruments, AllocateNothingInATickAndPlayFiftyTimesFasterThanTheySound)
{
    const std::string tables = std::string(kSteady) +
                               "makegen(3, 10, 1000, 1) makegen(4, 10, 1000, 1) "
                               "SFLUTE(0, 0, 0.1, 40, 20, 10000, 0.5) ";
    std::string score = tables;
    for (const char* note : kTypical)
        score += std::string(note) + "\n";
    EXPECT_EQ(Host::tickAllocations(score), 0);

    Host host;
    host.parse(tables);
    for (const char* note : kTypical) {
        const auto begin = std::chrono::steady_clock::now();
        const Sound sound = host.play(note);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        if (timingsCount()) {
            EXPECT_LT(took.count(), 2.0 / 50) << note;
        }
        EXPECT_GT(peak(sound[0]), 100) << note;
    }
}

}  // namespace
}  // namespace vornic::test
