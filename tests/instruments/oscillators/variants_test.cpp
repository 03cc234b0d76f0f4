/*
 * These tests play single notes over tables with known content and compare the samples, or the
 * amplitudes of harmonics, with values worked out by hand. Most notes go through mono, which joins
 * them to kTables and plays them on a new Host. For BWESINE, SpecifiedNoise computes the expected
 * noise independently, and the output is compared with it sample by sample.
 */
#include "base/messages.h"
#include "support/Host.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace vornic::test {
namespace {

using testing::HasSubstr;

// The tables wave, second and third hold one pure harmonic each, so an amplitude at 1, 2 or 3
// times the pitch tells how much of each table sounds. The constants up and down tell by the sign
// of a sample which table is playing.
const std::string kTables = R"(
    wave = maketable("wave", 1000, "sine")
    second = maketable("wave", 1000, 0, 1)
    third = maketable("wave", 1000, 0, 0, 1)
    up = maketable("literal", "nonorm", 2, 1, 1)
    down = maketable("literal", "nonorm", 2, -1, -1)
)";

// A new Host for each note means that nothing carries over from one to the next.
Signal mono(const std::string& note)
{
    return Host({.channels = 1}).play(kTables + note)[0];
}

/// The fraction of the samples that are positive.
double positiveShare(Samples signal)
{
    // A sample of exactly 0 does not count as positive.
    return static_cast<double>(std::ranges::count_if(signal, [](float x) { return x > 0; })) /
           signal.size();
}

TEST(HALFWAVE, GivesTheFirstTableItsShareOfEachPeriod)
{
    // Plus 1 for the share d and minus 1 for the rest: the fundamental is 4 / pi sin(pi d).
    for (const double split : {0.5, 0.25, 0.1}) {
        // For a split of 0.25 the fundamental is 1000 × 4 / pi × sin(pi / 4), about 900.
        const Signal out = mono(formatted("HALFWAVE(0, 1, 100, 1000, up, down, %g)", split));
        const Samples steady = between(out, 0, 1);
        EXPECT_NEAR(positiveShare(steady), split, 0.003) << split;
        EXPECT_NEAR(amplitudeAt(steady, 100), 1000 * 4 / M_PI * std::sin(M_PI * split), 10)
            << split;
    }
}

TEST(HALFWAVE, PlaysEachTableOnceInItsShare)
{
    // A sine in each half at twice the pitch.
    const Signal out = mono("HALFWAVE(0, 1, 220.5, 1000, wave, wave, 0.5)");
    // A period has 200 frames, and each table runs through a whole sine in its 100, which is 441
    // Hz. Nothing remains at the nominal pitch.
    EXPECT_NEAR(amplitudeAt(out, 441), 1000, 2);
    EXPECT_LT(amplitudeAt(out, 220.5), 2);
}

TEST(HALFWAVE, KeepsBothSharesAndFollowsAJumpInPitch)
{
    for (const double split : {0.0, 1.0})
        EXPECT_TRUE(allFinite(mono(formatted("HALFWAVE(0, 0.1, 100, 1000, up, down, %g)", split))))
            << split;
    // At 0 or 1 one share has no length. The tolerance allows the empty side about one frame in
    // each period of 441.
    for (const double split : {0.0, 1.0}) {
        const Signal out = mono(formatted("HALFWAVE(0, 0.2, 100, 1000, up, down, %g)", split));
        EXPECT_NEAR(positiveShare(between(out, 0, 0.2)), split, 1.5 / 441) << split;  // a frame
    }

    // The jump shortens the period from 882 frames to 14.7, so the position in the old period can
    // lie far beyond the end of the new one.
    const Signal out = mono(R"(HALFWAVE(0, 2,
        maketable("literal", "nonorm", "nointerp", 3, 50, 3000, 3000), 1000, wave, wave, 0.5))");
    EXPECT_TRUE(allFinite(out));
    // Two sines in each period of 3000 Hz make 6000 Hz.
    EXPECT_NEAR(strongestFrequency(between(out, 1.1, 1.9)), 6000, 1);
}

TEST(HALFWAVE, TakesASplitBeyondOneAsGiven)
{
    // The first share, 1.5 periods, outlasts the period of 441 frames: the counter starts a new
    // period before it reaches the split, so the second table never plays.
    const Signal out = mono("HALFWAVE(0, 0.2, 100, 1000, up, down, 1.5)");
    EXPECT_EQ(positiveShare(between(out, 0, 0.2)), 1);
}

TEST(SYNC, RestartsTheWaveAtEverySyncPeriod)
{
    const Signal out = mono("SYNC(0, 0.2, 100, 1000, 150, wave)");
    // After the first period of 441 frames, every period starts a 150 Hz sine again.
    for (int i = 442; i < 442 + 441; ++i) {
        // The wave covers 1.5 cycles in 441 frames, so each restart cuts it off in mid-cycle.
        ASSERT_NEAR(out[i], 1000 * std::sin(2 * M_PI * 150 * (i - 442) / kRate), 0.1) << i;
        ASSERT_EQ(out[i], out[i + 441]) << i;
        // Five periods on, the samples must still be identical, so no rounding error may build up
        // between restarts.
        ASSERT_EQ(out[i], out[i + 5 * 441]) << i;
    }
    // The sound repeats at the sync rate, so its strongest partial is at 100 Hz and not at the
    // wave's own 150.
    EXPECT_NEAR(strongestFrequency(mono("SYNC(0, 1, 100, 1000, 150, wave)"), 50), 100, 0.1);
}

TEST(SYNC, TakesOnePeriodOffTheCounterAtEachRestart)
{
    // 100 Hz, then 3000 Hz from the control point at frame 22088, when the counter stands at 38
    // (the last restart was after frame 22050). 39 and 24.3 frames exceed the new period of 14.7,
    // so the wave restarts after frames 22088 and 22089, and plays on from 11.6.
    const Signal out = mono(R"(SYNC(0, 1,
        maketable("literal", "nonorm", "nointerp", 3, 100, 3000, 3000), 1000, 150, wave))");
    EXPECT_NE(out[22088], 0);
    // Each restart reads the sine at its start, which is 0, so two restarts in a row give two
    // zeros.
    EXPECT_EQ(out[22089], 0);
    EXPECT_EQ(out[22090], 0);
    EXPECT_NEAR(out[22091], 1000 * std::sin(2 * M_PI * 150 / kRate), 0.1);
}

TEST(VWAVE, CrossfadesAlongItsTables)
{
    struct Case {
        const char* tables;
        double position;
        double first, second, third;  // the shares of the harmonics
    };
    // The shares follow x = position × number of tables. Below 1 the first table plays alone; from
    // k to k + 1, table k fades into the next. With three tables, 5 / 6 gives x = 2.5, half second
    // and half third, while 0.2 gives 0.6, the first alone. A negative position acts like 0.
    const Case cases[] = {
        {"wave", 0, 1, 0, 0},
        {"wave", 1, 1, 0, 0},
        {"wave, second, third", 0, 1, 0, 0},
        {"wave, second, third", 0.2, 1, 0, 0},
        {"wave, second, third", 0.5, 0.5, 0.5, 0},
        {"wave, second, third", 5 / 6.0, 0, 0.5, 0.5},
        {"wave, second, third", 1, 0, 0, 1},
        {"wave, second, third", -1, 1, 0, 0},
        {"wave, second", 0.75, 0.5, 0.5, 0},
    };
    for (const auto& [tables, position, first, second, third] : cases) {
        const Signal sound =
            mono(formatted("VWAVE(0, 1, 441, 1000, %.17g, 0, %s)", position, tables));
        const Samples out = between(sound, 0, 1);
        EXPECT_NEAR(amplitudeAt(out, 441), 1000 * first, 3) << tables << " at " << position;
        EXPECT_NEAR(amplitudeAt(out, 882), 1000 * second, 3) << tables << " at " << position;
        EXPECT_NEAR(amplitudeAt(out, 1323), 1000 * third, 3) << tables << " at " << position;
    }
}

Signal bwesine(double bandwidth, double phase = 0)
{
    // Seventeen significant digits carry the phase through the score text without loss.
    return mono(formatted("BWESINE(0, 1, 1000, 441, %g, %.17g, 0, wave)", bandwidth, phase));
}

TEST(BWESINE, KeepsTheShareOneMinusBandwidthOfTheToneAndLimitsTheBandwidth)
{
    // At a bandwidth of 0.5 the tone keeps 1000 × sqrt(0.5), about 707. The wide tolerance is for
    // the noise, which also has some energy at 441 Hz.
    for (const double bandwidth : {0.0, 0.3, 0.5, 0.8, 1.0})
        EXPECT_NEAR(amplitudeAt(bwesine(bandwidth), 441), 1000 * std::sqrt(1 - bandwidth), 15)
            << bandwidth;
    // Exact equality between separate notes requires the noise to start from the same state each
    // time.
    EXPECT_EQ(bwesine(-1), bwesine(0));
    EXPECT_EQ(bwesine(3), bwesine(1));
    EXPECT_NE(bwesine(0.5), bwesine(0));
    // With the steady tone gone at full bandwidth, the noise alone must still sound.
    EXPECT_GT(rms(bwesine(1)), 100);
}

/// The noise as specified, worked out apart from the instrument: Gaussian values by the polar
/// method from the standard Mersenne Twister, through a third-order Butterworth low-pass.
class SpecifiedNoise {
public:
    float next()
    {
        const double g = gaussian();
        // Shifting comes before the new value is stored: index 3 is the current sample and index 0
        // the one three samples back.
        std::shift_left(_x.begin(), _x.end(), 1);
        std::shift_left(_y.begin(), _y.end(), 1);
        // The histories are floats, so each value is rounded before it feeds back into the
        // recursion; doubles would give slightly different noise.
        _x[3] = static_cast<float>(g / 46639.39207);
        _y[3] = static_cast<float>((_x[0] + _x[3]) + 3 * (_x[1] + _x[2]) + 0.9320209047 * _y[0] -
                                   2.8580608588 * _y[1] + 2.9258684253 * _y[2]);
        return _y[3];
    }

private:
    double uniform()
    {
        // The order of the draws matters: the first supplies the low 32 bits and the second the
        // high 32 bits of a 64-bit fraction.
        const double a = _random(), b = _random();
        return (a + b * 4294967296.0) / 18446744073709551616.0;
    }

    // The polar method yields values in pairs. The second is kept for the next call, which then
    // draws nothing from the generator.
    double gaussian()
    {
        if (_haveSpare) {
            _haveSpare = false;
            return _spare;
        }
        for (;;) {
            const double u = 2 * uniform() - 1, v = 2 * uniform() - 1, s = u * u + v * v;
            // Points outside the unit circle are drawn again, and so is the centre, where the
            // logarithm and the division would fail.
            if (s > 1 || s == 0)
                continue;
            const double scale = std::sqrt(-2 * std::log(s) / s);
            _spare = v * scale;
            _haveSpare = true;
            return u * scale;
        }
    }

    // The seed fixes the whole sequence, and any extra or missing draw would shift all later
    // values.
    std::mt19937 _random{1};
    double _spare = 0;
    bool _haveSpare = false;
    std::array<float, 4> _x{}, _y{};
};

TEST(BWESINE, ModulatesByTheSpecifiedNoise)
{
    // Over a table of ones the output is the amplitude alone.
    for (const double bandwidth : {1.0, 0.3}) {
        const Signal out = mono(formatted("BWESINE(0, 0.5, 1000, 441, %g, 0, 0, up)", bandwidth));
        // Made anew for each note, because a note's noise starts from the beginning of the
        // sequence.
        SpecifiedNoise noise;
        // The amplitude is rounded to float on a scale where 32768 is 1, and the comparison below
        // scales back.
        const auto amp = static_cast<float>(1000 / 32768.0);
        // The loop reads 22050 frames, so a shorter output has to stop the test here.
        ASSERT_GE(out.size(), kRate / 2);
        for (size_t i = 0; i < kRate / 2; ++i) {
            const double n = noise.next();
            // At 0.3 the factor is n × sqrt(0.6) + sqrt(0.7): noise around a steady part. At 1 the
            // steady part is zero and drops out.
            const auto a = static_cast<float>(
                bandwidth == 1 ? amp * std::sqrt(2.0) * n
                               : amp * (n * std::sqrt(2 * bandwidth) + std::sqrt(1 - bandwidth)));
            ASSERT_NEAR(out[i], a * 32768.0, 1e-3) << bandwidth << " at " << i;
        }
    }
}

TEST(BWESINE, StartsAtItsPhaseInRadians)
{
    // All three angles are a quarter turn plus or minus whole turns, so the first sample is the
    // sine's peak, and phases beyond either end of the circle must wrap.
    for (const double phase : {M_PI / 2, -3 * M_PI / 2, 5 * M_PI / 2})
        EXPECT_NEAR(bwesine(0, phase)[0], 1000, 1e-2) << phase;
}

TEST(BWESINE, RefusesAnythingButItsEightFields)
{
    Host host;
    const std::string usage =
        "[BWESINE]:  Usage: BWESINE(start, dur, amp, freq, bandwidth, phase, pan, wavetable)";
    // Seven fields and nine are both refused with the same usage line.
    EXPECT_THAT(host.refusal(kTables + "BWESINE(0, 1, 1000, 441, 0, 0, 0)"), HasSubstr(usage));
    EXPECT_THAT(host.refusal(kTables + "BWESINE(0, 1, 1000, 441, 0, 0, 0, wave, 1)"),
                HasSubstr(usage));
    // Here the count is right, but a plain number stands where the table belongs.
    EXPECT_THAT(host.refusal("BWESINE(0, 1, 1000, 441, 0, 0, 0, 2)"),
                HasSubstr("No wavetable specified."));
    // 32768 is the shortest length that is refused.
    EXPECT_THAT(host.refusal(R"(BWESINE(0, 1, 1000, 441, 0, 0, 0, maketable("wave", 32768, 1)))"),
                HasSubstr("wavetable must have fewer than 32768 samples."));
}

TEST(Variants, RefuseMissingWavetablesAndMoreThanTwoOutputs)
{
    Host host;
    // Fields count from p0, so the 0 in HALFWAVE is p5. In the last case a valid table at p6 does
    // not excuse the number at p7.
    const std::pair<std::string, std::string> cases[] = {
        {"HALFWAVE(0, 1, 100, 1000, up, 0, 0.5)", "p5 must be wavetable (use maketable)"},
        {"SYNC(0, 1, 100, 1000, 150)", "p5 must be wavetable (use maketable)"},
        {"VWAVE(0, 1, 100, 1000, 0, 0)", "Give at least one wavetable, from p6 on"},
        {"VWAVE(0, 1, 100, 1000, 0, 0, wave, 7)", "p7 must be wavetable (use maketable)"},
    };
    for (const auto& [note, complaint] : cases)
        EXPECT_THAT(host.refusal(kTables + note), HasSubstr(complaint)) << note;

    // These notes have all their tables, so the four output channels are the only ground for
    // refusal.
    Host quad({.channels = 4});
    for (const std::string note :
         {"HALFWAVE(0, 1, 100, 1000, up, down, 0.5)", "SYNC(0, 1, 100, 1000, 150, wave)",
          "VWAVE(0, 1, 100, 1000, 0, 0, wave)"})
        EXPECT_THAT(quad.refusal(kTables + note),
                    HasSubstr("Can't handle more than 2 output channels."))
            << note;
}

TEST(Variants, AllocateNothingInATick)
{
    // Up to thirty notes overlap, and the position i / 30 takes VWAVE through its single-table
    // range and both of its crossfades.
    for (const std::string note : {"HALFWAVE(i / 100, 0.3, 8.09, 1000, wave, second, 0.3, 0.5)",
                                   "SYNC(i / 100, 0.3, 8.09, 1000, 700, wave, 0.5)",
                                   "VWAVE(i / 100, 0.3, 8.09, 1000, i / 30, 0.5, wave, second, "
                                   "third)",
                                   "BWESINE(i / 100, 0.3, 1000, 440, 0.4, 0, 0.5, wave)"})
        EXPECT_EQ(Host::tickAllocations(kTables + "for (i = 0; i < 30; i += 1) " + note), 0)
            << note;
}

}  // namespace
}  // namespace vornic::test
