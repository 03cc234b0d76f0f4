/*
 * Each test plays a short score through a Host and measures the samples that come back, mostly as
 * the amplitude at a chosen frequency, against values from trigonometric identities or Bessel
 * functions. Tests of refusals match the complaint text instead. Scores that name the table wave
 * must start with kWave, which makes it. Tables and options set on a Host stay in force for its
 * later notes, so in several tests the order of the calls matters.
 */
#include "base/messages.h"
#include "support/Host.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vornic::test {
namespace {

using testing::HasSubstr;

// The trailing space lets a note follow directly in the same score.
const std::string kWave = R"(wave = maketable("wave", 1024, "sine") )";

TEST(AM, MultipliesItsInputChannelByTheModulator)
{
    Host host({.channels = 1});
    // The 300 Hz tone in channel 0 is a decoy: had AM read it, the sidebands would lie at 100 and
    // 500 Hz.
    host.setInput({sine(300, 44100, 100), sine(1000, 44100, 10000)});
    // The gain of 2 makes each sideband 10000 × 2 / 2 = 10000, at 1000 - 200 and 1000 + 200 Hz.
    const Signal out = host.play("AM(0, 0, 1, 2, 200, 1)")[0];
    // sin(a) sin(b) = (cos(a - b) - cos(a + b)) / 2
    EXPECT_NEAR(amplitudeAt(out, 800), 10000, 10);
    EXPECT_NEAR(amplitudeAt(out, 1200), 10000, 10);
    // A pure product leaves nothing of the carrier itself.
    EXPECT_LT(amplitudeAt(out, 1000), 10);
    EXPECT_THAT(host.messages(),
                HasSubstr("No modulator wavetable specified, so using sine wave."));
}

TEST(AM, TakesTheModulatorFrequencyFromTableThreeWhenP4IsZero)
{
    Host host({.channels = 1});
    host.setInput({sine(1000, 44100, 10000)});
    // This must run before the makegen below, while the Host still has no table 3.
    EXPECT_THAT(host.refusal("AM(0, 0, 1, 1, 0, 0)"),
                HasSubstr("[AM]:  If p4 is zero, old-style gen table 3 must contain modulator "
                          "frequency curve."));
    // The curve is flat at 300 Hz, so the sidebands lie at 700 and 1300 Hz with 10000 × 1 / 2 =
    // 5000 each.
    const Signal out = host.play("makegen(-3, 24, 1000, 0, 300, 1, 300)\n"
                                 "AM(0, 0, 1, 1, 0, 0)")[0];
    EXPECT_NEAR(amplitudeAt(out, 700), 5000, 5);
    EXPECT_NEAR(amplitudeAt(out, 1300), 5000, 5);
}

TEST(AM, RefusesAnInputChannelOutsideTheInput)
{
    Host host;
    host.setInput({Signal(100, 1)});
    // Channels count from 0, so 1 is the first one past the end of this one-channel input.
    for (const int channel : {-1, 1})
        EXPECT_THAT(host.refusal("AM(0, 0, 1, 1, 200, " + std::to_string(channel) + ")"),
                    HasSubstr(formatted("You asked for channel %d of a 1-channel file.", channel)));
}

TEST(AMINST, MixesTheBareCarrierAndTheProductByTheDepth)
{
    Host host({.channels = 1});
    for (const double depth : {0.0, 0.5, 1.0}) {
        // The last field is the depth. At 0.5 the carrier keeps 1000 × 0.5 = 500, and each
        // sideband gets 1000 × 0.5 / 2 = 250.
        const Signal out = host.play(formatted("AMINST(0, 1, 1000, 1000, 200, 0, %g)", depth))[0];
        EXPECT_NEAR(amplitudeAt(out, 1000), 1000 * (1 - depth), 1) << depth;
        EXPECT_NEAR(amplitudeAt(out, 800), 1000 * depth / 2, 1) << depth;
        EXPECT_NEAR(amplitudeAt(out, 1200), 1000 * depth / 2, 1) << depth;
    }
}

TEST(AMINST, WithoutP6TakesTheDepthFromTableTwoElseModulatesFully)
{
    Host host({.channels = 1});
    // Played before table 2 exists, so the depth falls back to 1 and the carrier vanishes.
    const Signal full = host.play("AMINST(0, 1, 1000, 1000, 200, 0)")[0];
    EXPECT_LT(amplitudeAt(full, 1000), 1);
    EXPECT_NEAR(amplitudeAt(full, 1200), 500, 1);
    EXPECT_THAT(host.messages(), HasSubstr("AMINST:  no modulator amp (p6) present, defaulting to "
                                           "1.0"));
    const Signal quarter = host.play("makegen(-2, 24, 1000, 0, 0.25, 1, 0.25)\n"
                                     "AMINST(0, 1, 1000, 1000, 200, 0)")[0];
    // A depth of 0.25 leaves the carrier 1000 × (1 - 0.25) = 750.
    EXPECT_NEAR(amplitudeAt(quarter, 1000), 750, 1);
}

/// The sidebands of a sine carrier at 1000 Hz modulated at 100 Hz by a sine, with index I, have
/// the amplitudes of the Bessel functions J_n(I).
double sideband(Samples out, int n)
{
    // Order 0 is the carrier itself; only the upper sideband of each order is measured.
    return amplitudeAt(out, 1000 + 100 * n);
}

TEST(FMINST, GivesTheSidebandsOfItsIndex)
{
    Host host({.channels = 1});
    for (const double index : {0.5, 1.0, 2.4}) {
        // Both index limits are equal, so the guide has no influence and the index stays constant.
        // At 2.4 the carrier nearly disappears, J_0 being about 0.0025, while J_1 is about 0.52.
        const Signal out =
            host.play(kWave + formatted("FMINST(0, 1, 1000, 1000, 100, %g, %g, 0, wave, 0)", index,
                                        index))[0];
        for (int n = 0; n <= 3; ++n)
            EXPECT_NEAR(sideband(out, n), 1000 * std::abs(std::cyl_bessel_j(n, index)), 3)
                << index << " " << n;
    }
}

TEST(FMINST, TakesPitchClassBelow15)
{
    Host host({.channels = 1});
    // 8.09 is octave 8, semitone 9, which is 440 Hz. Both indices are 0, so the modulator leaves a
    // plain tone to measure.
    const Signal out = host.play(kWave + "FMINST(0, 1, 1000, 8.09, 7.09, 0, 0, 0, wave, 0)")[0];
    EXPECT_NEAR(strongestFrequency(out), 440, 0.01);
}

TEST(FMINST, SortsTheIndicesOnlyWithoutFastUpdate)
{
    // Guide 0 from table 3 gives the lower index, 1, unless fast update keeps them as given.
    const std::string note = kWave + "makegen(-3, 24, 1000, 0, 0, 1, 0)\n"
                                     "FMINST(0, 1, 1000, 1000, 100, 5, 1, 0, wave)";
    Host host({.channels = 1});
    // The limits 5 and 1 are sorted to 1 and 5, and guide 0 picks 1: J_0(1) is about 0.765, so the
    // carrier has 765.
    EXPECT_NEAR(sideband(host.play(note)[0], 0), 1000 * std::cyl_bessel_j(0, 1.0), 3);
    // The option stays set on this Host, so the note that needs sorting has to play first.
    host.parse(R"(set_option("fast_update = true"))");
    // Now guide 0 picks the 5 given first. J_0(5) is about -0.178, and a measured amplitude has no
    // sign, hence the absolute value.
    EXPECT_NEAR(sideband(host.play(note)[0], 0), 1000 * std::abs(std::cyl_bessel_j(0, 5.0)), 3);
}

TEST(FMINST, FollowsItsGuideBetweenTheIndices)
{
    Host host({.channels = 1});
    // Without interpolation the guide stands at 0 for the first second and at 1 for the next, so
    // the index jumps from 0 to 2.
    const Signal out = host.play(kWave + R"(FMINST(0, 2, 1000, 1000, 100, 0, 2, 0, wave,
                          maketable("literal", "nonorm", "nointerp", 3, 0, 1, 1)))")[0];
    // Both windows stay 0.1 s clear of the jump, whose transient would blur the measurement.
    EXPECT_NEAR(sideband(between(out, 0.2, 0.9), 1), 0, 3);
    EXPECT_NEAR(sideband(between(out, 1.1, 1.9), 1), 1000 * std::cyl_bessel_j(1, 2.0), 3);
}

TEST(FMINST, FollowsAMovingCarrierPitch)
{
    // Index 0 leaves the carrier alone, which steps from 500 to 1000 Hz halfway.
    const std::string note = kWave + R"(FMINST(0, 2, 1000,
        maketable("literal", "nonorm", "nointerp", 3, 500, 1000, 1000), 100, 0, 0, 0, wave, 0))";
    Host host({.channels = 1});
    const Signal out = host.play(note)[0];
    EXPECT_NEAR(strongestFrequency(between(out, 0.1, 0.9)), 500, 1);
    EXPECT_NEAR(strongestFrequency(between(out, 1.1, 1.9)), 1000, 1);
}

TEST(FMINST, FollowsAMovingModulatorPitchAndPan)
{
    // Index 1 about a carrier at 1000 Hz; the modulator steps from 100 to 200 Hz halfway, as the
    // note moves from the left channel to the right.
    const char* const step = R"(maketable("literal", "nonorm", "nointerp", 3, %g, %g, %g))";
    // The same step table serves twice: as the modulator frequency, 100 then 200 Hz, and as the
    // pan, 1 (left) then 0 (right).
    const std::string note = kWave + "FMINST(0, 2, 1000, 1000, " +
                             formatted(step, 100.0, 200.0, 200.0) + ", 1, 1, " +
                             formatted(step, 1.0, 0.0, 0.0) + ", wave, 0)";
    const Sound out = Host().play(note);
    const double first = 1000 * std::cyl_bessel_j(1, 1.0);
    EXPECT_NEAR(sideband(between(out[0], 0.1, 0.9), 1), first, 3);
    // Silence is checked as well as sound, on the right before the step and on the left after it,
    // so a pan that merely spread the note would fail.
    EXPECT_NEAR(amplitudeAt(between(out[1], 0.1, 0.9), 1100), 0, 3);
    EXPECT_NEAR(amplitudeAt(between(out[1], 1.1, 1.9), 1200), first, 3);
    // The old modulator's sideband must be gone from the channel that now sounds.
    EXPECT_NEAR(amplitudeAt(between(out[1], 1.1, 1.9), 1100), 0, 3);
    EXPECT_NEAR(amplitudeAt(between(out[0], 1.1, 1.9), 1200), 0, 3);
}

TEST(FMINST, PlaysTheSameWhetherItsModulatorAndPanAreNumbersOrFlatCurves)
{
    // A number lets a run be modulated and mixed at once, or in buffers longer than a span be
    // filled ahead a span at a time; a curve that stays put is read at each control point, and
    // must give the very same samples.
    const char* const flat = R"(maketable("literal", "nonorm", "nointerp", 2, %g, %g))";
    // Amplitude and guide are moving curves in every variant, so only the modulator and pan differ
    // in kind.
    const auto note = [&](const std::string& modulator, const std::string& pan) {
        return kWave + "FMINST(0, 0.5, 1000 * maketable(\"line\", 100, 0, 0, 1, 1, 9, 0), 440, " +
               modulator + ", 1, 4, " + pan + ", wave, maketable(\"line\", 100, 0, 0, 1, 1))";
    };
    // Sizes of 256 and 700 frames cover a short buffer and one that is not a multiple of 256.
    for (const int frames : {256, 700}) {
        Host host({.frames = frames});
        const Sound numbers = host.play(note("170", "0.3"));
        // Requires a real sideband at 610 Hz, since equal but silent or unmodulated notes would
        // prove nothing.
        ASSERT_GT(amplitudeAt(numbers[0], 440 + 170), 10);
        for (const auto& [modulator, pan] :
             {std::pair{formatted(flat, 170.0, 170.0), std::string("0.3")},
              std::pair{std::string("170"), formatted(flat, 0.3, 0.3)},
              std::pair{formatted(flat, 170.0, 170.0), formatted(flat, 0.3, 0.3)}})
            EXPECT_EQ(host.play(note(modulator, pan)), numbers)
                << frames << " " << modulator << " " << pan;
    }
}

TEST(FMINST, RefusesANoteWithoutWavetableOrGuide)
{
    Host host;
    // The wavetable is asked for first; once it is given, the next note is refused for its guide
    // instead.
    EXPECT_THAT(
        host.refusal("FMINST(0, 1, 1000, 1000, 100, 1, 1, 0)"),
        HasSubstr("[FMINST]:  Either use the wavetable pfield (p8) or make an old-style gen "
                  "function in slot 2."));
    EXPECT_THAT(host.refusal(kWave + "FMINST(0, 1, 1000, 1000, 100, 1, 1, 0, wave)"),
                HasSubstr("[FMINST]:  Either use the index guide pfield (p9) or make an old-style "
                          "gen function in slot 3."));
}

TEST(Modulation, AllocateNothingInATick)
{
    // Only AM reads this input; its last field asks for channel 0, the one channel there is.
    const Sound input = {noise(44100)};
    // Thirty notes start 0.01 s apart and last 0.3 s each, so just before 0.3 s all of them sound
    // at once.
    for (const std::string note :
         {"AM(i / 100, 0, 0.3, 1, 200, 0)", "AMINST(i / 100, 0.3, 1000, 1000, 200, 0.5, 0.5)",
          "FMINST(i / 100, 0.3, 1000, 440, 220, 1, 2, 0.5, wave, 0.5)"})
        EXPECT_EQ(Host::tickAllocations(kWave + "for (i = 0; i < 30; i += 1) " + note, input), 0)
            << note;
}

}  // namespace
}  // namespace vornic::test
