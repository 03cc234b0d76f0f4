/*
 * The tests play notes whose sound comes from tables: a row of steps with their own frequencies
 * and levels, and a wave bent through a transfer function. They measure pitch and amplitude in
 * stretches of the output. Numbered tables made with makegen stay in a Host for its later notes,
 * while the named ones in kShaping are put before each note that uses them. The levels expected of
 * WAVESHAPE include the response worked out by blockerGain.
 */
#include "base/messages.h"
#include "support/Host.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vornic::test {
namespace {

using testing::HasSubstr;

TEST(SCULPT, RefusesANoteWithoutItsTables)
{
    // One Host is kept throughout, because each step adds the table that the previous complaint
    // asked for.
    Host host;
    const std::pair<std::string, std::string> steps[] = {
        {"", "You need to store a waveform in function 2."},
        {"makegen(2, 10, 1000, 1)", "You haven't made the table of frequency points (table 3)."},
        {"makegen(-3, 2, 2, 441, 882)",
         "You haven't made the table of amplitude points (table 4)."}};
    for (const auto& [table, complaint] : steps) {
        host.parse(table);
        EXPECT_THAT(host.refusal("SCULPT(0, 0.25, 100, 2, 0)"),
                    HasSubstr("[SCULPT]:  " + complaint));
    }
    // With tables 2 to 4 present the note is accepted; a missing table 1 brings only a message.
    host.parse("makegen(-4, 2, 2, -60, -60)");
    EXPECT_EQ(host.parse("SCULPT(0, 0.25, 100, 2, 0)"), 0);
    EXPECT_THAT(host.messages(), HasSubstr("SCULPT:  Setting phrase curve to all 1's."));
}

TEST(SCULPT, PlaysEachStepAtItsFrequencyAndLevelAndHoldsTheLastPoint)
{
    Host host({.channels = 1});
    // -60 dB is the amplitude itself; a negative frequency runs the waveform backwards.
    const Signal out = host.play(R"(
        makegen(2, 10, 1000, 1)
        makegen(-3, 2, 4, 441, -882, 1323, 1764)
        makegen(-4, 2, 4, -60, -54, -60, -40)
        SCULPT(0, 0.25, 100, 6, 0))")[0];
    // Six steps of 0.25 s make 66150 frames, which round up to 259 blocks of 256.
    ASSERT_EQ(out.size() / 256, std::ceil(1.5 * kRate / 256));
    // Levels are in dB above -60: -54 gives 100 × 10^(6 / 20), about 200, and -40 gives 100 × 10 =
    // 1000. The last pair repeats because the fifth step has no point of its own.
    const std::pair<double, double> steps[] = {
        {441, 100}, {882, 100 * std::pow(10, 0.3)}, {1323, 100}, {1764, 1000}, {1764, 1000}};
    for (int k = 0; k < 5; ++k) {
        // A margin of 0.01 s at each end keeps the neighbouring steps out of the window.
        const Samples step = between(out, k * 0.25 + 0.01, k * 0.25 + 0.24);
        EXPECT_NEAR(strongestFrequency(step), steps[k].first, 1) << k;
        EXPECT_NEAR(amplitudeAt(step, steps[k].first), steps[k].second, steps[k].second * 0.01)
            << k;
    }
}

TEST(SCULPT, ScalesEachStepByThePhraseEnvelopeWhereItStarts)
{
    Host host({.channels = 1});
    // The second step starts halfway along the falling curve. An interpolated read would give
    // about 0.5 there, and an amplitude of 50.
    const Signal out = host.play(R"(
        makegen(-1, 2, 2, 1, 0)
        makegen(2, 10, 1000, 1)
        makegen(-3, 2, 2, 441, 441)
        makegen(-4, 2, 2, -60, -60)
        SCULPT(0, 0.5, 100, 2, 0))")[0];
    // Table 1 is read without interpolation: 1 until its last frame, where it is 0.
    EXPECT_NEAR(amplitudeAt(between(out, 0.6, 0.9), 441), 100, 1);
}

/// The offset blocker's gain at a frequency, when it is tuned to `pitch`.
double blockerGain(double hz, double pitch)
{
    // This is a one-pole high-pass with its corner at half the pitch. At the pitch itself the gain
    // is about 0.894, and at twice the pitch about 0.970.
    const double a = pitch * 0.5 / kRate * M_PI, g = 1 / (a + 1), a1 = (1 - a) * g;
    const double w = 2 * M_PI * hz / kRate;
    return g * 2 * std::sin(w / 2) / std::sqrt(1 - 2 * a1 * std::cos(w) + a1 * a1);
}

// The straight table maps -1 to 1 onto itself and so leaves the wave's shape alone; vee maps x to
// 2|x| - 1.
const std::string kShaping = R"(
    wave = maketable("wave", 1000, "sine")
    straight = maketable("line", "nonorm", 1001, 0, -1, 1, 1)
    vee = maketable("literal", "nonorm", 3, 1, -1, 1)
)";

TEST(WAVESHAPE, MovesTheIndexBetweenItsLimitsAndNormalisesByIt)
{
    struct Case {
        double low, high, guide, normalise, gain;
    };
    // The index is low + guide × (high - low), with the limits sorted first: 0.2 + 0.5 × 0.4 =
    // 0.4, and guide 1 between 0.8 and 0.2 gives 0.8. Normalising divides by the index, so 0.5
    // becomes 1.
    const Case cases[] = {
        {0, 1, 0.5, 0, 0.5},   {0, 1, 0.5, 1, 1},      {0, 1, 0, 1, 0}, {0.2, 0.6, 0.5, 0, 0.4},
        {0.8, 0.2, 1, 0, 0.8}, {1e-36, 1e-36, 0, 1, 0}};  // too small an index to divide by
    Host host({.channels = 1});
    for (const auto& [low, high, guide, normalise, gain] : cases) {
        // Written with 45 decimals, 1e-36 keeps ten significant digits instead of becoming 0.
        const Signal out =
            host.play(kShaping + formatted("WAVESHAPE(0, 1, 441, %.45f, %.45f, 1000, 0, "
                                           "wave, straight, %g, %g)",
                                           low, high, guide, normalise))[0];
        EXPECT_NEAR(amplitudeAt(between(out, 0.1, 1), 441), 1000 * gain * blockerGain(441, 441), 1)
            << low << " " << high << " " << guide << " " << normalise;
    }
}

TEST(WAVESHAPE, BendsTheWaveThroughItsTransferFunction)
{
    Host host({.channels = 1});
    // 2|sin| - 1 has no fundamental, and its second harmonic has the amplitude 8 / (3 pi).
    const Signal out = host.play(kShaping + "WAVESHAPE(0, 1, 441, 1, 1, 1000, 0, wave, vee, 1)")[0];
    // The transfer gives the wave a mean of 4 / pi - 1, about 0.27. Skipping 0.1 s lets the
    // blocker settle after that offset sets in.
    const Samples steady = between(out, 0.1, 1);
    EXPECT_LT(amplitudeAt(steady, 441), 2);
    EXPECT_NEAR(amplitudeAt(steady, 882), 1000 * 8 / (3 * M_PI) * blockerGain(882, 441), 3);
    EXPECT_LT(std::abs(rms(steady) - rms(between(out, 0.5, 1))), 1);  // no offset left to decay
}

TEST(WAVESHAPE, RefusesANoteWithoutItsTables)
{
    Host host;
    // Left without its closing bracket, so that each case can add fields to it.
    const std::string note = "WAVESHAPE(0, 1, 441, 0, 1, 1000, 0";
    EXPECT_THAT(host.refusal(note + ")"),
                HasSubstr("[WAVESHAPE]:  Either use the wavetable pfield (p7) or make an old-style "
                          "gen function in slot 2."));
    EXPECT_THAT(host.refusal(kShaping + note + ", wave)"),
                HasSubstr("Either use the transfer function pfield (p8) or make an old-style gen "
                          "function in slot 3."));
    EXPECT_THAT(host.refusal(kShaping + note + ", wave, straight)"),
                HasSubstr("Either use the index pfield (p9) or make an old-style gen function in "
                          "slot 4."));
}

TEST(Shaping, AllocateNothingInATick)
{
    // SCULPT finds its tables by number and WAVESHAPE by name, so one text serves both.
    const std::string tables = kShaping + R"(
        makegen(2, 10, 1000, 1)
        makegen(-3, 2, 4, 441, -882, 1323, 1764)
        makegen(-4, 2, 4, -60, -54, -60, -40)
    )";
    for (const std::string note :
         {"SCULPT(i / 100, 0.1, 100, 6, 0.5)",
          "WAVESHAPE(i / 100, 0.3, 8.09, 0, 1, 1000, 0.5, wave, vee, 0.5)"})
        EXPECT_EQ(Host::tickAllocations(tables + "for (i = 0; i < 30; i += 1) " + note), 0) << note;
}

}  // namespace
}  // namespace vornic::test
