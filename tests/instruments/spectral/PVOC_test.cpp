#include "instruments/spectral/PVOCfilters.h"
#include "spectral.h"

#include <gmock/gmock.h>

#include <cmath>
#include <complex>
#include <random>

namespace vornic::test {
namespace {

using testing::HasSubstr;

constexpr double kRate = 44100;
const std::string kMono = "bus_config(\"PVOC\", \"in 0\", \"out 0\")\n";

TEST(PVOC, ResynthesisesByFFTAtUnityGainWithoutLatency)
{
    Host host({.channels = 1});
    host.setInput({click(44100, 10000, 1000)});
    for (const char* sizes : {"1024, 1024, 256, 256", "512, 1024, 128, 128", "1024, 512, 64, 64"}) {
        const Signal out =
            host.play(kMono + "PVOC(0, 0, 0.5, 1, 0, " + std::string(sizes) + ")")[0];
        EXPECT_EQ(peakIndex(out), 10000) << sizes;
        EXPECT_NEAR(out[10000], 1000, 20) << sizes;
        EXPECT_LT(peak(between(out, 0, 0.2)), 20) << sizes;
    }
    const Signal tone = sine(440, 44100, 1000);
    host.setInput({tone});
    const Signal out = host.play(kMono + "PVOC(0, 0, 1, 0.5, 0, 1024, 1024, 128, 128)")[0];
    for (size_t i = 0; i < 44100 - 2048; ++i)
        ASSERT_NEAR(out[i], 0.5 * tone[i], 10) << i;
}

TEST(PVOC, StretchesTimeByTheRatioOfTheHops)
{
    Host host({.channels = 1});
    Signal tone = sine(440, 44100, 1000);
    std::fill(tone.begin() + 11025, tone.end(), 0.0f);  // a quarter of a second of tone
    host.setInput({tone});
    const Signal out = host.play(kMono + "PVOC(0, 0, 1, 1, 0, 1024, 1024, 128, 256)")[0];
    EXPECT_NEAR(strongestFrequency(between(out, 0.1, 0.4), 100, 2000), 440, 2);
    // Doubling the phases of the first frame too shifts the frames within their windows, which
    // costs level: about 0.36 of it here. Only the length and the pitch are the point.
    EXPECT_GT(rms(between(out, 0.1, 0.45)), 200);
    EXPECT_LT(rms(between(out, 0.6, 0.9)), 5);
}

TEST(PVOC, KeepsThePitchWithAWindowAndHopWhoseProductPassesAnInt)
{
    Host host({.channels = 1});
    // A bin's own frequency, which hops far longer than its period leave where it is.
    const double hz = 10 * 44100 / 1024.0;
    host.setInput({sine(hz, 44100 * 4, 1000)});
    // 65536 x 65536 samples of latency, over a decimation of 32768: a frame of 65536 is held back.
    const Signal out = host.play(kMono + "PVOC(0, 0, 3.5, 1, 0, 1024, 65536, 32768, 65536)")[0];
    const Samples steady = between(out, 1.6, 2.9);
    EXPECT_NEAR(strongestFrequency(steady, 100, 2000), hz, 2);
    EXPECT_GT(rms(steady), 20);
}

TEST(PVOC, TransposesWithTheOscillatorBank)
{
    Host host({.channels = 1});
    host.setInput({sine(440, 44100, 1000)});
    for (const double factor : {1.0, 1.5, 2.0, 0.5}) {
        const Signal out = host.play(kMono + formatted("PVOC(0, 0, 1, 1, 0, 1024, 1024, 128, 128, "
                                                       "%g)",
                                                       factor))[0];
        const Samples steady = between(out, 0.2, 0.9);
        EXPECT_NEAR(strongestFrequency(steady, 100, 5000), 440 * factor, 2) << factor;
        EXPECT_GT(rms(steady), 20) << factor;
        EXPECT_TRUE(allFinite(out));
    }
    // Above a factor of 1, the bins that would pass half the rate are left out.
    host.setInput({sine(15000, 44100, 1000)});
    const Signal dropped = host.play(kMono + "PVOC(0, 0, 1, 1, 0, 1024, 1024, 128, 128, 2)")[0];
    EXPECT_LT(rms(between(dropped, 0.2, 0.9)), 20);  // only the leakage of the window is left
    host.setInput({sine(5000, 44100, 1000)});
    const Signal kept = host.play(kMono + "PVOC(0, 0, 1, 1, 0, 1024, 1024, 128, 128, 2)")[0];
    EXPECT_NEAR(strongestFrequency(between(kept, 0.2, 0.9), 100, 20000), 10000, 5);
    // Oscillators below the threshold fall silent.
    const Signal quiet =
        host.play(kMono + "PVOC(0, 0, 1, 1, 0, 1024, 1024, 128, 128, 1, 0, 1000)")[0];
    EXPECT_LT(peak(between(quiet, 0.2, 0.9)), 1);
}

TEST(PVOC, ShapesTheOscillatorsWithALinearPredictionEnvelope)
{
    Host host({.channels = 1});
    host.setInput({noise(44100, 1000)});
    const Signal out = host.play(kMono + "PVOC(0, 0, 1, 1, 0, 1024, 1024, 256, 256, 1, 12)")[0];
    EXPECT_TRUE(allFinite(out));
    EXPECT_GT(rms(between(out, 0.2, 0.9)), 1);
    // A negative or huge pitch factor neither reaches outside the bins nor hangs.
    for (const char* factor : {"-3", "1000000000"})
        EXPECT_TRUE(allFinite(host.play(kMono + "PVOC(0, 0, 0.2, 1, 0, 512, 512, 128, 128, " +
                                        std::string(factor) + ", 8)")[0]))
            << factor;
}

TEST(PVOC, ReadsABusOncePerBuffer)
{
    Host host({.channels = 1});
    const Signal out = host.play(R"(
        bus_config("WAVETABLE", "aux 0 out")
        bus_config("PVOC", "aux 0 in", "out 0")
        WAVETABLE(0, 1, 1000, 1234, 0)
        PVOC(0, 0, 1, 1, 0, 1024, 1024, 256, 256))")[0];
    const Signal reference = sine(1234, 44100, 1000);
    // The bus arrives a buffer at a time, so the analysis waits for its first window: find by how
    // much, then the rest must match.
    double best = 1e9;
    for (int lag = 0; lag <= 2048; ++lag) {
        double worst = 0;
        for (int i = 20000; i < 30000 && worst < best; ++i)
            worst = std::max(worst, std::abs(double(out[i]) - reference[i - lag]));
        best = std::min(best, worst);
    }
    EXPECT_LT(best, 20);
}

TEST(PVOC, RefusesWhatItCannotAnalyse)
{
    {
        Host stereo;
        stereo.setInput({Signal(100, 1)});
        EXPECT_THAT(stereo.refusal("PVOC(0, 0, 1, 1, 0, 1024, 1024, 256, 256)"),
                    HasSubstr("Output file must have 1 channel only"));
    }
    Host host({.channels = 1});
    host.setInput({Signal(100, 1)});
    const std::pair<std::string, std::string> cases[] = {
        {"PVOC(0, 0, 1, 1, 0, 1024, 1024, 256)", "usage:\nPVOC(outskip, inskip, dur, amp"},
        {"PVOC(0, 0, 1, 1, 1, 1024, 1024, 256, 256)",
         "Requesting channel 1 of a 1-channel input file"},
        {"PVOC(0, 0, 1, 1, -1, 1024, 1024, 256, 256)",
         "Requesting channel -1 of a 1-channel input file"},
        {"PVOC(0, 0, 1, 1, 0, 1024, 1024, 0, 256)", "decimation must be >= 1"},
        {"PVOC(0, 0, 1, 1, 0, 1024, 1024, 256, 0)", "interpolation must be >= 1"},
        {"PVOC(0, 0, 1, 1, 0, 1024, 100, 64, 128)", "Window size must be >= interpolation factor"},
        {"PVOC(0, 0, 1, 1, 0, 1024, 1, 1, 1)", "The window must be from 2 samples long."},
        {"PVOC(0, 0, 1, 1, 0, 1024, 1024, 2048, 256)", "decimation must be <= window size"},
        {"PVOC(0, 0, 1, 1, 0, 1000, 1024, 256, 256)", "The FFT size must be a power of two"},
        {"PVOC(0, 0, 1, 1, 0, 1, 1024, 256, 256)", "The FFT size must be a power of two"},
        {"PVOC(0, 0, 1, 1, 0, 1024, 1024, 256, 256, 1, 1024)", "The LPC order must be from 0"},
        {"PVOC(0, 0, 1, 1, 0, 1024, 1024, 256, 256, 1, -1)", "The LPC order must be from 0"}};
    for (const auto& [call, complaint] : cases)
        EXPECT_THAT(host.refusal(kMono + call), HasSubstr(complaint)) << call;
    EXPECT_EQ(host.eval("set_filter(1)"), -6);
    EXPECT_THAT(host.messages(),
                HasSubstr("Dynamic filter loading not supported on this platform"));
}

TEST(PVOC, FinishesATickAtTheLargestSizesAndRefusesLarger)
{
    // At the limits a tick takes some tens of milliseconds here; past them it could take seconds.
    const Sound input = {noise(44100 * 8, 1000)};
    struct Case {
        const char *largest, *larger, *complaint;
    };
    const Case cases[] = {
        // About a window over the decimation of frames comes before the first output.
        {"1024, 1024, 3, 1", "1024, 1024, 2, 1",
         "before the first output would take 23089152 steps, more than the 16777216 allowed"},
        // Every output sample costs a frame over the interpolation.
        {"1024, 6134, 6134, 1", "1024, 6135, 6135, 1",
         "Each output sample would take 65540 steps, more than the 65536 allowed"},
        // A single frame of the longest window and FFT.
        {"262144, 262144, 262144, 262144", "524288, 524288, 524288, 524288",
         "before the first output would take 32505896 steps"},
        // Linear prediction of the highest order, with the oscillators.
        {"1024, 1024, 128, 256, 1, 1023", "1024, 1024, 64, 256, 1, 1023",
         "before the first output would take 22774011 steps"}};
    for (const auto& [largest, larger, complaint] : cases) {
        const std::string call = "PVOC(0, 0, 0.1, 1, 0, ";
        EXPECT_LT(
            slowestTick({.channels = 1, .printLevel = 0}, kMono + call + largest + ")", input, 0.1),
            1 * kBuildSlowdown)
            << largest;
        Host host({.channels = 1});
        host.setInput(input);
        EXPECT_THAT(host.refusal(kMono + call + larger + ")"), HasSubstr(complaint)) << larger;
    }
}

TEST(PVOC, AllocatesNothingInATickAndRunsFast)
{
    const Sound input = {noise(44100 * 2, 1000)};
    // The oscillator bank costs one step per oscillator per sample, hundreds at these sizes: it
    // falls short of the resynthesis by FFT.
    const std::pair<const char*, double> notes[] = {
        {"PVOC(0, 0, 1, 1, 0, 1024, 1024, 256, 256)", 50},
        {"PVOC(0, 0, 1, 1, 0, 512, 512, 128, 128, 1.5)", 20},
        {"PVOC(0, 0, 1, 1, 0, 512, 512, 128, 128, 1, 16)", 15}};
    for (const auto& [note, speed] : notes) {
        EXPECT_EQ(Host::tickAllocations(kMono + note, input), 0) << note;
        if (timingsCount()) {
            EXPECT_GT(realTimeFactor(kMono + note, input, 1), speed) << note;
        }
    }
}

// ---- The signal routines and the filter slots ----

TEST(lpa, FindsThePredictorOfAnAutoregressiveSignal)
{
    std::vector<float> x(20000);
    std::mt19937 random(3);
    std::normal_distribution<float> white(0, 1);
    for (size_t n = 2; n < x.size(); ++n)
        x[n] = 1.6f * x[n - 1] - 0.8f * x[n - 2] + white(random);
    float b[3];
    std::vector<double> work(4);
    const float error = lpa(x, b, 2, work);
    EXPECT_EQ(b[0], 1);
    EXPECT_NEAR(b[1], -1.6, 0.02);
    EXPECT_NEAR(b[2], 0.8, 0.02);
    EXPECT_NEAR(error / x.size(), 1, 0.05);  // the white noise's power
    // The envelope is that of 1 / (1 - 1.6 z^-1 + 0.8 z^-2).
    const double w = 0.3;
    const double expected =
        std::sqrt(error) / std::abs(std::complex<double>(1) - 1.6 * std::polar(1.0, -w) +
                                    0.8 * std::polar(1.0, -2 * w));
    EXPECT_NEAR(lpamp(w, error, b, 2), expected, 0.03 * expected);

    std::vector<float> zeros(64, 0);
    float c[5];
    EXPECT_EQ(lpa(zeros, c, 4, work = std::vector<double>(6)), 0);
    EXPECT_THAT(std::vector<float>(c + 1, c + 5), testing::Each(0));
    EXPECT_EQ(lpamp(0.3f, 0, c, 4), 0);
}

/// Silences every bin above the first 20, while `active`.
class LowBins final : public PVFilter {
public:
    static inline bool active = false;
    void run(float* channels, int N2) override
    {
        if (active)
            for (int i = 20; i <= N2; ++i)
                channels[2 * i] = 0;
    }
    int init(double*, int n) override { return n; }
};

TEST(PVFilter, RunsTheRegisteredFilterOnEveryFrameAndHoldsEight)
{
    Ref<PVFilter> none;
    GetFilter(none);
    if (none)
        GTEST_SKIP() << "a test before this one in the process registered a filter";
    const PVFilterConstructor make = [] { return static_cast<PVFilter*>(new LowBins); };
    EXPECT_EQ(RegisterFilter(make), 0);
    LowBins::active = true;
    Host host({.channels = 1});
    Signal mix = sine(200, 44100, 1000);
    const Signal high = sine(5000, 44100, 1000);
    for (size_t i = 0; i < mix.size(); ++i)
        mix[i] += high[i];
    host.setInput({mix});
    const Signal out = host.play(kMono + "PVOC(0, 0, 1, 1, 0, 1024, 1024, 256, 256)")[0];
    LowBins::active = false;
    EXPECT_NEAR(amplitudeAt(between(out, 0.2, 0.9), 200), 1000, 20);
    EXPECT_LT(amplitudeAt(between(out, 0.2, 0.9), 5000), 5);

    float p[1] = {0};
    double pp[1] = {0};
    EXPECT_EQ(init_filter(p, 1, pp), 1);
    for (int slot = 1; slot < kMaxFilters; ++slot)
        EXPECT_EQ(RegisterFilter(make), slot);
    EXPECT_EQ(RegisterFilter(make), -6);
    EXPECT_THAT(host.messages(), HasSubstr("Exceeded max allowed filters (8)"));
}

}  // namespace
}  // namespace vornic::test
