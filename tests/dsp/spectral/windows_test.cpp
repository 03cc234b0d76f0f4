#include "dsp/spectral/fold.h"
#include "dsp/spectral/windows.h"

#include "base/numeric.h"
#include "dsp/RealFFT.h"
#include "support/measure.h"

#include <gmock/gmock.h>

#include <numeric>

namespace vornic::test {
namespace {

struct Design {
    int fft, window, hop;
    bool hamming;
};

/// Streams a signal through fold, FFT, inverse FFT and overlap-add, hop by hop, leaving the
/// spectrum alone. The output lags the input by window - hop frames.
Signal resynthesise(Samples x, const Design& d)
{
    Signal analysis(d.window, 1), synthesis(d.window, 1);
    if (d.hamming) {
        hammingWindow(analysis);
        hammingWindow(synthesis);
    }
    EXPECT_TRUE(matchWindows(analysis, synthesis, d.fft, d.hop));

    RealFFT fft(d.fft);
    Signal in(d.window), frame(d.fft), accumulator(d.window), y;
    for (size_t start = 0; start + d.hop <= x.size(); start += d.hop) {
        std::shift_left(in.begin(), in.end(), d.hop);
        std::copy_n(x.begin() + start, d.hop, in.end() - d.hop);
        const long time = static_cast<long>(start);
        fold(in, analysis, frame, time);
        fft.forward(frame);
        fft.inverse(frame);
        overlapAdd(frame, synthesis, accumulator, time);
        y.insert(y.end(), accumulator.begin(), accumulator.begin() + d.hop);
        std::shift_left(accumulator.begin(), accumulator.end(), d.hop);
        std::fill(accumulator.end() - d.hop, accumulator.end(), 0.0f);
    }
    return y;
}

TEST(SpectralWindows, ResynthesiseUnalteredFramesAtUnityGainAfterTheLatency)
{
    // The Hamming pair is normalised at one phase of the hop, so its gain ripples a little.
    const struct {
        Design design;
        double tolerance;
    } cases[] = {
        {{64, 64, 64, false}, 1e-5},    {{256, 256, 64, true}, 0.09}, {{256, 1024, 64, true}, 0.06},
        {{512, 2048, 128, true}, 0.06}, {{128, 256, 32, true}, 0.06},
    };
    for (const auto& [d, tolerance] : cases) {
        SCOPED_TRACE(testing::Message() << d.fft << " " << d.window << " " << d.hop);
        const Signal x = sine(1000, 20000, 0.5);
        const Signal y = resynthesise(x, d);
        const int latency = d.window - d.hop;
        double worst = 0;
        for (size_t i = 2 * d.window; i < y.size(); ++i)
            worst = std::max(worst, double(std::abs(y[i] - x[i - latency])));
        EXPECT_LT(worst, tolerance * 0.5);
        // The gain of a sine, away from the ripple of any one sample.
        EXPECT_NEAR(rms(Samples(y).subspan(4096)) / rms(Samples(x).subspan(4096 - latency, 8192)),
                    1, 0.02);
    }
}

TEST(SpectralWindows, AnalysisWindowSumsToTwoAndCarriesTheSinc)
{
    Signal a(64), s(64);
    hammingWindow(a);
    EXPECT_FLOAT_EQ(a[0], 0.08f);
    EXPECT_NEAR(a[31], 1, 0.001);
    hammingWindow(s);
    ASSERT_TRUE(matchWindows(a, s, 16, 4));
    EXPECT_NEAR(std::accumulate(a.begin(), a.end(), 0.0), 2, 1e-5);
    // Hamming times a sinc whose zeros lie 16 frames apart either side of the centre, 31.5.
    const auto shape = [](int i) {
        const double x = i - 31.5;
        return (0.54 - 0.46 * std::cos(kTwoPi * i / 63)) * std::sin(kPi * x / 16) / (kPi * x);
    };
    for (const int i : {0, 10, 15, 47})
        EXPECT_NEAR(a[i] / a[31], shape(i) / shape(31), 1e-5) << i;
}

TEST(SpectralWindows, RefuseAWindowThatSumsToZero)
{
    Signal a(8, 0), s(8, 0);
    EXPECT_FALSE(matchWindows(a, s, 8, 2));
}

TEST(SpectralFold, WrapsByTheTimeEvenWhenItIsNegative)
{
    const Signal in = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const Signal ones(16, 1);
    Signal frame(8, 99);
    fold(in, ones, frame, -1);
    EXPECT_THAT(
        frame, testing::ElementsAre(2 + 10, 3 + 11, 4 + 12, 5 + 13, 6 + 14, 7 + 15, 8 + 16, 1 + 9));
    Signal out(16, 0);
    overlapAdd(frame, ones, out, 13);
    EXPECT_EQ(out[0], frame[5]);
    EXPECT_EQ(out[3], frame[0]);
    EXPECT_EQ(out[11], frame[0]);
}

}  // namespace
}  // namespace vornic::test
