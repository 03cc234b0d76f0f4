#include "base/messages.h"
#include "support/Host.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cmath>
#include <numbers>

namespace vornic::test {
namespace {

using testing::HasSubstr;

/// Numbered tables outlive the engine, so each score here makes those that it relies on.
const std::string kFlatTables = R"(
    makegen(1, 7, 1000, 1, 1000, 1)
    makegen(2, 7, 1024, 1, 1024, 1)
    makegen(3, 7, 1000, 1, 1000, 1)
)";

/// A stretch of frames that are all nonzero.
struct Stretch {
    int first, length;
};

std::vector<Stretch> runs(Samples out)
{
    std::vector<Stretch> found;
    for (int i = 0; i < std::ssize(out); ++i)
        if (out[i] != 0) {
            if (found.empty() || found.back().first + found.back().length != i)
                found.push_back({i, 0});
            ++found.back().length;
        }
    return found;
}

// ---- SGRANR and STGRANR ----

TEST(SGRANR, PutsOneGrainIntoEachSlotOfABuffer)
{
    // Slots of 128 frames, two to each buffer of 256, with grains of 100 frames, of which the
    // first is silent.
    Host host({.channels = 1, .frames = 256});
    const Signal out = host.play(kFlatTables + R"(
        SGRANR(0, 1, 1000, 128 / 44100, 0,0.5,1,1, 100.5 / 44100,100.5 / 44100,100.5 / 44100,1,
               0,0,0,1, 440,440,440,1, 0, 1))")[0];
    const std::vector<Stretch> grains = runs(out);
    EXPECT_NEAR(grains.size(), 2 * 44100 / 256, 2);
    for (const Stretch& grain : grains) {
        ASSERT_EQ(grain.length, 99) << grain.first;
        ASSERT_EQ(grain.first / 128, (grain.first + 98) / 128) << grain.first;
    }
}

TEST(SGRANR, FillsABufferShorterThanItsSlotOnlyAsOftenAsTheSlotFits)
{
    Host host({.channels = 1, .frames = 512});
    const Signal out = host.play(kFlatTables + R"(
        SGRANR(0, 20, 1000, 0.1, 0,0.5,1,1, 0.005,0.005,0.005,1, 0,0,0,1, 440,440,440,1, 0, 3))")
                           [0];
    const double expected = 20 * 44100 / 512 * (512 / 4410.0);
    EXPECT_NEAR(runs(out).size(), expected, 40);  // three standard deviations
}

TEST(SGRANR, PlaysTheRestOfALongGrainInTheNextBuffersUnderItsWholeEnvelope)
{
    Host host({.channels = 1, .frames = 256});
    const Signal out = host.play(kFlatTables + R"(
        makegen(3, 7, 1000, 0, 1000, 1)
        SGRANR(0, 3, 1000, 0.1, 0,0.5,1,1, 0.05,0.05,0.05,1, 0,0,0,1, 440,440,440,1, 0, 5))")[0];
    const std::vector<Stretch> grains = runs(out);
    ASSERT_GT(grains.size(), 3u);
    for (const Stretch& grain : grains) {
        if (grain.first + grain.length >= 3 * 44100)
            break;
        ASSERT_EQ(grain.length, 2204) << grain.first;  // 0.05 s, less the silent first frame
        for (int i = 1; i < grain.length; ++i)
            ASSERT_GT(out[grain.first + i], out[grain.first + i - 1]) << grain.first << " " << i;
        EXPECT_NEAR(out[grain.first + grain.length - 1], 1000, 2);
    }
}

/// The share of channel 0 in each grain.
std::vector<double> pans(const Sound& sound)
{
    std::vector<double> found;
    for (const Stretch& grain : runs(sound[1])) {
        const int middle = grain.first + grain.length / 2;
        found.push_back(sound[0][middle] / (sound[0][middle] + sound[1][middle]));
    }
    return found;
}

TEST(SGRANR, DrawsFromASpreadThatItsTightnessShapes)
{
    for (const double tightness : {0.3, 1.0, 3.0}) {
        const std::vector<double> drawn = pans(Host().play(kFlatTables + formatted(R"(
            SGRANR(0, 10, 1000, 0.01, 0,0.5,1,1, 0.005,0.005,0.005,1, 0,0.5,1,%g,
                   440,440,440,1, 0, 7))",
                                                                                   tightness)));
        ASSERT_GT(drawn.size(), 900u);
        const double inner =
            std::ranges::count_if(drawn, [](double pan) { return pan > 0.25 && pan < 0.75; });
        EXPECT_NEAR(inner / drawn.size(), std::pow(0.5, 1 / tightness), 0.05) << tightness;
    }
    // Below 0 nothing lands inside, and the middle is taken.
    for (const double pan : pans(Host().play(kFlatTables + R"(
            SGRANR(0, 1, 1000, 0.01, 0,0.5,1,1, 0.005,0.005,0.005,1, 0.2,0.5,1,-1,
                   440,440,440,1, 0, 7))")))
        ASSERT_NEAR(pan, 0.5, 1e-4);
}

/// The frequency within a stretch, from its first and last upward crossings of zero.
double frequencyWithin(Samples out, Stretch stretch)
{
    std::vector<double> crossings;
    for (int i = stretch.first + 1; i < stretch.first + stretch.length; ++i)
        if (out[i - 1] < 0 && out[i] >= 0)
            crossings.push_back(i - out[i] / (out[i] - out[i - 1]));
    if (crossings.size() < 2)
        return 0;
    return kRate * (crossings.size() - 1) / (crossings.back() - crossings.front());
}

TEST(SGRANR, PlaysItsWaveformAtTheFrequenciesDrawnAndRepeatsItsSeed)
{
    const std::string note = R"(
        makegen(2, 10, 1024, 1)
        SGRANR(0, 2, 1000, 0.02, 0,0.5,1,1, 0.015,0.019,0.019,1, 0,0,0,1, %s, 0, %d))";
    Host host({.channels = 1, .frames = 1024});
    host.parse(kFlatTables);
    const Signal a = host.play(formatted(note.c_str(), "8.09,8.09,8.09,1", 1))[0];
    const std::vector<Stretch> grains = runs(a);
    ASSERT_GT(grains.size(), 50u);
    for (const Stretch& grain : grains)
        ASSERT_NEAR(frequencyWithin(a, grain), 440, 0.5) << grain.first;
    const Signal wide = host.play(formatted(note.c_str(), "300,600,900,1", 1))[0];
    EXPECT_EQ(wide, host.play(formatted(note.c_str(), "300,600,900,1", 1))[0]);
    EXPECT_NE(wide, host.play(formatted(note.c_str(), "300,600,900,1", 2))[0]);
}

TEST(SGRANR, RefusesWhatItCannotPlay)
{
    const std::string grains = "0,0.5,1,1, 0.05,0.1,0.2,1, 0,0.5,1,1, 440,440,440,1, 0, 1";
    Host host;
    host.parse(kFlatTables);
    const std::pair<std::string, std::string> cases[] = {
        {"SGRANR(0, 1, 1000, 0.1, " + grains + ")",
         "[SGRANR]:  Grain durations 0.200000 sec. are larger than rate: 0.100000 seconds per "
         "grain."},
        {"SGRANR(0, 1, 1000, 0, 0,0.5,1,1, 0,0,0,1, 0,0.5,1,1, 440,440,440,1, 0, 1)",
         "[SGRANR]:  The rate must be at least one frame."},
        {"SGRANR(0, 1, 1000, 0.3, 0,0.5,1,1, 0,0,0,1, 0,0.5,1,1, 440,440,440,1/0, 0, 1)",
         "[SGRANR]:  p[19] must be a finite number."},
    };
    for (const auto& [note, complaint] : cases)
        EXPECT_THAT(host.refusal(note), HasSubstr(complaint)) << note;
    EXPECT_THAT(Host({.channels = 4}).refusal("SGRANR(0, 1, 1000, 0.3, " + grains + ")"),
                HasSubstr("[SGRANR]:  Can't handle more than 2 output channels."));
}

const std::string kTransposed = R"(
    STGRANR(0, 0, 1, 1, 0.02, 0,0.5,1,1, 0.015,0.019,0.019,1, 0,0,0,1, %s,%s,%s,1, 0, 1))";

TEST(STGRANR, TransposesItsInputByResampling)
{
    const std::pair<const char*, double> cases[] = {
        {"0", 1000}, {"0.07", 1000 * std::pow(2, 7 / 12.0)}, {"-0.12", 500}};
    for (const auto& [interval, hz] : cases) {
        Host host({.channels = 1, .frames = 1024});
        host.setInput({sine(1000, 3 * 44100, 10000)});
        host.parse(kFlatTables);
        const Signal out =
            host.play(formatted(kTransposed.c_str(), interval, interval, interval))[0];
        EXPECT_NEAR(strongestFrequency(out, 200, 3000), hz, hz * 0.002) << interval;
    }
    Host host({.channels = 1, .frames = 1024});
    host.setInput({sine(1000, 3 * 44100, 10000)});
    EXPECT_THAT(host.refusal(formatted(kTransposed.c_str(), "0", "2", "4.01")),
                HasSubstr("[STGRANR]:  Transpositions must not reach more than 4 octaves up."));
}

TEST(STGRANR, ReadsEachFrameOfABusOnce)
{
    Host host({.channels = 1, .frames = 256});
    const Signal out = host.play(kFlatTables + R"(
        bus_config("WAVETABLE", "aux 0 out")
        bus_config("STGRANR", "aux 0 in", "out 0")
        WAVETABLE(0, 1.2, 10000, 441, 0, maketable("wave", 1000, "sine"))
        STGRANR(0, 0, 1, 1, 64 / 44100, 0,0.5,1,1, 0.001,0.001,0.001,1, 0,0,0,1, 0,0,0,1, 0, 1))")
                           [0];
    // The input, a few frames late, is heard in every grain.
    const auto mismatch = [&](int late) {
        double worst = 0;
        for (int i = 0; i < 44100; ++i)
            if (out[i] != 0)
                worst =
                    std::max(worst, std::abs(out[i] - 10000 * std::sin(2 * std::numbers::pi * 441 *
                                                                       (i - late) / 44100)));
        return worst;
    };
    int best = 0;
    for (int late = 1; late < 5; ++late)
        if (mismatch(late) < mismatch(best))
            best = late;
    EXPECT_LT(mismatch(best), 20) << best;
    EXPECT_GT(runs(out).size(), 600u);
}

}  // namespace
}  // namespace vornic::test
