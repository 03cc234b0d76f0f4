#include "spectral.h"

namespace vornic::test {
namespace {

using testing::HasSubstr;

std::string literal(const std::string& values)
{
    return "maketable(\"literal\", \"nonorm\", 0, " + values + ")";
}

Signal sum(const Signal& a, const Signal& b)
{
    Signal out(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        out[i] = a[i] + b[i];
    return out;
}

// A carrier with partials at 1 and 4 kHz, and modulators at one or the other.
const Signal kCarrier = sum(sine(1000, 44100, 3000), sine(4000, 44100, 3000));
const Signal kLow = sine(1000, 44100, 2000), kHigh = sine(4000, 44100, 2000);

struct Level {
    double low, high;
};

Level levels(const std::string& call, const Signal& modulator)
{
    Host host({.channels = 1});
    host.setInput({kCarrier, modulator});
    const Signal out = host.play(call)[0];
    const Samples steady = between(out, 0.3, 0.9);
    return {amplitudeAt(steady, 1000), amplitudeAt(steady, 4000)};
}

TEST(Vocoders, ImposeEachModulatorBandsLevelOnTheCarriersBand)
{
    const std::string calls[] = {
        "VOCODE2(0, 0, 1, 1, 2, 1000, 4, 0, 0.2)",
        "VOCODE2(0, 0, 1, 1, 0, 0, 0, 0, 0.2, 0.01, 0, 5000, 0, 1, 0.5, " + literal("1000, 4000") +
            ")",
        "VOCODE3(0, 0, 1, 1, " + literal("1000, 4000") + ", " + literal("1000, 4000") +
            ", 0, 0, 0, 0, 5, 5)",
    };
    for (const std::string& call : calls) {
        SCOPED_TRACE(call);
        const Level low = levels(call, kLow), high = levels(call, kHigh);
        // A band hears its neighbour's partial through both of its filters' skirts, some 20 dB
        // down.
        EXPECT_NEAR(low.low, 2000, 200);
        EXPECT_LT(low.high, 200);
        EXPECT_NEAR(high.high, 2000, 200);
        EXPECT_LT(high.low, 200);
    }
}

TEST(VOCODE3, LetsEachModulatorBandDriveTheCarrierBandThatTheMapNames)
{
    const std::string call = "VOCODE3(0, 0, 1, 1, " + literal("1000, 4000") + ", " +
                             literal("1000, 4000") + ", " + literal("1, 0") + ", " +
                             literal("0.5, 1") + ", 0, 0, 5, 5)";
    const Level fromLow = levels(call, kLow);
    EXPECT_NEAR(fromLow.high, 1000, 100);  // halved by the scaling of band 0
    EXPECT_LT(fromLow.low, 150);
    // Held from the first control point, when the filters had heard nothing.
    EXPECT_LT(levels("VOCODE3(0, 0, 1, 1, " + literal("1000, 4000") + ", " + literal("1000, 4000") +
                         ", 0, 0, 0, 0, 5, 5, 0.01, 1)",
                     kLow)
                  .low,
              1);
}

TEST(VOCODESYNTH, PlaysTheBandsThatTheModulatorSoundsIn)
{
    const std::string bands = "VOCODESYNTH(0, 0, 1, 1, 4, 250, 2, ";
    const struct {
        std::string call;
        double hz;
    } cases[] = {
        {bands + "0, 0.2)", 1000},
        {bands + "1.00, 0.2)", 2000},  // an octave up
        {"VOCODESYNTH(0, 0, 1, 1, 0, 0, 1, 0, 0.2, 0.01, 0.5, 0, 0.001, 0.01, 0, 5000, 0, 0.5, "
         "maketable(\"wave\", 1000, 1), maketable(\"line\", 10, 0, 1, 1, 1), " +
             literal("2000, 1000, 500") + ")",
         1000},
    };
    for (const auto& [call, hz] : cases) {
        SCOPED_TRACE(call);
        Host host({.channels = 1});
        host.setInput({sine(1000, 44100, 10000)});
        const Signal out = host.play("makegen(2, 10, 1000, 1)\nmakegen(3, 2, 2, 1, 1)\n" + call)[0];
        EXPECT_NEAR(strongestFrequency(between(out, 0.2, 0.9)), hz, 2);
    }
}

TEST(VOCODESYNTH, ScalesItsAmplitudeByAOneShotReadOfTable1OverTheInput)
{
    // Table 1 = [0, 1] is read at index frame * 2 / (0.2 * 44100), interpolated, and holds its last
    // value from index 1 on; the amplitude takes it at each control point (every 44 frames).
    const auto play = [](const char* envelope) {
        Host host({.channels = 1});
        host.setInput({sine(500, 44100, 10000)});
        return host.play(std::string("makegen(2, 10, 4096, 1)\nmakegen(3, 2, 2, 1, 1)\n") +
                         "makegen(1, 2, 2, " + envelope + ")\n" +
                         "VOCODESYNTH(0, 0, .2, 1, 1, 500, 2, 0, .2)")[0];
    };
    const Signal flat = play("1, 1"), rising = play("0, 1");
    ASSERT_EQ(flat.size(), rising.size());
    int compared = 0;
    for (int frame = 100; frame < 8820; ++frame)
        if (std::abs(flat[frame]) > 10) {
            const double expected = std::min(frame / 44 * 44 / 4410.0, 1.0);
            ASSERT_NEAR(rising[frame] / flat[frame], expected, 1e-5) << frame;
            ++compared;
        }
    EXPECT_GT(compared, 4000);
    EXPECT_NEAR(rising[2200] / flat[2200], 0.4989, 1e-4);
    EXPECT_NEAR(rising[4400] / flat[4400], 0.9977, 1e-4);
    EXPECT_NEAR(rising[6600] / flat[6600], 1.0, 1e-6);
    EXPECT_NEAR(rising[8800] / flat[8800], 1.0, 1e-6);
}

TEST(VOCODESYNTH, GatesBandsOnTheirLevelAndRingsOnForTheRelease)
{
    const std::string tables = "makegen(2, 10, 1000, 1)\nmakegen(3, 2, 2, 1, 1)\n";
    Host host({.channels = 1});
    host.setInput({sine(1000, 44100, 10000)});
    // A threshold of 0.9 of full scale opens no gate.
    EXPECT_EQ(
        peak(host.play(tables + "VOCODESYNTH(0, 0, 1, 1, 4, 250, 2, 0, 0.2, 0.01, 0.5, 0.9)")[0]),
        0);
    const Signal out =
        host.play(tables + "VOCODESYNTH(0, 0, 0.5, 1, 4, 250, 2, 0, 0.2, 0.01, 0.5, 0, 0, 0.2)")[0];
    EXPECT_GE(out.size(), 0.7 * 44100);
    const double during = rms(between(out, 0.3, 0.45));
    EXPECT_GT(during, 100);
    // The release ramps from 1 to 0 over 0.2 s.
    EXPECT_NEAR(rms(between(out, 0.55, 0.6)) / during, 0.63, 0.08);
    EXPECT_LT(rms(between(out, 0.69, 0.7)), during * 0.03);
}

TEST(Vocoders, ListTheirBands)
{
    const struct {
        std::string call;
        std::vector<std::string> shown;
    } cases[] = {
        {"VOCODE2(0, 0, 0.01, 1, 3, 100, 2, 0, 0.1)",
         {"  100.0000    10.0000", "  200.0000    20.0000", "  400.0000    40.0000"}},
        {"VOCODE2(0, 0, 0.01, 1, 0, 0, 1.5, 0, 0.1, 0.00001, 0, 5000, 0, 1, 0.5, " +
             literal("100, 200, 300, 40000") + ")",
         {"Response time too short ... changing to 0.00004535.", "  450.0000    45.0000",
          "A cf was above Nyquist. Correcting...", "22050.0000  2205.0000"}},
        {"VOCODE3(0, 0, 0.01, 1, " + literal("8.0, 3") + ", " + literal("440, 3") +
             ", 0, 0, 0, 1, 2, 3)",
         {"(Q=2.0)\t(Q=3.0)", "  261.6\t  880.0", "   20.0\t   20.0"}},
    };
    for (const auto& [call, shown] : cases) {
        Host host({.channels = 1});
        host.setInput({Signal(100), Signal(100)});
        host.play(call);
        const std::string messages = host.messages();
        for (const std::string& text : shown)
            EXPECT_THAT(messages, HasSubstr(text)) << call;
    }
    // A table of 150 frequencies and a spacing above 1 make 200 bands.
    std::string values = "100";
    for (int i = 1; i < 150; ++i)
        values += ", " + std::to_string(100 + i);
    Host host({.channels = 1});
    host.setInput({Signal(100), Signal(100)});
    host.play("VOCODE2(0, 0, 0.01, 1, 0, 0, 2, 0, 0.1, 0.01, 0, 5000, 0, 1, 0.5, " +
              literal(values) + ")");
    const std::string messages = host.messages();
    EXPECT_THAT(messages, HasSubstr("  298.0000"));  // the 199th: 149 × 2
    EXPECT_THAT(messages, Not(HasSubstr("  300.0000")));
}

TEST(Vocoders, RefuseBadSettings)
{
    const std::string two = literal("100, 200");
    const std::pair<std::string, std::string> cases[] = {
        {"VOCODE2(0, 0, 1, 1, 201, 100, 1.1, 0, 0.1)", "Can only use 200 filters."},
        {"VOCODE2(0, 0, 1, 1, 3, 100, 1, 0, 0.1)",
         "Center frequency spacing factor must be greater than 1."},
        {"VOCODE2(0, 0, 1, 1, 3, 100, 2, 0, 0)", "Bandwidth proportion must be greater than 0."},
        {"VOCODE3(0, 0, 1, 1, " + two + ", " + two + ", 0, 0, 0, 0)", "Usage: VOCODE3(start,"},
        {"VOCODE3(0, 0, 1, 1, 100, " + two + ", 0, 0, 0, 0, 1, 1)",
         "p4 must have the modulator center freq. table."},
        {"VOCODE3(0, 0, 1, 1, " + two + ", " + literal("1, 2, 3") + ", 0, 0, 0, 0, 1, 1)",
         "Modulator and carrier center freq. tables must be the same size."},
        {"VOCODE3(0, 0, 1, 1, " + two + ", " + two + ", " + literal("0, 2") + ", 0, 0, 0, 1, 1)",
         "Center freq. mapping table (p6) values must be from 0 to 1."},
        {"VOCODE3(0, 0, 1, 1, " + two + ", " + two + ", " + literal("0, -1") + ", 0, 0, 0, 1, 1)",
         "Center freq. mapping table (p6) values must be from 0 to 1."},
        {"VOCODE3(0, 0, 1, 1, " + two + ", " + two + ", " + literal("0") + ", 0, 0, 0, 1, 1)",
         "Center freq. mapping table (p6) must be the same size"},
        {"VOCODE3(0, 0, 1, 1, " + two + ", " + two + ", 0, " + literal("1") + ", 0, 0, 1, 1)",
         "The carrier scaling table must be the same size (2 elements)"},
        {"VOCODE3(0, 0, 1, 1, " + two + ", " + two + ", 0, 0, 0, 0, 0, 1)",
         "The modulator filter Q (p10) must be greater than 0."},
        {"VOCODE3(0, 0, 1, 1, " + two + ", " + two + ", 0, 0, 0, 0, 1)",
         "The carrier filter Q (p11) must be greater than 0."},
        {"VOCODE3(0, 0, 1, 1, maketable(\"line\", 201, 0, 100, 1, 200), maketable(\"line\", 201, "
         "0, "
         "100, 1, 200), 0, 0, 0, 0, 1, 1)",
         "Can only use 200 filters."},
        {"VOCODESYNTH(0, 0, 1, 1, -1, 100, 2, 0, 0.1)", "<numbands> must be zero or more."},
        {"VOCODESYNTH(0, 0, 1, 1, 3, 100, 2, 0, 0.1, 0.01, 1.5)",
         "Smoothness must be between 0 and 1."},
        {"VOCODESYNTH(0, 0, 1, 1, 3, 100, 2, 0, 0.1, 0.01, 0.5, -0.1)",
         "Threshold must be between 0 and 1."},
        {"VOCODESYNTH(0, 0, 1, 1, 3, 100, 2, 0, 0.1, 0.01, 0.5, 0, -1)",
         "Attack time must be positive."},
        {"VOCODESYNTH(0, 0, 1, 1, 3, 100, 2, 0, 0.1, 0.01, 0.5, 0, 0, -1)",
         "Release time must be positive."},
        {"VOCODESYNTH(0, 0, 1, 1, 3, 100, 2, 0, 0.1, 0.01, 0.5, 0, 0, 0, 0, 0, 2)",
         "You asked for channel 2 of a 2-channel file."},
        {"VOCODESYNTH(0, 0, 1, 1, 3, 100, 2, 0, 0.1, 0.01, 0.5, 0, 0, 0, 0, 0, -1)",
         "You asked for channel -1 of a 2-channel file."},
    };
    for (const auto& [call, complaint] : cases) {
        Host host({.channels = 1});
        host.setInput({Signal(100), Signal(100)});
        EXPECT_THAT(host.refusal(call), HasSubstr(complaint)) << call;
    }
    Host one({.channels = 1});
    one.setInput({Signal(100)});
    EXPECT_THAT(one.refusal("VOCODE2(0, 0, 1, 1, 3, 100, 2, 0, 0.1)"),
                HasSubstr("Must use 2 input channels: 'left' for carrier; 'right' for modulator."));
    Host four({.channels = 4});
    four.setInput({Signal(100), Signal(100)});
    EXPECT_THAT(four.refusal("VOCODE2(0, 0, 1, 1, 3, 100, 2, 0, 0.1)"),
                HasSubstr("Output must be either mono or stereo."));
}

TEST(Vocoders, StayFiniteWithBandsAsWideAsTheSpectrum)
{
    Host host({.channels = 1});
    host.setInput({noise(44100, 10000), noise(44100, 10000, 3)});
    for (const std::string call : {"VOCODE2(0, 0, 1, 1, 3, 5000, 2, 0, 100)",
                                   "VOCODESYNTH(0, 0, 1, 1, 3, 5000, 2, 0, 100)"}) {
        const Signal out = host.play("makegen(2, 10, 1000, 1)\nmakegen(3, 2, 2, 1, 1)\n" + call)[0];
        EXPECT_TRUE(allFinite(out)) << call;
        EXPECT_LT(peak(out), 1e5) << call;
    }
}

TEST(Vocoders, AllocateNothingInATickAndRunFast)
{
    const std::string score = "makegen(2, 10, 1000, 1, 0.5, 0.3)\nmakegen(3, 2, 2, 1, 0.5)\n"
                              "VOCODE2(0, 0, 4, 1, 24, 100, 1.2, 0, 0.1, 0.01, 0.2, 5000, 0.1)\n"
                              "VOCODE3(0, 0, 4, 1, maketable(\"line\", 24, 0, 100, 1, 8000), "
                              "maketable(\"line\", 24, 0, 150, 1, 9000), 0, 0, 0, 0, 10, 10)\n"
                              "VOCODESYNTH(0, 0, 4, 1, 24, 100, 1.2, 0, 0.1)\n";
    const Sound input = {noise(44100 * 4, 10000), noise(44100 * 4, 10000, 2)};
    EXPECT_EQ(Host::tickAllocations(score, input, 3), 0);
    if (timingsCount()) {
        const double factor = 3 * realTimeFactor(score, input, 4);
        RecordProperty("realTimeFactor", std::to_string(factor));
        EXPECT_GT(factor, 50);
    }
}

}  // namespace
}  // namespace vornic::test
