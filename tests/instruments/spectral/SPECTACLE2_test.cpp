#include "spectral.h"

namespace vornic::test {
namespace {

using testing::HasSubstr;

/// A table p-field of these values.
std::string literal(const std::string& values)
{
    return "maketable(\"literal\", \"nonorm\", 0, " + values + ")";
}

/// What the framework printed of its bin groups while a score played.
std::string groupsPrinted(Host& host, const std::string& score, Sound* sound = nullptr)
{
    testing::internal::CaptureStdout();
    const Sound played = host.play(score);
    if (sound)
        *sound = played;
    return testing::internal::GetCapturedStdout();
}

TEST(SPECTACLE2, PassesAnUnalteredSpectrumWetAfterTheWindowAndDryAfterTheLatency)
{
    const struct {
        std::string call;
        int bufferFrames, latency;
        float height;
    } cases[] = {
        {"SPECTACLE2(0, 0, 0.3, 1, 1, 0, 1024, 2048, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0)", 256, 2048,
         10000},
        {"SPECTACLE2(0, 0, 0.3, 1, 1, 0, 512, 4096, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0)", 100, 4096,
         10000},
        {"SPECTEQ2(0, 0, 0.3, 1, 1024, 2048, 0, 4, 0)", 77, 2048, 10000},
        // Bypassed, and a wet share of 0: the dry input alone, L frames late.
        {"SPECTEQ2(0, 0, 0.3, 1, 1024, 2048, 0, 4, 0, 0, 0, 0, 1)", 256, 2048 - 256, 10000},
        {"SPECTACLE2(0, 0, 0.3, 2, 1, 0, 256, 1024, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0)", 256,
         1024 - 128, 20000},
        // A wet share above 1 is 1, with no dry signal.
        {"SPECTACLE2(0, 0, 0.3, 1, 1, 0, 1024, 2048, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 1.5)", 256, 2048,
         10000},
    };
    for (const auto& [call, bufferFrames, latency, height] : cases) {
        SCOPED_TRACE(call + formatted(" in buffers of %d", bufferFrames));
        Host host({.channels = 1, .frames = bufferFrames});
        host.setInput({click(44100, 1000)});
        const Signal out = host.play(call)[0];
        EXPECT_EQ(peakIndex(out), 1000 + latency);
        EXPECT_NEAR(out[1000 + latency], height, height * 0.015);
        // Everywhere else the click's frames cancel.
        Signal rest = out;
        rest[1000 + latency] = 0;
        EXPECT_LT(peak(rest), height * 0.02);
    }
}

TEST(SPECTACLE2, KeepsTheSignOfTheDirectCurrent)
{
    Host host({.channels = 1});
    host.setInput({Signal(44100, -1000)});
    const Signal out = host.play("SPECTEQ2(0, 0, 1, 1, 1024, 2048, 0, 4, 0)")[0];
    EXPECT_NEAR(out[20000], -1000, 20);
}

TEST(SPECTEQ2, ScalesTheBandsOfItsRange)
{
    const Signal low = sine(1000, 44100, 5000), high = sine(15000, 44100, 5000);
    Signal both(44100);
    for (size_t i = 0; i < both.size(); ++i)
        both[i] = low[i] + high[i];
    const struct {
        std::string eq, range;
        double lowGain, highGain;
    } cases[] = {
        {literal("-6"), "0, 0", 0.501, 0.501},
        {"-6", "0, 0", 0.501, 0.501},
        // From 5 kHz up, all entries but the first are -20 dB.
        {literal("0, -20, -20"), "5000, 0", 1, 0.1},
        {literal("0, -20, -20"), "22050, 5000", 1, 0.1},  // swapped
        {literal("-6"), "1000, 1000", 0.501, 0.501},      // empty
        {literal("-6, -6, -6"), "1000, 1000", 0.501, 0.501},
    };
    for (const auto& [eq, range, lowGain, highGain] : cases) {
        const std::string call =
            "SPECTEQ2(0, 0, 1, 1, 1024, 2048, 0, 4, " + eq + ", " + range + ")";
        SCOPED_TRACE(call);
        Host host({.channels = 1});
        host.setInput({both});
        Sound sound;
        groupsPrinted(host, call, &sound);
        const Samples steady = between(sound[0], 0.3, 0.9);
        EXPECT_NEAR(amplitudeAt(steady, 1000) / 5000, lowGain, 0.02);
        EXPECT_NEAR(amplitudeAt(steady, 15000) / 5000, highGain, 0.01);
    }
}

TEST(SPECTACLE2, SpreadsASmallTableOverEverWiderGroupsOfBins)
{
    Host host({.channels = 1});
    host.setInput({Signal(100)});
    const std::string printed = groupsPrinted(host, "SPECTEQ2(0, 0, 0.01, 1, 1024, 1024, 0, 4, " +
                                                        literal("0,0,0,0,0,0,0,0,0,0") + ")");
    EXPECT_THAT(printed, HasSubstr("\nSPECTEQ2:  EQ table bin groups\n"
                                   "------------------------------------------\n"
                                   "  [0]\t0 Hz\n  [1]\t43 Hz\n  [2]\t86-129 Hz (2 bins)\n"
                                   "  [3]\t172-258 Hz (3 bins)\n  [4]\t301-431 Hz (4 bins)\n"
                                   "  [5]\t474-646 Hz (5 bins)\n  [6]\t689-904 Hz (6 bins)\n"
                                   "  [7]\t947-1206 Hz (7 bins)\n"
                                   "  [8]\t1249-22007 Hz (483 bins)\n  [9]\t22050 Hz\n\n"));
    // A table larger than the bins: the excess is ignored, and said so once per count.
    Host large({.channels = 1});
    large.setInput({Signal(100)});
    const std::string table = "maketable(\"random\", \"nonorm\", 600, 0, 1, 0, 1)";
    groupsPrinted(large, "t = " + table +
                             "\nSPECTACLE2(0, 0, 0.01, 1, 1, 0, 1024, 1024, 0, 4, t, "
                             "t, t, 0, 0, 0, 0, 0)");
    const std::string messages = large.messages();
    const std::string warning =
        "Control table of size 600 too large for frequency range...ignoring last 88 values";
    EXPECT_THAT(messages, HasSubstr(warning));
    EXPECT_EQ(messages.find(warning), messages.rfind(warning));
}

TEST(SPECTACLE2, RecomputesTheGroupsWhenARangeMoves)
{
    Host host({.channels = 1});
    host.setInput({Signal(44100)});
    const std::string printed = groupsPrinted(
        host, "SPECTACLE2(0, 0, 0.5, 1, 1, 0, 1024, 1024, 0, 4, " + literal("0, -6, -6") +
                  ", 0, 0, maketable(\"line\", \"nonorm\", 1000, 0, 100, 1, 2000), 0, 0, 0)");
    const auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = printed.find(what); at != std::string::npos;
             at = printed.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_GT(count("EQ table bin groups"), 5);

    // A swapped range that stays as it is is put right once.
    const std::string swapped = groupsPrinted(host, "SPECTEQ2(0, 0, 0.5, 1, 1024, 1024, 0, 4, " +
                                                        literal("0, -6, -6") + ", 8000, 100)");
    EXPECT_EQ(swapped.find("EQ table bin groups"), swapped.rfind("EQ table bin groups"));
    EXPECT_NE(swapped.find("EQ table bin groups"), std::string::npos);
}

TEST(SPECTACLE2, EchoesEachBinAtItsDelayWithItsFeedback)
{
    Host host({.channels = 1});
    host.setInput({click(44100, 1000)});
    const Signal out = host.play(
        "SPECTACLE2(0, 0, 0.1, 1, 1, 1.6, 1024, 2048, 0, 4, 0, 0.5, 0.5, 0, 0, 0, 0, 0)")[0];
    const int first = 1000 + 2048 + 84 * 256, period = 84 * 256;
    ASSERT_GT(out.size(), first + 2 * period);
    EXPECT_LT(peak(Samples(out).first(first - 2048)), 1);
    for (const auto& [echo, height] : {std::pair{0, 10000.0}, {1, 5000.0}, {2, 2500.0}}) {
        const Samples around = Samples(out).subspan(first + echo * period - 1000, 2000);
        EXPECT_EQ(peakIndex(around), 1000) << echo;
        EXPECT_NEAR(around[1000], height, height * 0.02) << echo;
    }

    // A delay that comes to be no number is none: the tone goes on undelayed.
    Host moving({.channels = 1});
    moving.setInput({sine(1000, 44100, 10000)});
    const Signal tone = moving.play(R"(
        huge = 1.0e300 * 1.0e300
        delay = makeconnection("pfbus", 1, 0)
        SPECTACLE2(0, 0, 1, 1, 1, 0, 1024, 1024, 0, 4, 0, delay, 0, 0, 0, 0, 0, 0)
        PFSCHED(0, 1, 1, huge - huge))")[0];
    EXPECT_NEAR(amplitudeAt(between(tone, 0.6, 0.9), 1000), 10000, 200);
}

TEST(SPECTACLE2, RefusesWhatItCannotAnalyse)
{
    const std::pair<std::string, std::string> cases[] = {
        {"SPECTEQ2(0, 0, 1, 1, 32768, 32768, 0, 4, 0)",
         "FFT length must be a power of two <= 16384"},
        {"SPECTEQ2(0, 0, 1, 1, 1, 1, 0, 1, 0)", "FFT length must be at least 2."},
        {"SPECTEQ2(0, 0, 1, 1, 1024, 512, 0, 4, 0)",
         "Window length must be a power of two >= FFT length (1024)\nand <= 131072."},
        {"SPECTEQ2(0, 0, 1, 1, 1024, 2048, 0, 0.5, 0)",
         "Overlap must be a power of two between 1 and 64."},
        {"SPECTEQ2(0, 0, 1, 1, 1024, 2048, 0, 128, 0)",
         "Overlap must be a power of two between 1 and 64."},
        {"SPECTEQ2(0, 0, 1, 1, 32, 32, 0, 64, 0)", "is more than the FFT length"},
        {"SPECTEQ2(0, 0, 1, 1, 1024, 2048, 0, 4)", "Usage: SPECTEQ2(start, inskip, indur, amp,"},
        {"SPECTACLE2(0, 0, 1, 1, 1, 0, 1024, 2048, 0, 4, 0, 0)",
         "Usage: SPECTACLE2(start, inskip, indur, amp, inamp, ringdur,"},
        {"SPECTEQ2(0, 0, 1, 1, 1024, 2048, " + literal("0, 0") + ", 4, 0)",
         "The window table must not sum to zero."},
        {"SPECTEQ2(0, 0, 1, 1, 1024, 2048, 0, 4, 0, 0, 0, 0, 0, 1)",
         "You asked for channel 1 of a 1-channel input."},
        {"SPECTEQ2(0, 0, 1, 1, 1024, 2048, 0, 4, 0, 0, 0, 0, 0, -1)",
         "You asked for channel -1 of a 1-channel input."},
        {"SPECTEQ2(0, 0, 1, 1, 1024, 2048, 0, 4, " + literal("0, 0") + ", 0, 0, " +
             literal("1, 2, 3") + ")",
         "The bin-mapping table (p11) must be the same size as the EQ table (p8)."},
        {"SPECTACLE2(0, 0, 1, 1, 1, 0, 1024, 2048, 0, 4, 0, " + literal("0, 21") + ", 0)",
         "Delay times must be between 0 and 20 seconds."},
        {"SPECTACLE2(0, 0, 1, 1, 1, 0, 1024, 2048, 0, 4, 0, -1, 0)",
         "Delay times must be between 0 and 20 seconds."},
        {"SPECTACLE2(0, 0, 1, 1, 1, 0, 1024, 2048, 0, 4, 0, " + literal("0,0,0,0,0,0,0,0") + ", " +
             literal("0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0") + ")",
         "Delay time and feedback tables must be the same size."},
        {"SPECTACLE2(0, 0, 1, 1, 1, 0, 1024, 2048, 0, 4, " + literal("0, 0") +
             ", 0, 0, 0, 0, 0, "
             "0, " +
             literal("1, 2, 3") + ")",
         "The bin-mapping table (p17) must be the same size as the EQ and delay tables (p10-12)."},
    };
    for (const auto& [call, complaint] : cases) {
        Host host({.channels = 1});
        host.setInput({Signal(100)});
        EXPECT_THAT(host.refusal(call), HasSubstr(complaint)) << call;
    }
    Host host({.channels = 1});
    host.setInput({Signal(100)});
    EXPECT_EQ(host.parse("SPECTEQ2(0, 0, 0.01, 1, 16384, 131072, 0, 4, 0)"), 0);
}

TEST(SPECTACLE2, FinishesATickOfTheWidestWindowAndRefusesAWider)
{
    // A hop folds and adds back the whole window: 32768 hops to a window, the most that the first
    // family's sizes allow too, take a few tens of milliseconds a tick, every tick. Each pair is
    // the widest at its window length and twice as wide.
    const std::pair<const char*, const char*> cases[] = {
        {"SPECTEQ2(0, 0, 0.2, 1, 256, 131072, 0, 64, 0)",
         "SPECTEQ2(0, 0, 0.2, 1, 128, 131072, 0, 64, 0)"},
        {"SPECTEQ2(0, 0, 0.2, 1, 64, 32768, 0, 64, 0)",
         "SPECTEQ2(0, 0, 0.2, 1, 64, 65536, 0, 64, 0)"}};
    const Sound input = {noise(44100 * 4, 1000)};
    for (const auto& [widest, wider] : cases) {
        EXPECT_LT(slowestTick({.channels = 1, .printLevel = 0}, widest, input, 0.1),
                  1 * kBuildSlowdown)
            << widest;
        Host host({.channels = 1});
        host.setInput(input);
        EXPECT_THAT(host.refusal(wider), HasSubstr("spans 65536 hops, more than the 32768"))
            << wider;
    }
}

TEST(SPECTACLE2, AllocatesNothingInATickAndRunsFast)
{
    const std::string eq = literal("0, -3, -6, -12, -6, 0, 3, 0");
    const std::string score = "SPECTACLE2(0, 0, 4, 1, 1, 1, 1024, 2048, 0, 4, " + eq + ", " +
                              literal("0, 0.1, 0.3, 1") +
                              ", 0.5, 0, 0, 200, 8000, 0, 0.7)\n"
                              "SPECTEQ2(0, 0, 4, 1, 1024, 2048, 0, 4, " +
                              eq + ", 100, 10000)\n";
    const Sound input = {noise(44100 * 4, 10000), noise(44100 * 4, 10000, 2)};
    testing::internal::CaptureStdout();
    EXPECT_EQ(Host::tickAllocations(score, input, 3), 0);
    if (timingsCount()) {
        const double factor = 9.0 / 5 * realTimeFactor(score, input, 5);
        RecordProperty("realTimeFactor", std::to_string(factor));
        EXPECT_GT(factor, 50);
    }
    testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace vornic::test
