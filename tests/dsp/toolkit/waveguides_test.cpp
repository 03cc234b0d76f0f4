/*
 * Sounds the bowed, blown and plucked waveguide models under a constant excitation and checks
 * pitch, harmonics, decay and messages. steadyTone lets a model settle for a second before it
 * records, and the frequency helpers measure that recording. Models are built after the sample
 * rate is set, and the test that changes the rate restores it.
 */
#include "dsp/toolkit/Bowed.h"
#include "dsp/toolkit/Sitar.h"
#include "dsp/toolkit/support.h"
#include "dsp/toolkit/winds.h"

namespace vornic::toolkit {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;

/// Half a second of a model's tone under a constant excitation, once it has settled.
Signal steadyTone(auto& model, float excitation = 1)
{
    collect(kOneSecond, [&] { return model.tick(excitation); });
    return collect(kOneSecond / 2, [&] { return model.tick(excitation); });
}

/// Checks that a model is silent without excitation, and with it sounds a frequency.
void expectInTune(auto model, double hz, double tolerance)
{
    SCOPED_TRACE(typeid(model).name());
    model.noteOn(hz, 0.8);
    EXPECT_EQ(peak(steadyTone(model, 0)), 0);
    const Signal tone = steadyTone(model);
    const double pitch = strongestFrequency(tone, 0.6 * hz, 1.6 * hz);
    EXPECT_NEAR(pitch, hz, tolerance * hz);
    // Some frequency is the strongest even in a noisy band, so the peak must also carry a fair
    // part of the whole level.
    EXPECT_GT(amplitudeAt(tone, pitch), 0.1 * rms(tone));
}

TEST(ToolkitWaveguides, PlayTheirPitchAtAnyRate)
{
    BlowHole closed(50);
    closed.setTonehole(0);
    Bowed firm(50);  // a light bow slips twice in each period, and sounds the octave
    firm.setBowPressure(0.9);
    for (double hz : {220, 440}) {
        expectInTune(Clarinet(50), hz, 0.002);
        expectInTune(closed, hz, 0.003);
        expectInTune(Saxofony(50), hz, 0.01);
        expectInTune(firm, hz, 0.012);
    }
    expectInTune(BlowBotl(), 440, 0.02);

    Toolkit::setSampleRate(96000);
    Clarinet clarinet(50);
    clarinet.noteOn(300, 0.8);
    EXPECT_NEAR(strongestFrequency(steadyTone(clarinet), 100, 2000, 96000), 300, 0.5);
    Toolkit::setSampleRate(kRate);
}

TEST(ToolkitWaveguides, AClarinetLacksEvenHarmonicsAndStopsAtItsLongestBore)
{
    Clarinet clarinet(50);
    clarinet.noteOn(220, 0.8);
    const Signal tone = steadyTone(clarinet);
    const double pitch = strongestFrequency(tone, 100, 300);
    // The comparison uses the measured pitch, so a small error in tuning does not shift the
    // harmonics away from where they are read.
    EXPECT_GT(amplitudeAt(tone, 3 * pitch), 10 * amplitudeAt(tone, 2 * pitch));

    Clarinet small(441);
    small.noteOn(20, 0.8);
    // Half a period reaches at most 102.5 samples in this bore, so a request for 20 Hz sounds at
    // 44100 / 205, about 215 Hz.
    EXPECT_NEAR(strongestFrequency(steadyTone(small), 100, 400), kRate / (2 * 102.5), 0.5);
}

TEST(ToolkitWaveguides, ClosingTheToneholeLowersThePitch)
{
    const auto pitchWith = [](double tonehole) {
        BlowHole model(50);
        model.setTonehole(tonehole);
        model.noteOn(440, 0.8);
        return strongestFrequency(steadyTone(model), 300, 600);
    };
    EXPECT_LT(pitchWith(0), 0.98 * pitchWith(1));
    // A tonehole setting below 0 counts as closed.
    EXPECT_NEAR(pitchWith(-5), pitchWith(0), 0.5);
}

TEST(ToolkitWaveguides, TheLipsOfTheBrassChooseAPartialOfItsTube)
{
    for (int partial : {3, 4, 5}) {
        Brass brass(50);
        brass.noteOn(220, 0.3);
        brass.setLip(110 * partial - 10);  // lips sound a little above their own resonance
        // The tube's partials lie 110 Hz apart, so a tolerance of 15 Hz cannot take a neighbour
        // for the partial wanted.
        EXPECT_NEAR(strongestFrequency(steadyTone(brass)), 110 * partial, 15);
    }
}

TEST(ToolkitWaveguides, ASitarGlidesToItsPitchAndDecaysByItsLoopGain)
{
    Sitar sitar(50);
    sitar.noteOn(441, 1);
    collect(100, [&] { return sitar.tick(1); });
    // These 6000 samples pass before the recording, so that the glide to the pitch does not blur
    // the measurement.
    collect(6000, [&] { return sitar.tick(0); });
    const Signal tone = collect(kOneSecond, [&] { return sitar.tick(0); });

    // The loop is the line's 100 samples and one more. Its filter passes 0.99 / 1.01 of the lows.
    const double pitch = kRate / 101, perTrip = (0.995 + 441 * 0.0000005) * 0.99 / 1.01;
    EXPECT_NEAR(strongestFrequency(between(tone, 0, 0.2), 350, 550), pitch, 1);
    // The windows lie 0.1 s apart, about 43.7 trips at 436.6 Hz. A trip keeps about 0.9755, so
    // about 0.34 of the amplitude is left.
    EXPECT_NEAR(amplitudeAt(between(tone, 0.1, 0.2), pitch) /
                    amplitudeAt(between(tone, 0, 0.1), pitch),
                std::pow(perTrip, 0.1 * pitch), 0.01);

    EXPECT_THAT(advisoriesOf([&] { sitar.noteOff(1.2); }),
                ElementsAre("Sitar:  Plucked, noteOff amplitude greater than 1.0!\n"));
    // The excessive noteOff still damps the string, whose remains are measured after a further
    // second.
    EXPECT_LT(peak(steadyTone(sitar, 0)), 1e-30);
}

TEST(ToolkitWaveguides, ABadSettingIsReportedOnce)
{
    Clarinet clarinet(50);
    EXPECT_THAT(advisoriesOf([&] {
                    // Zero and NaN are two bad frequencies but yield one message between them, and
                    // the clarinet then plays 220 Hz.
                    clarinet.noteOn(0, 0.8);
                    clarinet.setFrequency(NAN);
                    clarinet.controlChange(2, 200);
                }),
                ElementsAre("Clarinet:  setFrequency parameter is less than or equal to zero!\n",
                            "Clarinet:  Control value greater than 128.0!\n"));
    EXPECT_NEAR(strongestFrequency(steadyTone(clarinet)), 220, 0.5);

    EXPECT_THAT(advisoriesOf([] {
                    Bowed bowed(50);
                    for (int i = 0; i < 100; ++i)
                        bowed.setFrequency(5);
                    Sitar sitar(50);
                    sitar.noteOn(20, 1);
                    // The Sitar runs for 66150 ticks here, and its DelayA may still report no more
                    // than once.
                    steadyTone(sitar);
                }),
                ElementsAre(HasSubstr("DelayL:  setDelay"), HasSubstr("DelayA:  setDelay")));
}

}  // namespace
}  // namespace vornic::toolkit
