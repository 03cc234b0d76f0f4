#include "spectral.h"

#include "base/functionTables.h"

namespace vornic::test {
namespace {

using testing::HasSubstr;

// Flat tables: 0 dB, no delay, no feedback.
const std::string kFlat = R"(
    makegen(3, 2, 2, 0, 0)
    makegen(4, 2, 2, 0, 0)
    makegen(5, 2, 2, 0, 0)
    makegen(6, 2, 2, 0, 0)
    makegen(7, 2, 2, 0, 0)
    makegen(8, 2, 2, 0, 0)
)";

struct Framing {
    int fft, window;
    double overlap;
    int type, bufferFrames;
};

TEST(SPECTACLE, PassesAnUnalteredSpectrumAtUnityGainAfterTheLatencyForAnyBuffer)
{
    // Frames of the window's length are normalised for one phase of the hop; the others are close
    // to unity everywhere.
    const Framing framings[] = {{1024, 2048, 4, 0, 256}, {1024, 2048, 4, 0, 100},
                                {512, 4096, 8, 0, 300},  {256, 1024, 2, 0, 64},
                                {64, 64, 1, 2, 37},      {128, 128, 4, 2, 256}};
    for (const std::string instrument : {"SPECTACLE", "TVSPECTACLE", "SPECTEQ"})
        for (const auto& [fft, window, overlap, type, bufferFrames] : framings) {
            const std::string call =
                formatted("%s(0, 0, 0.3, 1, 0, %d, %d, %d, %g, %s)", instrument.c_str(), fft,
                          window, type, overlap, instrument == "SPECTEQ" ? "0, 0.5" : "1, 0, 0.5");
            SCOPED_TRACE(call + formatted(" in buffers of %d", bufferFrames));
            Host host({.channels = 1, .frames = bufferFrames});
            host.setInput({click(44100, 1000)});
            const Signal out = host.play(kFlat + call)[0];
            const int hop = static_cast<int>(fft / overlap), latency = 2 * window - hop;
            EXPECT_EQ(peakIndex(out), 1000 + latency);
            EXPECT_NEAR(out[1000 + latency], 10000, 150);
            // Nothing leaks out before the window reaches the click.
            EXPECT_LT(peak(Samples(out).first(1000 + latency - window)), 1e-3);
            EXPECT_GE(out.size(), 0.3 * 44100 + latency);
        }
}

TEST(SPECTACLE, DelaysTheDryInputByTheSameLatencyAndPans)
{
    Host host({.frames = 100});
    host.setInput({click(44100, 500)});
    const Sound out = host.play(kFlat + "SPECTACLE(0, 0, 0.2, 2, 0, 1024, 2048, 0, 4, 0, 0, 0.25)");
    const int latency = 2048 + 2048 - 256;
    EXPECT_THAT(indicesAbove(out[0], 1e-3), testing::ElementsAre(500 + latency));
    EXPECT_FLOAT_EQ(out[0][500 + latency], 10000 * 2 * 0.25f);
    EXPECT_FLOAT_EQ(out[1][500 + latency], 10000 * 2 * 0.75f);
}

TEST(SPECTACLE, FollowsItsInputCurveOverTheInputAndItsOutputCurveAfterThePreRoll)
{
    Host host({.channels = 1});
    host.setInput({sine(1000, 44100 * 2, 10000)});
    // The input rises from 0 to 1 over the input's second, the output falls from 1 to 0.
    const Signal out = host.play(kFlat + R"(
        makegen(1, 18, 1000, 0, 0, 1, 1)
        makegen(2, 18, 1000, 0, 1, 1, 0)
        SPECTACLE(0, 0, 1, 1, 0, 1024, 2048, 0, 4))")[0];
    const double preRoll = 3840 / 44100.0;
    for (const double t : {0.25, 0.5, 0.75}) {
        const Samples around = between(out, preRoll + t - 0.02, preRoll + t + 0.02);
        EXPECT_NEAR(amplitudeAt(around, 1000) / 10000, t * (1 - t), 0.01) << t;
    }
}

TEST(SPECTACLE, ReadsTheInputCurveAtTheNoteControlPointsForTheSampleThatArrivesThen)
{
    // A rectangular window with W = N = 128 and overlap 1 gives back input sample j at frame
    // 128 + j. Sample j reaches the analysis at frame j + 128; the curve is read at the control
    // points c (every 44 frames) from c = 128 on, as tablei(c - 128) = (c - 128) / 4409 over 0.1 s.
    for (const std::string instrument : {"SPECTEQ", "SPECTACLE", "TVSPECTACLE"}) {
        SCOPED_TRACE(instrument);
        Host host({.channels = 1});
        host.setInput({Signal(44100, 0.25f)});
        const Signal out = host.play(kFlat + "makegen(1, 2, 2, 0, 1)\n" + instrument +
                                     "(0, 0, 0.1, 1, 0, 128, 128, 2, 1)")[0];
        for (int j = 0; j < 4000; ++j) {
            const int control = (j + 128) / 44 * 44;
            const double gain = std::max(control - 128, 0) / 4409.0;
            ASSERT_NEAR(out[128 + j], 0.25 * gain, 1e-6) << j;
        }
        EXPECT_NEAR(out[128 + 4], 0.25 * 4 / 4409, 1e-7);
        EXPECT_NEAR(out[128 + 47], 0.25 * 4 / 4409, 1e-7);
        EXPECT_NEAR(out[128 + 48], 0.25 * 48 / 4409, 1e-7);
    }
}

TEST(SPECTACLE, EchoesEachBinAtItsDelayWithItsFeedback)
{
    // 0.5 s is 86 hops of 256 frames, lowered to 84 for an overlap of 4.
    Host host({.channels = 1});
    host.setInput({click(44100, 1000)});
    const Signal out = host.play(R"(
        makegen(3, 2, 2, 0, 0)
        makegen(4, 2, 2, 0.5, 0.5)
        makegen(5, 2, 2, 0.5, 0.5)
        SPECTACLE(0, 0, 0.1, 1, 1.6, 1024, 2048, 0, 4))")[0];
    const int first = 1000 + 2048 + 1792 + 84 * 256, period = 84 * 256;
    ASSERT_GT(out.size(), first + 2 * period);
    // Only the Nyquist bin, which is never processed, comes through at once: 10000 / 1024.
    EXPECT_LT(peak(Samples(out).first(first - 2048)), 10);
    for (const auto& [echo, height] : {std::pair{0, 10000.0}, {1, 5000.0}, {2, 2500.0}}) {
        const Samples around = Samples(out).subspan(first + echo * period - 1000, 2000);
        EXPECT_EQ(peakIndex(around), 1000) << echo;
        EXPECT_NEAR(around[1000], height, height * 0.02) << echo;
    }
    // The longest delay lengthens the note past its ring-down.
    Host longer({.channels = 1});
    longer.setInput({click(44100, 0)});
    const Signal note = longer.play(R"(makegen(4, 2, 2, 0, 3)
                                     SPECTACLE(0, 0, 0.1, 1, 1, 1024, 2048, 0, 4))")[0];
    EXPECT_GE(note.size(), (0.1 + 3) * 44100 + 3840);
}

TEST(SPECTEQ, ScalesEachBandByItsGain)
{
    // 0 dB up to 5.5 kHz, -20 dB from 11 kHz.
    Host host({.channels = 1});
    const Signal low = sine(1000, 44100, 5000), high = sine(15000, 44100, 5000);
    Signal both(44100);
    for (size_t i = 0; i < both.size(); ++i)
        both[i] = low[i] + high[i];
    host.setInput({both});
    const Signal out =
        host.play("makegen(3, 2, 4, 0, 0, -20, -20)\nSPECTEQ(0, 0, 1, 1, 0, 1024, 2048, 0, 4)")[0];
    const Samples steady = between(out, 0.3, 0.9);
    EXPECT_NEAR(amplitudeAt(steady, 1000), 5000, 100);
    EXPECT_NEAR(amplitudeAt(steady, 15000), 500, 20);
}

TEST(TVSPECTACLE, CrossfadesFromTablesAToTablesB)
{
    Host host({.channels = 1});
    host.setInput({sine(1000, 44100 * 2, 5000)});
    const Signal out = host.play(kFlat + R"(
        makegen(6, 2, 2, -20, -20)
        makegen(9, 18, 100, 0, 0, 1, 1)
        makegen(10, 2, 2, 0, 1.5)
        TVSPECTACLE(0, 0, 2, 1, 0, 1024, 2048, 0, 4))")[0];
    const int latency = 3840;
    const auto level = [&](double at) {
        return amplitudeAt(between(out, at + latency / 44100.0, at + latency / 44100.0 + 0.2),
                           1000);
    };
    EXPECT_NEAR(level(0.1), 5000 * std::pow(10, -20 * 0.075 / 20), 200);
    EXPECT_NEAR(level(1.0), 5000 * std::pow(10, -20 * 0.55 / 20), 200);
    EXPECT_NEAR(level(1.75), 5000 * std::pow(10, -20 * 0.925 / 20), 100);
    EXPECT_THAT(host.messages(),
                HasSubstr("Delay time curve values must be between 0 and 1.\nFixing..."));
    EXPECT_THAT(functionTable(10), testing::ElementsAre(0, 1));

    // A curve value that is not a number is taken as 0: here no delay at all.
    Host again({.channels = 1});
    again.setInput({click(44100, 1000)});
    const Signal click = again.play(kFlat + R"(
        huge = 1.0e300 * 1.0e300
        makegen(10, 2, 2, huge - huge, huge - huge)
        TVSPECTACLE(0, 0, 0.2, 1, 0, 1024, 2048, 0, 4))")[0];
    EXPECT_EQ(peakIndex(click), 1000 + latency);
    EXPECT_NEAR(click[1000 + latency], 10000, 150);
    EXPECT_THAT(functionTable(10), testing::ElementsAre(0, 0));
}

TEST(SPECTACLE, RefusesWhatItCannotAnalyse)
{
    const std::pair<std::string, std::string> cases[] = {
        {"SPECTACLE(0, 0, 1, 1, 0, 1000, 2048, 0, 4)", "FFT length must be a power of two <= 4096"},
        {"SPECTACLE(0, 0, 1, 1, 0, 8192, 8192, 0, 4)", "FFT length must be a power of two <= 4096"},
        {"SPECTACLE(0, 0, 1, 1, 0, 1, 1, 0, 1)", "FFT length must be at least 2."},
        {"SPECTACLE(0, 0, 1, 1, 0, 1024, 1536, 0, 4)",
         "Window length must be a power of two >= FFT length\n(currently 1024) and <= 32768."},
        {"SPECTACLE(0, 0, 1, 1, 0, 1024, 65536, 0, 4)", "and <= 32768."},
        {"SPECTACLE(0, 0, 1, 1, 0, 1024, 2048, 0, 3)",
         "Overlap must be a power of two between 0.25 and 64."},
        {"SPECTACLE(0, 0, 1, 1, 0, 32, 32, 0, 64)", "is more than the FFT length"},
        {"SPECTACLE(0, 0, 1, 1, 0, 1024, 1024, 0, 0.5)", "longer than the window"},
        {"SPECTACLE(0, 0, 1, 1, 0, 1024, 2048, 1, 4)", "Hanning window not implemented."},
        {"SPECTACLE(0, 0, 1, 1, 0, 1024, 2048, 5, 4)", "Kaiser window not implemented."},
        {"SPECTACLE(0, 0, 1, 1, 0, 1024, 2048, 0, 4, 1.5)", "Wet/dry must be between 0 and 1."},
        {"SPECTACLE(0, 0, 1, 1, 0, 1024, 2048, 0, 4, 1, 1)",
         "You asked for channel 1 of a 1-channel file."},
        {"SPECTACLE(0, 0, 1, 1, 0, 1024, 2048, 0, 4, 1, -1)",
         "You asked for channel -1 of a 1-channel file."},
        {"makegen(4, 2, 2, 0, 20.5)\nSPECTACLE(0, 0, 1, 1, 0, 1024, 2048, 0, 4)",
         "Delay times must be >= 0 and <= 20."},
        {"makegen(7, 2, 2, -1, 0)\nTVSPECTACLE(0, 0, 1, 1, 0, 1024, 2048, 0, 4)",
         "Delay times must be >= 0 and <= 20. (The value in table B at 0 is -1.)"},
    };
    for (const auto& [call, complaint] : cases) {
        Host host({.channels = 1});
        host.setInput({Signal(100)});
        EXPECT_THAT(host.refusal(kFlat + call), HasSubstr(complaint)) << call;
    }
}

TEST(SPECTACLE, RefusesANoteWithoutItsTables)
{
    if (!functionTable(3).empty())
        GTEST_SKIP() << "a test before this one in the process made the tables";
    const std::pair<std::string, std::string> missing[] = {
        {"SPECTEQ", "You haven't made the EQ function (table 3)."},
        {"SPECTACLE", "You haven't made the EQ function (table 3)."},
        {"TVSPECTACLE", "You haven't made EQ function A (table 3)."}};
    for (const auto& [instrument, complaint] : missing) {
        Host host({.channels = 1});
        host.setInput({Signal(100)});
        EXPECT_THAT(host.refusal(instrument + "(0, 0, 1, 1, 0, 1024, 2048, 0, 4)"),
                    HasSubstr(complaint));
    }
}

TEST(SPECTACLE, PlaysAnUnknownWindowTypeWithTheHammingWindow)
{
    Host host({.channels = 1});
    host.setInput({click(44100, 1000)});
    const Signal out = host.play(kFlat + "SPECTACLE(0, 0, 0.2, 1, 0, 1024, 2048, 7, 4)")[0];
    EXPECT_THAT(host.messages(), HasSubstr("Invalid window type 7\n."));
    EXPECT_NEAR(out[1000 + 3840], 10000, 150);
}

TEST(SPECTACLE, AllocatesNothingInATickAndRunsFast)
{
    const std::string score = kFlat + R"(
        makegen(4, 2, 2, 0.1, 1)
        makegen(5, 2, 2, 0.5, 0.5)
        SPECTACLE(0, 0, 4, 1, 1, 1024, 2048, 0, 4, 0.7)
        TVSPECTACLE(0, 0, 4, 1, 1, 1024, 2048, 0, 4, 0.7)
        SPECTEQ(0, 0, 4, 1, 0, 1024, 2048, 0, 4))";
    const Sound input = {noise(44100 * 4, 10000), noise(44100 * 4, 10000, 2)};
    EXPECT_EQ(Host::tickAllocations(score, input, 3), 0);
    if (timingsCount()) {
        const double factor = 3 * realTimeFactor(score, input, 5.1);
        RecordProperty("realTimeFactor", std::to_string(factor));
        EXPECT_GT(factor, 50);
    }
}

}  // namespace
}  // namespace vornic::test

namespace vornic::test {
namespace {

TEST(SpectralDelays, StayFiniteWhenTheFeedbackMakesThemGrow)
{
    const std::string calls[] = {
        "makegen(4, 2, 2, 0.05, 0.05)\nmakegen(5, 2, 2, 4, 4)\n"
        "SPECTACLE(0, 0, 0.2, 1, 3, 1024, 2048, 0, 4)",
        "makegen(7, 2, 2, 0.05, 0.05)\nmakegen(8, 2, 2, -4, -4)\nmakegen(10, 2, 2, 1, 1)\n"
        "makegen(11, 2, 2, 1, 1)\nTVSPECTACLE(0, 0, 0.2, 1, 3, 1024, 2048, 0, 4)",
        "SPECTACLE2(0, 0, 0.2, 1, 1, 3, 1024, 2048, 0, 4, 0, 0.05, 4, 0, 0, 0, 0, 0)",
    };
    for (const std::string& call : calls) {
        Host host({.channels = 1});
        host.setInput({noise(44100, 10000)});
        const Signal out = host.play(kFlat + call)[0];
        EXPECT_TRUE(allFinite(out)) << call;
        EXPECT_GT(peak(Samples(out).last(1000)), 1e20) << call;  // it did grow
    }
}

}  // namespace
}  // namespace vornic::test
