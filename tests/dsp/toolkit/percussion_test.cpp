/*
 * Plays the struck, bowed and shaken models and checks their pitches, decay and response to bad
 * settings. The helpers ring, struck and freeRun collect sound from a model passed by reference,
 * so a second call goes on where the first stopped, and several tests rely on that to compare an
 * early stretch with a later one. Expected values come from mode ratios, from a decay factor per
 * sample, or from a second model with settings already in range.
 */
#include "dsp/toolkit/BandedWG.h"
#include "dsp/toolkit/Mesh2D.h"
#include "dsp/toolkit/Modal.h"
#include "dsp/toolkit/Shakers.h"
#include "dsp/toolkit/support.h"

namespace vornic::toolkit {
namespace {

using namespace test;
using testing::ElementsAre;

Signal ring(BandedWG& model, float velocity = 0, int frames = kOneSecond)
{
    return collect(frames, [&] { return model.tick(velocity); });
}

Signal struck(Modal& model, int frames = kOneSecond)
{
    // The impulse goes in as the second argument while the first stays at 1, so the response is
    // that of the model's modes to one strike.
    return process(impulse(frames), [&](double x) { return model.tick(1, x); });
}

Signal freeRun(Instrmnt& model, int frames = kOneSecond)
{
    return collect(frames, [&] { return model.tick(); });
}

TEST(ToolkitBanded, EachPresetRingsAtItsModes)
{
    const std::vector<double> ratios[] = {
        {1, 2.756, 5.404}, {1, 4.0198, 10.718}, {1, 2.32, 4.25, 6.63}, {1, 2.986, 5.704, 9.007}};
    for (int preset : {0, 1, 2, 3, 7, -1}) {
        BandedWG model;
        model.setPreset(preset);
        model.noteOn(200, 1);
        const Signal sound = ring(model, 0, kOneSecond / 4);
        // Presets 7 and -1 are expected to sound like preset 0. The search spans 10 percent either
        // side of a mode, and the peak must lie within 1 percent.
        for (double ratio : ratios[preset >= 0 && preset <= 3 ? preset : 0])
            EXPECT_NEAR(strongestFrequency(sound, 180 * ratio, 220 * ratio), 200 * ratio, 2 * ratio)
                << "preset " << preset;
    }
}

TEST(ToolkitBanded, ABowSustainsWhatAPluckLetsDie)
{
    for (double pressure : {0.0, 0.2}) {
        BandedWG model;
        model.setPreset(1);
        model.setBowPressure(pressure);
        model.noteOn(2000, 1);
        const Signal first = ring(model, 1);
        // The 2000 Hz asked for is above what the model plays, and it sounds 1568 Hz.
        EXPECT_NEAR(strongestFrequency(first, 1000, 3000), 1568, 10);
        ring(model, 1, 8 * kOneSecond);
        // One comparison covers both cases: after eight more seconds the bowed tone must still
        // exceed half its first level, and the tone without pressure must not.
        EXPECT_EQ(rms(ring(model, 1)) > 0.5 * rms(first), pressure > 0);
    }
}

TEST(ToolkitBanded, DroppedModesStayAwayUntilThePresetIsSetAgain)
{
    BandedWG model;
    model.setPreset(1);
    // With preset 1 the third mode of a 900 Hz note lies at 900 * 10.718 = 9646 Hz, inside the
    // band searched.
    const auto thirdMode = [&] {
        model.noteOn(900, 1);  // too high for the fourth mode alone
        const Signal sound = ring(model);
        return amplitudeAt(sound, strongestFrequency(sound, 9500, 9800));
    };
    // The same model is used throughout, because the point is its memory: noteOn(900) alone does
    // not bring back the mode dropped here, and setPreset does.
    model.setFrequency(1500);  // too high for the third
    const double dropped = thirdMode();
    model.setPreset(1);
    EXPECT_GT(thirdMode(), 1000 * dropped);
}

TEST(ToolkitModal, ABarRingsAtItsModesAndDecaysByTheirRadii)
{
    struct Case {
        int preset;
        std::array<double, 4> modes;
        double radius;
    };
    for (const auto& [preset, modes, radius] : {
             Case{0, {300, 1197, 3195, 2443}, 0.9996},
             Case{10, {300, 603, 1170, 4311}, 0.99995},
             Case{2, {300, 1224, 2000.7, 3725}, 0.999},
             Case{4, {300, 833.1, 2213.4, 4613.1}, 0.99996},
             Case{-2, {300, 1200, 1320, 3960}, 0.9996},
         }) {
        SCOPED_TRACE(preset);
        ModalBar bar;
        bar.setPreset(preset);
        bar.setStrikePosition(0.13);
        bar.noteOn(300, 1);
        const Signal sound = struck(bar);
        for (double hz : modes)
            EXPECT_NEAR(strongestFrequency(between(sound, 0, 0.1), hz - 40, hz + 40), hz, 1);
        // Amplitude shrinks by the radius once per sample, and the two windows lie 0.05 s or 2205
        // samples apart. A radius of 0.9996 therefore leaves about 0.41 of the earlier amplitude.
        EXPECT_NEAR(amplitudeAt(between(sound, 0.1, 0.15), 300) /
                        amplitudeAt(between(sound, 0.05, 0.1), 300),
                    std::pow(radius, 0.05 * kRate), 0.005);
    }
}

TEST(ToolkitModal, AModeBeyondNyquistDropsByOctavesAndNoteOffDamps)
{
    Modal model(1);
    // No frequency is set, so the base is 440 Hz and the mode would lie at 52800 Hz. Halving gives
    // 26400, still above Nyquist, and then 13200.
    model.setRatioAndRadius(0, 120, 0.9999);
    model.strike(1);
    EXPECT_NEAR(strongestFrequency(struck(model)), 120 * 440 / 4, 0.1);

    Modal damped(1);
    damped.setRatioAndRadius(0, 10, 1);
    damped.noteOn(440, 1);
    damped.noteOff(0.01);
    // A radius of 1 would ring on without loss, so the decay comes from noteOff alone. At 0.9997
    // per sample, a fall to a thousandth takes about 23000 samples, or 0.52 s.
    EXPECT_NEAR(decayTime(struck(damped)), -3 / std::log10(0.9997) / kRate, 0.005);

    EXPECT_THROW(Modal(0), ToolkitError);
}

TEST(ToolkitModal, ABadStrikePositionIsReportedButUsed)
{
    const auto soundAt = [](double position) {
        ModalBar bar;
        bar.setStrikePosition(position);
        bar.noteOn(300, 1);
        return amplitudeAt(struck(bar, 4000), 300);
    };
    // Positions 1.5 and 0.5 give the same strength, as a sine of pi times the position would. A
    // value held to 1 would give nearly nothing there.
    EXPECT_THAT(advisoriesOf([&] { EXPECT_NEAR(soundAt(1.5) / soundAt(0.5), 1, 0.001); }),
                ElementsAre("ModalBar:  setStrikePosition parameter is greater than 1.0!\n"));
}

TEST(ToolkitMesh, AStrikeSpreadsOneJunctionPerSampleAndDiesAtTheEdges)
{
    Mesh2D mesh(3, 3);
    EXPECT_EQ(peak(freeRun(mesh, 11)), 0);
    mesh.noteOn(0, 1);
    // The energy fits two waves of amplitude 1, 1² + 1² = 2.
    EXPECT_EQ(mesh.energy(), 2);

    // Two halves meet at the far junction, which sends a half to each of the corner's edges.
    EXPECT_THAT(freeRun(mesh, 4), ElementsAre(0, 0, 0, 1));

    const auto decayTimeWith = [](double decay) {
        Mesh2D plate(12, 9);
        plate.setDecay(decay);
        plate.setInputPosition(0.3, 0.4);
        plate.noteOn(0, 1);
        return decayTime(freeRun(plate));
    };
    EXPECT_GT(decayTimeWith(0.99), 2 * decayTimeWith(0.9));
}

TEST(ToolkitMesh, SizesAndPositionsAreClamped)
{
    // The reference is built with the values that the bad ones should become: 2 by 12 junctions,
    // and a position of 1 and 0, with NaN taken as 0. Equal sound over 500 frames then proves the
    // clamping, and building it outside the capture keeps its construction out of the expected
    // messages.
    Mesh2D reference(2, 12);
    reference.setInputPosition(1, 0);
    reference.noteOn(0, 1);
    EXPECT_THAT(advisoriesOf([&] {
                    Mesh2D mesh(1, 20);
                    mesh.setInputPosition(1.2, NAN);
                    mesh.noteOn(0, 1);
                    EXPECT_EQ(freeRun(mesh, 500), freeRun(reference, 500));
                }),
                ElementsAre("Mesh2D:  setNX(1): Minimum length is 2!\n",
                            "Mesh2D:  setNY(20): Maximum length is 12!\n",
                            "Mesh2D:  setInputPosition xFactor value is greater than 1.0!\n",
                            "Mesh2D:  setInputPosition yFactor value is less than 0.0!\n"));
}

/// The centre of the energy between two frequencies, over many shakes.
double resonanceOf(Shakers& shaker, double low, double high)
{
    double weighted = 0, total = 0;
    for (int shake = 0; shake < 40; ++shake) {
        // The energy alternates between 0.02 and 0.12. A ratchet such as type 3 sounds by the
        // change in energy, so repeating one value would leave it silent.
        shaker.setEnergy(0.02 + 0.1 * (shake % 2));
        const Signal sound = freeRun(shaker, 3000);
        for (double hz = low; hz <= high; hz += (high - low) / 60) {
            const double power = std::pow(gainAt(sound, hz), 2);
            // Weighting the frequency by power gives a centre that does not hang on a single peak
            // of the noisy sound.
            weighted += hz * power;
            total += power;
        }
    }
    return weighted / total;
}

TEST(ToolkitShakers, TypesResonateWhereTheyShould)
{
    const std::pair<int, double> cases[] = {
        {0, 3200},  {3, 2500},  {6, 8100},  {7, 5300},  {10, 8000}, {12, 1424}, {13, 4518},
        {14, 3835}, {15, 5583}, {17, 1708}, {18, 5583}, {19, 7250}, {30, 3200}, {-1, 3200}};
    for (const auto& [type, hz] : cases) {
        Shakers shaker;
        shaker.setShakerType(type);
        EXPECT_NEAR(resonanceOf(shaker, 0.9 * hz, 1.07 * hz), hz, 0.02 * hz) << "type " << type;
    }

    Shakers mug;
    mug.setShakerType(13);
    mug.setResonance(0.75);
    // The exponent fits a control scaled to 128 with its middle at 64: 0.75 * 128 - 64 = 32 steps
    // of 1.5 percent, which puts 2123 Hz at about 3419 Hz.
    const double raised = 2123 * std::pow(1.015, 32);
    EXPECT_NEAR(resonanceOf(mug, 0.8 * raised, 1.1 * raised), raised, 0.01 * raised);
}

TEST(ToolkitShakers, AShakeLastsUntilItsEnergyFallsToTheFloor)
{
    struct Case {
        int type, shakes;
        double control, energy, decay;
    };
    // One shake brings 200 units of energy. Thirty would bring 6000, but the expected 2000 shows
    // where the sum is held.
    for (const auto& [type, shakes, control, energy, decay] : {
             Case{0, 1, 0.5, 200, 0.999},
             Case{0, 30, 0.5, 2000, 0.999},
             Case{0, 1, 1, 200, 0.9999},
             Case{1, 1, 0, 200, 0.997 - 0.97 * 0.003},
             Case{21, 1, 0.5, 200, 0.99586},
             Case{22, 1, 0.5, 200, 0.9999},
         }) {
        Shakers shaker;
        shaker.setShakerType(type);
        EXPECT_EQ(peak(freeRun(shaker, 100)), 0);
        shaker.setDecay(control);
        for (int i = 0; i < shakes; ++i)
            shaker.setEnergy(1);
        // Energy falls by the decay factor per sample and sound stops at 0.3. From 200 at 0.999
        // that takes ln(0.0015) / ln(0.999), about 6499 samples; the slowest case needs about
        // 65000, within the two seconds collected.
        EXPECT_NEAR(indicesAbove(freeRun(shaker, 2 * kOneSecond)).back(),
                    std::log(0.3 / energy) / std::log(decay), 1);
    }
}

TEST(ToolkitShakers, ARatchetPlaysAsManyTeethAsTheStickMoved)
{
    Shakers guiro;
    guiro.setShakerType(3);
    guiro.setEnergy(0);
    EXPECT_EQ(peak(freeRun(guiro, 100)), 0);
    guiro.setEnergy(0.5);

    // r falls from 1 by 64 * 0.0002 + 0.002 r per sample. The first of the teeth takes no time.
    const double tooth = std::ceil(std::log(6.4 / 7.4) / std::log(0.998));
    // A move of 0.5 is 64 teeth of 128. A tooth lasts 73 samples, so the last one sounds near 63 *
    // 73 = 4599.
    EXPECT_NEAR(indicesAbove(freeRun(guiro)).back(), 63 * tooth, 1);
}

TEST(ToolkitShakers, EveryTypeStaysFiniteUnderWildControls)
{
    for (int type = 0; type < 23; ++type)
        for (double wild : {-1.0, 50.0, double(NAN)}) {
            Shakers shaker;
            shaker.setShakerType(type);
            // The shake precedes the wild settings, so they act on a shaker that already holds
            // energy.
            shaker.setEnergy(1);
            shaker.setDecay(wild);
            shaker.setNumObjects(wild);
            EXPECT_LT(peak(freeRun(shaker, 20000)), 1e6) << "type " << type << ", " << wild;
        }
}

}  // namespace
}  // namespace vornic::toolkit
