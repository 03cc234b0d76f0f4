/*
 * Writes small analysis files with known pitch, amplitude and coefficients, opens them directly or
 * through score calls, and compares the sound or the returned values with figures worked out by
 * hand. Tests that use files first make a TempDir, because the files are written and opened by
 * bare name in the working folder. Score tests run on a Host, whose current data set and settings
 * carry over from one call to the next, so the order of calls within a test matters. A steady
 * analysis makes the expected spectrum a short formula, and a coefficient of 0 leaves the
 * excitation unfiltered.
 */
#include "base/messages.h"
#include "instruments/lpc/Complex.h"
#include "instruments/lpc/DataSet.h"
#include "instruments/lpc/stabilize.h"
#include "instruments/spectral/spectral.h"
#include "lpcTestFiles.h"
#include "support/Host.h"

#include <gmock/gmock.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <limits>

namespace vornic::test {
namespace {

using testing::HasSubstr;

/// Puts an analysis in the working folder and makes it the current data set.
std::string openAnalysis(const std::string& name, const std::vector<LpcFrame>& frames,
                         int poles = 0)
{
    // The file is written at once, but the returned text opens it only when a score containing it
    // runs. It therefore has to come before the note in that score. With poles at 0 the count is
    // taken from the header that lpcFile writes by default.
    writeFile(name, lpcFile(frames));
    return formatted("dataset(\"%s\", %d)\n", name.c_str(), poles);
}

// ---- The analysis file ----

TEST(DataSet, ReadsFramesInEitherByteOrderAndInterpolates)
{
    TempDir dir;
    // Amplitude, pitch and the first coefficient rise with the frame number, so a value read
    // between two frames shows exactly where it was taken. The other values stay constant and must
    // pass through interpolation unchanged.
    std::vector<LpcFrame> frames;
    for (int f = 0; f < 30; ++f)
        frames.push_back({float(f), 1, 0.5f, 100.0f + f, 0.1f * f, -0.2f});
    writeFile("native.lpc", lpcFile(frames));
    writeFile("swapped.lpc", lpcFile(frames, true, true));
    writeFile("bare.lpc", lpcFile(frames, false));
    // A count of 0 leaves the number of poles to the header. The bare file has no header to ask,
    // so it must be given 2. The swapped file is given 2 as well, which agrees with its header.
    const std::pair<const char*, int> files[] = {
        {"native.lpc", 0}, {"swapped.lpc", 2}, {"bare.lpc", 2}};
    for (const auto& [file, poles] : files) {
        DataSet data;
        ASSERT_EQ(data.open(file, poles, 44100), 30) << file;
        EXPECT_EQ(data.poles(), 2);
        float out[6];
        // Position 10.25 lies a quarter of the way from frame 10 to frame 11: the pitch is 110 +
        // 0.25 = 110.25 and the first coefficient 1.0 + 0.25 * 0.1 = 1.025.
        ASSERT_EQ(data.getFrame(10.25f, out), 0);
        const float expected[] = {10.25f, 1, 0.5f, 110.25f, 1.025f, -0.2f};
        for (int v = 0; v < 6; ++v)
            EXPECT_NEAR(out[v], expected[v], 1e-5) << file << " value " << v;
        // The last frame stands alone; beyond it there is nothing.
        ASSERT_EQ(data.getFrame(29.5f, out), 0);
        // Frame 29 has the pitch 129. There is no frame 30 to blend with, so position 29.5 returns
        // frame 29 as it is, not a value halfway to something else.
        EXPECT_FLOAT_EQ(out[3], 129);
        EXPECT_EQ(data.getFrame(30, out, false), -1);
        EXPECT_EQ(data.getFrame(-1, out, false), -1);
    }
}

TEST(DataSet, ReadsValuesThatAreNotFiniteAsZero)
{
    TempDir dir;
    // The bad values sit in the amplitude, the error and a coefficient, so the replacement is seen
    // to cover both the leading values and the filter. Reading at position 0 gives the first frame
    // its full weight, and the finite values beside the bad ones must survive.
    writeFile("odd.lpc", lpcFile({{NAN, 1, INFINITY, 100, -INFINITY}, {1, 1, 0, 100, 0}}));
    DataSet data;
    ASSERT_EQ(data.open("odd.lpc", 0, 0), 2);
    float out[5];
    data.getFrame(0, out);
    EXPECT_THAT(out, testing::ElementsAre(0, 1, 0, 100, 0));
}

TEST(dataset, RefusesFilesItCannotUse)
{
    TempDir dir;
    // 64 poles is the most that is accepted, so 65 and 64 test the two sides of the limit.
    const auto frames65 = steadyFrames(3, 100, std::vector<float>(65, 0));
    writeFile("p65.lpc", lpcFile(frames65));
    writeFile("p64.lpc", lpcFile(steadyFrames(3, 100, std::vector<float>(64, 0))));
    writeFile("bare.lpc", lpcFile(steadyFrames(3, 100, {0, 0}), false));
    writeFile("mismatch.lpc", lpcFile(steadyFrames(3, 100, {0, 0})));
    writeFile("short", "abc");
    // The file has 32 bytes of header and 3 frames of 6 four-byte values, 104 bytes in all. A
    // header size above 104 therefore points past its end.
    std::string badHeader = lpcFile(steadyFrames(3, 100, {0, 0}));
    badHeader[0] = '\x7f';  // a header size far beyond the file
    writeFile("badheader.lpc", badHeader);
    writeFile("zero.lpc", lpcFile(steadyFrames(3, 100, {}), true, false, 0));

    Host host({.channels = 1});
    // An accepted file returns its number of frames, here 3, while the refusals below return -2.
    EXPECT_EQ(host.eval(R"(dataset("p64.lpc"))"), 3);
    const std::tuple<std::string, std::vector<std::string>> cases[] = {
        {R"(dataset("p65.lpc"))", {"LPC header 65 poles > MAXPOLES (64)!"}},
        {R"(dataset("bare.lpc"))",
         {"You must specify the number of poles for this file!",
          "For this file, you must specify the correct value for npoles in p[1]."}},
        {R"(dataset("bare.lpc", 65))", {"The number of poles must be from 1 to 64, not 65."}},
        {R"(dataset("bare.lpc", -3))", {"The number of poles must be from 1 to 64, not -3."}},
        {R"(dataset("mismatch.lpc", 3))", {"LPC header indicates 2 poles--check your numbers."}},
        {R"(dataset("badheader.lpc"))", {"beyond the end of the file"}},
        {R"(dataset("zero.lpc"))", {"The number of poles must be from 1 to 64, not 0."}},
        {R"(dataset("short", 2))", {"Can't read analysis file."}},
        {R"(dataset("missing.lpc", 2))", {"Can't open missing.lpc"}},
        {"dataset(3)", {"NULL file name"}}};
    // The return value is the same for all these refusals, so the message is what tells them
    // apart. It is fetched once per call because one case looks for two complaints in the same
    // text.
    for (const auto& [call, complaints] : cases) {
        EXPECT_EQ(host.eval(call), -2) << call;
        const std::string said = host.messages();
        for (const std::string& complaint : complaints)
            EXPECT_THAT(said, HasSubstr(complaint)) << call;
    }
    // This name was refused three times above. With the right number of poles it opens, so a
    // refusal leaves nothing behind that blocks a later attempt.
    EXPECT_EQ(host.eval(R"(dataset("bare.lpc", 2))"), 3);
}

TEST(dataset, OpensANameOnceAndHoldsAtMost64)
{
    TempDir dir;
    Host host({.channels = 1});
    const std::string bytes = lpcFile(steadyFrames(5, 100, {0}));
    for (int i = 0; i < 65; ++i)
        writeFile(std::to_string(i) + ".lpc", bytes);
    // Opening the same name again must return the frame count without using a second slot. If it
    // did use one, the loop below would run out of slots at 63.lpc, before the intended failure at
    // 64.lpc.
    EXPECT_EQ(host.eval(R"(dataset("0.lpc"))"), 5);
    EXPECT_EQ(host.eval(R"(dataset("0.lpc"))"), 5);
    EXPECT_THAT(host.messages(), HasSubstr("Using already open dataset at slot 0"));
    for (int i = 1; i < 64; ++i)
        ASSERT_EQ(host.eval(formatted("dataset(\"%d.lpc\")", i)), 5) << i;
    EXPECT_EQ(host.eval(R"(dataset("64.lpc"))"), -6);
    EXPECT_THAT(host.messages(), HasSubstr("Maximum number of datasets exceeded"));
}

// ---- The settings ----

TEST(LpcSettings, ScoreFunctionsSetCheckAndReport)
{
    Host host({.channels = 1});
    // The cases run in order on one host and lean on each other. The refused set_hnfactor(0.005)
    // returns 3, the factor set just before it, and lpcstuff() without arguments reports the 0.4
    // and 0.5 of the previous call.
    const std::tuple<std::string, double, std::string> cases[] = {
        {"set_thresh(0.2, 0.2)", -2, "upper thresh must be >= lower!"},
        {"set_thresh(0.1, 0.3)", 0.1,
         "lower error threshold: 0.100000  upper error threshold: 0.300000"},
        {"set_hnfactor(3)", 3, "Harmonic count factor set to 3"},
        {"set_hnfactor(0.005)", 3, "hnfactor must be greater than 0.01...ignoring"},
        {"freset(2)", 2, "Frame reinitialization reset to 2.000000 times per period."},
        {"freset(0)", -2, "The frame reads per period must be above 0."},
        {"setdev(12)", 12, "pitch deviation set to 12 Hz"},
        {"setdevfactor(0.5)", 0.5, "pitch deviation factor: 0.5"},
        {"autocorrect(1)", 1, "auto-frame-correction turned on"},
        {"lpcstuff(0.4, 0.5, 1)", 0, "Unvoiced rate option not yet working."},
        {"lpcstuff()", 0, "Thresh: 0.4  Randamp: 0.5  EnvRise: 0.01  EnvDecay: 0.1"},
        {"lpcstuff(0.1, 0.2, 0, 0.3, 0.4)", 0,
         "Thresh: 0.1  Randamp: 0.2  EnvRise: 0.3  EnvDecay: 0.4"}};
    for (const auto& [call, result, advice] : cases) {
        EXPECT_FLOAT_EQ(host.eval(call), result) << call;
        EXPECT_THAT(host.messages(), HasSubstr(advice)) << call;
    }
    // A negative lower threshold sets forceUnvoiced, and lowthresh then holds 0.5, the upper value
    // of this call. The deviation setting comes from the cases above: setdevfactor(0.5) is kept in
    // maxdev as -0.5, the sign telling a factor from a deviation in Hz.
    host.eval("set_thresh(-1, 0.5)");
    const LPCSettings settings = GetLPCStuff();
    EXPECT_EQ(settings.forceUnvoiced, 1);
    EXPECT_EQ(settings.lowthresh, 0.5);
    EXPECT_EQ(settings.maxdev, -0.5f);
    EXPECT_TRUE(settings.autoCorrect);
}

// ---- Filter arithmetic ----

TEST(stabilize, MirrorsPolesOutsideTheUnitCircleToTheInside)
{
    struct Case {
        std::vector<float> before, after;
        int stable;
    };
    // A pair at radius 1.25 and angle 0.6: z^2 - 2r cos(a) z + r^2.
    const double r = 1.25, angle = 0.6;
    // With one coefficient c the pole is at c itself, so 2 moves to 1/2. A pole at -1 lies on the
    // circle and is its own mirror image: the coefficient stays, yet the frame counts as unstable.
    // The pair at radius 1.25 moves to radius 0.8 at the same angle, so -1.5625 becomes -0.64.
    const Case cases[] = {{{0, 0}, {0, 0}, 1},
                          {{2}, {0.5}, 0},
                          {{-1}, {-1}, 0},
                          {{float(-r * r), float(2 * r * std::cos(angle))},
                           {float(-1 / (r * r)), float(2 / r * std::cos(angle))},
                           0}};
    for (const Case& test : cases) {
        // stabilize takes the whole frame and rewrites the coefficients in place. They follow the
        // four leading values, which is why the results are read from index 4.
        std::vector<float> frame = {1, 1, 0, 100};
        frame.insert(frame.end(), test.before.begin(), test.before.end());
        EXPECT_EQ(stabilize(frame.data(), int(test.before.size())), test.stable);
        for (size_t k = 0; k < test.after.size(); ++k)
            EXPECT_NEAR(frame[4 + k], test.after[k], 1e-5) << test.before[0];
    }
}

TEST(stabilize, KeepsTheShapeOfTheMagnitudeResponse)
{
    // Poles at 0.9 and 1.3 (real) and a pair at 1.1 e^{±0.8j}: mirroring scales |A| by a constant.
    const std::complex<double> roots[] = {0.9, 1.3, std::polar(1.1, 0.8), std::polar(1.1, -0.8)};
    // Coefficients of the polynomial, lowest power first, multiplied by (z - root) once per turn.
    // The first root takes {1} to {-0.9, 1}. The inner loop runs downwards so that product[i - 1]
    // still holds its old value when it is needed.
    std::vector<std::complex<double>> product = {1};
    for (const auto root : roots) {
        product.push_back(0);
        for (size_t i = product.size() - 1; i > 0; --i)
            product[i] = product[i - 1] - root * product[i];
        product[0] = -root * product[0];
    }
    std::vector<float> frame = {1, 1, 0, 100};
    // The leading coefficient, product[4] = 1, is implied and left out. The signs are turned
    // because the filter is written as 1 minus a sum. The imaginary parts cancel, since the
    // complex roots come as a conjugate pair.
    for (int i = 0; i < 4; ++i)
        frame.push_back(float(-product[i].real()));
    const std::vector<float> before(frame.begin() + 4, frame.end());
    ASSERT_EQ(stabilize(frame.data(), 4), 0);
    const auto response = [](const float* c, double w) {
        std::complex<double> a = 1;  // A(z) = 1 - sum c[n - j] z^-j
        for (int j = 1; j <= 4; ++j)
            a -= double(c[4 - j]) * std::polar(1.0, -w * j);
        return std::abs(a);
    };
    // Mirroring a pole p divides its factor of |A| by |p| at every frequency. The ratio here
    // should thus be 1 / (1.3 * 1.1 * 1.1), about 0.636, but the test asks only that it be the
    // same at each frequency tried.
    const double ratio = response(&frame[4], 0.1) / response(before.data(), 0.1);
    for (double w = 0.2; w < 3.1; w += 0.3)
        EXPECT_NEAR(response(&frame[4], w) / response(before.data(), w), ratio, 1e-4 * ratio);
    // The frame has already been corrected in place, so a second pass finds the poles inside the
    // circle and reports it stable.
    EXPECT_EQ(stabilize(frame.data(), 4), 1);
}

TEST(stabilize, ShiftAndComplexArithmetic)
{
    // Equal frequencies need no shift, so the result must vanish across the range. The checks
    // after the loop fix the sign: positive when the second frequency is above the first, negative
    // when it is below.
    for (float f : {50.0f, 440.0f, 5000.0f, 20000.0f})
        EXPECT_NEAR(shift(f, f, 44100), 0, 1e-5) << f;
    EXPECT_GT(shift(440, 880, 44100), 0.2);
    EXPECT_LT(shift(880, 440, 44100), -0.2);

    // By hand, (3 - 4i) / (1 + 2i) = (3 - 4i)(1 - 2i) / 5 = (-5 - 10i) / 5 = -1 - 2i, and (1 +
    // 2i)^2 = -3 + 4i, so the cube is -11 - 2i.
    const Complex z(3, -4), w(1, 2);
    const Complex q = z / w;
    EXPECT_NEAR(q.re, -1, 1e-12);
    EXPECT_NEAR(q.im, -2, 1e-12);
    // An exponent of 0 and a base of 0 are tried separately, because a power computed through the
    // logarithm would meet log(0) for the latter.
    const Complex one = pow(z, 0), none = pow(Complex(0), 3), cube = pow(w, 3);
    EXPECT_EQ(one.re, 1);
    EXPECT_EQ(none.re, 0);
    EXPECT_NEAR(cube.re, -11, 1e-12);
    EXPECT_NEAR(cube.im, -2, 1e-12);
    // (2 - i)^2 = 3 - 4i. The principal root has the positive real part, so -2 + i would be wrong
    // here.
    const Complex root = sqrt(z);
    EXPECT_NEAR(root.re, 2, 1e-12);
    EXPECT_NEAR(root.im, -1, 1e-12);
    const Complex e = exp(log(z));
    EXPECT_NEAR(e.re, 3, 1e-12);
    EXPECT_NEAR(e.im, -4, 1e-12);
}

// ---- LPCPLAY ----

constexpr double kRate = 44100;

TEST(LPCPLAY, PlaysThePitchOfTheFramesTransposedAsP3Says)
{
    TempDir dir;
    Host host({.channels = 1});
    const std::string open =
        openAnalysis("a.lpc", steadyFrames(112, 220, {0})) + "set_hnfactor(2)\n";
    // Small values transpose by hundredths read as semitones: 0.12 is 12 semitones up, and -0.07
    // is 7 down, about 146.8 Hz. 330 is taken in Hz, and 8.09 as octave and semitone, the A at 440
    // Hz. The negative forms of the last two kinds give the same pitches on these steady frames.
    const std::pair<std::string, double> cases[] = {
        {"0", 220},    {"0.12", 440}, {"-0.07", 220 * std::pow(2, -7 / 12.0)},
        {"330", 330},  {"8.09", 440}, {"-440", 440},
        {"-7.09", 220}};
    for (const auto& [pitch, hz] : cases) {
        // A duration of 0 spreads the 112 frames over a second.
        const Signal out = host.play(open + "LPCPLAY(0, 0, 1, " + pitch + ", 0, 111)")[0];
        // The last audible sample must fall in the same block of 256 frames as the last frame of
        // the second, block 172. An exact frame would be too strict, because the wave may pass
        // near zero at the end.
        ASSERT_EQ(indicesAbove(out, 0.5).back() / 256, 44099 / 256) << pitch;
        // Two harmonics, each half the frame amplitude; nothing between them.
        EXPECT_NEAR(amplitudeAt(out, hz), 500, 15) << pitch;
        EXPECT_NEAR(amplitudeAt(out, 2 * hz), 500, 15) << pitch;
        EXPECT_LT(amplitudeAt(out, 1.5 * hz), 10) << pitch;
        EXPECT_LT(amplitudeAt(out, 0.5 * hz), 10) << pitch;
    }
    // A factor above 1 is the count as it stands: 2.5 makes the pulse's closed form
    // sin(6x) / sin(x), the odd multiples of half the pitch, each 2/5 of the amplitude.
    const Signal half = host.play(open + "set_hnfactor(2.5)\nLPCPLAY(0, 0, 1, 0, 0, 111)")[0];
    for (const double hz : {110, 330, 550})
        EXPECT_NEAR(amplitudeAt(half, hz), 400, 15) << hz;
    EXPECT_LT(amplitudeAt(half, 220), 10);

    // The notes keep the sine and the line they began with, whatever a score puts in their slots.
    const Signal out =
        host.play(open + "makegen(25, 10, 16, 1)\nmakegen(26, 7, 2, 1, 2, 0)\n"
                         "lpcstuff(0, 0, 0, 0.5, 0.1)\nLPCPLAY(0, 1, 1, 0, 0, 111)")[0];
    EXPECT_NEAR(amplitudeAt(between(out, 0.5, 0.85), 220), 500, 15);
    // The rise takes 0.5 s and the decay 0.1 s, so the envelope is full from 0.5 to 0.9 s. At 0.2
    // s it has reached 0.2 / 0.5 = 0.4 of that level.
    EXPECT_NEAR(rms(between(out, 0.2, 0.21)) / rms(between(out, 0.6, 0.61)), 0.4, 0.03);
}

TEST(LPCPLAY, FiltersTheBuzzThroughEachFrame)
{
    TempDir dir;
    Host host({.channels = 1});
    const float c = 0.9f;  // y[n] = x[n] + 0.9 y[n - 1]
    const Signal out = host.play(openAnalysis("a.lpc", steadyFrames(112, 100, {c})) +
                                 "set_hnfactor(1)\nLPCPLAY(0, 1, 1, 0, 0, 111)")[0];
    const auto gain = [&](double hz) {
        return 1 / std::abs(1.0 - double(c) * std::polar(1.0, -2 * M_PI * hz / kRate));
    };
    // At a factor of 1 the buzz has floor(22050 / 100) - 2 = 218 harmonics, which share the
    // amplitude of 1000 at about 4.59 each. The last lies at 21800 Hz, so 21900 Hz, checked at the
    // end, is the first one that must be absent.
    const double harmonics = std::floor(kRate / 2 / 100) - 2;
    for (double hz : {100.0, 1000.0, 5000.0, 15000.0})
        EXPECT_NEAR(amplitudeAt(out, hz), 1000 / harmonics * gain(hz),
                    0.03 * 1000 / harmonics * gain(hz))
            << hz;
    EXPECT_LT(amplitudeAt(out, 21900), 1);  // the harmonics stop below half the rate
}

TEST(LPCPLAY, VoicingChoosesBuzzOrNoise)
{
    TempDir dir;
    Host host({.channels = 1});
    const std::string open = openAnalysis("a.lpc", steadyFrames(112, 200, {0}, 1000, 0.25));
    // The error's root 0.5, halfway between thresholds 0 and 1: buzz and noise at 0.707 each.
    const Signal both = host.play(open + "set_hnfactor(2)\nlpcstuff(0, 1, 0, 0, 0)\n"
                                         "LPCPLAY(0, 1, 1, 0, 0, 111)")[0];
    EXPECT_NEAR(amplitudeAt(both, 200), 500 * std::sqrt(0.5), 15);
    // Noise spread evenly between -1000 and 1000 has an rms of 1000 / sqrt(3), about 577. Buzz and
    // noise are uncorrelated, so their rms values combine as the root of the sum of squares.
    const double noiseRms = 1000 * std::sqrt(0.5) / std::sqrt(3.0);
    const double buzzRms = 500 * std::sqrt(0.5);  // two harmonics of 354
    EXPECT_NEAR(rms(both), std::hypot(noiseRms, buzzRms), 0.03 * rms(both));

    // The negative lower threshold makes the frames unvoiced whatever their error, so the pitch
    // vanishes and the noise plays at full weight. The noise amplitude of 1 and the zero envelope
    // times from the previous score still hold on this host.
    host.eval("set_thresh(-1, 1)");
    const Signal noisy = host.play(open + "LPCPLAY(0, 1, 1, 0, 0, 111)")[0];
    EXPECT_LT(amplitudeAt(noisy, 200), 15);
    EXPECT_NEAR(rms(noisy), 1000 / std::sqrt(3.0), 15);
}

TEST(LPCPLAY, BendsThePitchAlongACurve)
{
    TempDir dir;
    Host host({.channels = 1});
    // The last two fields are one point of the curve: frame 111 and a transposition of an octave.
    // The bend is linear in Hz, so halfway through it reaches 330 Hz rather than the 311 Hz of an
    // even slide in semitones.
    const Signal out = host.play(openAnalysis("a.lpc", steadyFrames(112, 220, {0})) +
                                 "set_hnfactor(2)\nLPCPLAY(0, 1, 1, 0, 0, 111, 0, 0, 0, 0, 0, 111, "
                                 "0.12)")[0];
    EXPECT_NEAR(strongestFrequency(between(out, 0, 0.05), 100, 600), 220, 10);
    EXPECT_NEAR(strongestFrequency(between(out, 0.45, 0.55), 100, 700), 330, 15);
    EXPECT_NEAR(strongestFrequency(between(out, 0.9, 0.97), 300, 700), 440, 20);

    // Frames that weigh nothing are taken to average 256 Hz: the curve bends 220 Hz towards
    // 220 x 440 / 256 Hz.
    std::vector<LpcFrame> weightless = steadyFrames(112, 220, {0});
    for (LpcFrame& frame : weightless)
        frame[1] = 0;
    const Signal bent = host.play(openAnalysis("b.lpc", weightless) +
                                  "LPCPLAY(0, 1, 1, 0, 0, 111, 0, 0, 0, 0, 0, 111, 8.09)")[0];
    // At the middle, half of the bend is in effect: 440 / 256 = 1.71875, so the pitch is 220 * (1
    // + 0.71875 / 2), about 299 Hz.
    EXPECT_NEAR(strongestFrequency(between(bent, 0.45, 0.55), 100, 700),
                220 * (1 + (440 / 256.0 - 1) / 2), 15);
}

TEST(LPCPLAY, RescalesThePitchDeviation)
{
    TempDir dir;
    Host host({.channels = 1});
    std::vector<LpcFrame> frames = steadyFrames(56, 200, {0});
    const std::vector<LpcFrame> higher = steadyFrames(56, 240, {0});
    frames.insert(frames.end(), higher.begin(), higher.end());
    // Frames 0 to 110 weigh in: 56 at 200 Hz and 55 at 240 Hz.
    const double average = (56 * 200 + 55 * 240) / 111.0;
    // The average is 24400 / 111, about 219.8 Hz, and the mean distance from it about 20 Hz. The
    // small 0.001 in both sums changes the result by far less than the tolerance of 0.5 Hz.
    const double deviation = (0.001 + 56 * (average - 200) + 55 * (240 - average)) / 111.001;
    const std::pair<std::string, double> cases[] = {
        {"setdev(0)", deviation}, {"setdev(10)", 10}, {"setdevfactor(0.5)", deviation / 2}};
    for (const auto& [setting, target] : cases) {
        const Signal out = host.play(openAnalysis("a.lpc", frames) + "set_hnfactor(2)\n" + setting +
                                     "\nLPCPLAY(0, 1, 1, 0, 0, 111)")[0];
        // Distances from the average are multiplied by this scale. setdev(0) leaves them alone,
        // while the other two settings roughly halve them: 200 Hz moves to about 209.9 and 240 Hz
        // to about 229.9.
        const double scale = target / deviation;
        EXPECT_NEAR(strongestFrequency(between(out, 0.1, 0.45), 150, 300),
                    average + (200 - average) * scale, 0.5)
            << setting;
        EXPECT_NEAR(strongestFrequency(between(out, 0.55, 0.9), 150, 300),
                    average + (240 - average) * scale, 0.5)
            << setting;
    }
}

TEST(LPCPLAY, RefusesWhatItCannotPlay)
{
    TempDir dir;
    {
        Host stereo;
        EXPECT_THAT(stereo.refusal(openAnalysis("s.lpc", steadyFrames(20, 220, {0})) +
                                   "LPCPLAY(0, 1, 1, 0, 0, 5)"),
                    HasSubstr("Output file must have 1 channel only"));
    }
    Host host({.channels = 1});
    const std::string open = openAnalysis("a.lpc", steadyFrames(20, 220, {0}));
    // One case for each check: too few fields, frames in the wrong order, a negative first frame,
    // and a last frame too large for a 32-bit integer.
    const std::pair<std::string, std::string> cases[] = {
        {"LPCPLAY(0, 1, 1, 0, 0)", "p[0]=starting time, p[1]=duration"},
        {"LPCPLAY(0, 1, 1, 0, 10, 5)", "Ending frame must be > starting frame."},
        {"LPCPLAY(0, 1, 1, 0, -3, 5)", "The first frame must not be negative."},
        {"LPCPLAY(0, 1, 1, 0, 0, 1000000000000)", "The last frame is beyond any analysis"}};
    for (const auto& [call, complaint] : cases)
        EXPECT_THAT(host.refusal(open + call), HasSubstr(complaint)) << call;
}

TEST(LPCPLAY, SurvivesHarshFramesAndSettings)
{
    TempDir dir;
    Host host({.channels = 1});
    // An unstable filter, a pitch above half the rate, a pitch of 0 and an analysis that ends
    // before the note's frames do.
    std::vector<LpcFrame> frames = steadyFrames(10, 220, {0.5f, 1.5f});
    // With coefficients 0.5 and 1.5 one pole lies near 1.78, well outside the circle. The pitch of
    // 30000 Hz is above the 22050 Hz limit, and a pitch of 0 has no finite period to count out.
    frames[3][kFramePitch] = 30000;
    frames[5][kFramePitch] = 0;
    const std::string open = openAnalysis("a.lpc", frames);
    // Only this note asks for frames beyond the 10 in the file, so it alone can cause the message
    // that is counted after the loop.
    const std::string notes[] = {"LPCPLAY(0, 0.5, 1, 0, 0, 20)",
                                 "LPCPLAY(0, 0.5, 1, 0, 0, 9, 1, 3, 0.5)",
                                 "LPCPLAY(0, 0.5, 1, 0, 0, 9, -5, 30, -2)",
                                 "LPCPLAY(0, 0.5, 1, 0.12, 0, 9, 0, 0, 0, 4, 1000000000, 30)"};
    for (const std::string& note : notes) {
        host.eval("set_hnfactor(0.05)");
        host.eval("freset(0.5)");
        const Signal out = host.play(open + note)[0];
        EXPECT_TRUE(allFinite(out)) << note;
        // Half a second is 22050 frames, and the sound may run on to the end of a block of 256. A
        // bad pitch or period must not make the note last longer.
        EXPECT_LT(out.size(), 22050 + 256) << note;
    }
    // The note that reads past the analysis says so once.
    const std::string said = host.messages();
    const auto first = said.find("reached eof on analysis file");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(said.find("reached eof on analysis file", first + 1), std::string::npos);
    // Plays the first note again with frame correction on, so that the unstable coefficients and
    // the end of the analysis are also met on that path.
    host.eval("freset(1)");
    host.eval("autocorrect(1)");
    EXPECT_TRUE(allFinite(host.play(open + notes[0])[0]));
}

TEST(LPCPLAY, IsFastAndAllocatesNothingInATick)
{
    TempDir dir;
    Host host({.channels = 1});
    writeFile("a.lpc", lpcFile(steadyFrames(112, 150, std::vector<float>(24, 0.01f))));
    const std::string score =
        "bus_config(\"LPCPLAY\", \"out 0\")\ndataset(\"a.lpc\")\nautocorrect(1)\nLPCPLAY(0, 1, 1, "
        "0, 0, 111)";
    const auto start = std::chrono::steady_clock::now();
    host.play(score);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // The note lasts one second, so the bound asks for fifty times real time, with parsing and
    // opening the file included. Allocations are counted in a separate run, and that check holds
    // whether or not timings count.
    if (timingsCount()) {
        EXPECT_LT(took.count(), 1 / 50.0);
    }
    EXPECT_EQ(Host::tickAllocations(score), 0);
}

// ---- LPCIN ----

TEST(LPCIN, PassesItsInputThroughEachFrame)
{
    TempDir dir;
    Host host({.channels = 1});
    // With no coefficients and amplitude 10000, the filter is a wire: the input comes out whole,
    // at once, across periods (220 frames each) and buffers alike.
    const Signal in = sine(1000, 44100, 1000);
    host.setInput({in});
    const Signal out = host.play(openAnalysis("a.lpc", steadyFrames(112, 100, {0}, 10000)) +
                                 R"(LPCIN(0, 0, 1, 1, 0, 111))")[0];
    EXPECT_LT(maxDifference(between(out, 0, 1), in), 0.01);
}

TEST(LPCIN, ImposesTheFilterOnAnImpulseAndReadsABusOncePerBuffer)
{
    TempDir dir;
    Host host({.channels = 2});
    // The impulse lasts 441 frames, the same 0.01 s as the note. Through y[n] = x[n] + 0.9 y[n -
    // 1] it becomes 1000 * 0.9^n: 1000, 900, 810 and so on.
    const Signal in = impulse(441, 1000);
    host.setInput({in});
    const Sound out =
        host.play(openAnalysis("a.lpc", steadyFrames(112, 100, {0.9f}, 10000)) +
                  "bus_config(\"LPCIN\", \"in 0\", \"out 0\")\nLPCIN(0, 0, 0.01, 1, 0, 111)");
    writeFile("wire.lpc", lpcFile(steadyFrames(112, 100, {0}, 10000)));
    for (int n = 0; n < 220; ++n)
        ASSERT_NEAR(out[0][n], 1000 * std::pow(0.9, n), 1e-2) << n;

    // A note on a bus reads the bus's frames of this buffer once, whatever its periods.
    const Sound routed = host.play(R"(
        bus_config("WAVETABLE", "aux 0 out")
        bus_config("LPCIN", "aux 0 in", "out 0")
        bus_config("MIX", "aux 0 in", "out 1")
        WAVETABLE(0, 0.1, 1000, 1234, 0)
        dataset("wire.lpc")
        LPCIN(0, 0, 0.1, 1, 0, 10)
        MIX(0, 0, 0.1, 1, 0))");
    // MIX copies the same bus to the other channel as a reference. If LPCIN fetched the bus again
    // at each period, the two channels would drift apart within a buffer. The comparison stops
    // short of 0.1 s to leave out the end of the notes.
    EXPECT_LT(maxDifference(between(routed[0], 0, 0.09), between(routed[1], 0, 0.09)), 0.01);
}

TEST(LPCIN, RefusesBadChannelsAndCounts)
{
    TempDir dir;
    Host host({.channels = 1});
    host.setInput({Signal(100, 1)});
    const std::string open = openAnalysis("a.lpc", steadyFrames(20, 220, {0}));
    // Five fields are too few and eleven too many, and both get the usage text. Channels count
    // from 0, so channel 1 does not exist in a file of one channel.
    const std::pair<std::string, std::string> cases[] = {
        {"LPCIN(0, 0, 1, 1, 0)", "p[0]=outskip, p[1]=inskip"},
        {"LPCIN(0, 0, 1, 1, 0, 5, 0, 0, 0, 0, 0)", "p[0]=outskip, p[1]=inskip"},
        {"LPCIN(0, 0, 1, 1, 0, 5, 1)", "Requested channel 1 of a 1-channel input file"},
        {"LPCIN(0, 0, 1, 1, 0, 5, -1)", "Requested channel -1 of a 1-channel input file"},
        {"LPCIN(0, 0, 1, 1, 6, 5)", "Ending frame must be > starting frame."}};
    for (const auto& [call, complaint] : cases)
        EXPECT_THAT(host.refusal(open + call), HasSubstr(complaint)) << call;
}

TEST(LPCIN, IsFastAndAllocatesNothingInATick)
{
    TempDir dir;
    writeFile("a.lpc", lpcFile(steadyFrames(112, 150, std::vector<float>(24, 0.01f))));
    const std::string score =
        "bus_config(\"LPCIN\", \"in 0\", \"out 0\")\ndataset(\"a.lpc\")\nLPCIN(0, 0, 1, 1, 0, 111, "
        "0, 0.3, 500, 0.2)";
    // This check runs in an engine of its own, which is given its input directly. It shares only
    // the analysis file with the timed run below.
    EXPECT_EQ(Host::tickAllocations(score, {noise(44100, 1000)}), 0);
    Host host({.channels = 1});
    host.setInput({noise(44100, 1000)});
    const auto start = std::chrono::steady_clock::now();
    const Signal out = host.play(score)[0];
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (timingsCount()) {
        EXPECT_LT(took.count(), 1 / 50.0);
    }
    EXPECT_TRUE(allFinite(out));
}

}  // namespace
}  // namespace vornic::test
