/*
 * Judges filters, delay lines, reverbs, oscillators, envelopes and noise sources by the samples
 * they give, mostly against values worked out from formulas. ticked() runs a signal through an
 * object's tick(), and gainOf() measures the impulse response of a copy. An object that a test
 * ticks directly keeps its history, so the order of the calls within a test matters, and clear()
 * stands where old samples must not show.
 */
#include "dsp/fixtures.h"
#include "dsp/objlib/Balance.h"
#include "dsp/objlib/Butter.h"
#include "dsp/objlib/Envelope.h"
#include "dsp/objlib/Equalizer.h"
#include "dsp/objlib/NZero.h"
#include "dsp/objlib/Oscil.h"
#include "dsp/objlib/QXBiQuad.h"
#include "dsp/objlib/QXNoise.h"
#include "dsp/objlib/QXOnePole.h"
#include "dsp/objlib/Reverb.h"
#include "dsp/objlib/WavShape.h"
#include "dsp/objlib/ZComb.h"
#include "dsp/oclass/Oequalizer.h"
#include "support/measure.h"
#include "support/widePaths.h"

#include <gmock/gmock.h>

namespace vornic::test {
namespace {

using namespace testing;

const double kHalfPower = std::sqrt(0.5);

// Takes the filter by reference, so a named one comes back with its history advanced; `more` goes
// to each tick() unchanged.
Signal ticked(auto&& filter, Samples input, auto... more)
{
    return process(input, [&](float x) { return filter.tick(x, more...); });
}

/// Of a copy, so that the filter stays as it is.
double gainOf(auto filter, double hz)
{
    return gainAt(ticked(filter, impulse(8192)), hz);
}

TEST(Equalizers, HaveTheirShapesInBothPrecisions)
{
    struct Case {
        EqType type;
        double atDc, atCentre, atNyquist;  // with a Q of 2 and a gain of 4
    };
    using enum EqType;
    // The peaking centre takes the whole gain of 4, a shelf's centre its square root, 2. Low and
    // high pass reach the Q there, and kInvalid yields silence.
    const Case cases[] = {{kLowPass, 1, 2, 0},  {kHighPass, 0, 2, 1}, {kBandPassSkirt, 0, 2, 0},
                          {kBandPass, 0, 1, 0}, {kNotch, 1, 0, 1},    {kAllPass, 1, 1, 1},
                          {kPeaking, 1, 4, 1},  {kLowShelf, 4, 2, 1}, {kHighShelf, 1, 2, 4},
                          {kInvalid, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        Equalizer precise(kRate, c.type);
        Oequalizer quick(kRate, c.type);
        EXPECT_EQ(precise.setCoeffs(3000, 2, decibels(4)), c.type != kInvalid);
        quick.setparams(3000, 2, decibels(4));
        // A Q of 0 is refused and must leave the design as it was, since the response is measured
        // after it.
        EXPECT_FALSE(precise.setCoeffs(3000, 0, 0));

        const Signal response = ticked(precise, impulse(2048));
        EXPECT_NEAR(gainAt(response, 0), c.atDc, 1e-5);
        EXPECT_NEAR(gainAt(response, 3000), c.atCentre, 1e-5);
        EXPECT_NEAR(gainAt(response, 22050), c.atNyquist, 1e-5);
        EXPECT_LT(
            maxDifference(response, process(impulse(2048), [&](float x) { return quick.next(x); })),
            1e-5);
    }
}

TEST(Equalizers, ShelvesOvershootByTheirQ)
{
    // The analogue prototype, at the frequency to which the bilinear transform maps 2000 Hz.
    const double w = std::tan(kPi * 2000 / kRate) / std::tan(kPi * 3000 / kRate), a = 2, q = 2;
    const double damping = std::sqrt(a) / q * w;
    // Magnitude of the low shelf's prototype with a gain of a² = 4: about 6.74 at 2000 Hz, above
    // the shelf itself. The high shelf is a² divided by it, about 0.59.
    const double low = a * std::hypot(a - w * w, damping) / std::hypot(1 - a * w * w, damping);
    for (const EqType type : {EqType::kLowShelf, EqType::kHighShelf}) {
        Equalizer shelf(kRate, type);
        shelf.setCoeffs(3000, q, decibels(a * a));
        EXPECT_NEAR(gainOf(shelf, 2000), type == EqType::kLowShelf ? low : a * a / low, 1e-4);
    }
}

TEST(Butter, HasButterworthResponses)
{
    // The ratio of the two frequencies after the bilinear transform's warping, about 2.01. A
    // second-order filter then gives 1/√(1 + 2.01⁴), about 0.24, an octave beyond its cutoff.
    const double octaveUp = std::tan(kPi * 2000 / kRate) / std::tan(kPi * 1000 / kRate);
    Butter filter(kRate);
    filter.setLowPass(1000);
    filter.setBandPassFreq(5000);  // not its kind
    EXPECT_NEAR(gainOf(filter, 1000), kHalfPower, 1e-5);
    EXPECT_NEAR(gainOf(filter, 2000), 1 / std::hypot(1, octaveUp * octaveUp), 1e-5);
    filter.setHighPass(2000);
    EXPECT_NEAR(gainOf(filter, 2000), kHalfPower, 1e-5);
    EXPECT_NEAR(gainOf(filter, 1000), 1 / std::hypot(1, octaveUp * octaveUp), 1e-5);

    filter.setBandPass(100, 10);
    // Centre and width change one at a time, and each setter has to keep the other's value.
    filter.setBandPassFreq(11025);
    filter.setBandPassBandwidth(400);
    EXPECT_NEAR(gainOf(filter, 11025), 1, 1e-5);
    EXPECT_NEAR(gainOf(filter, 11225), kHalfPower, 1e-5);
    filter.setBandReject(100, 10);
    filter.setBandRejectBandwidth(400);
    filter.setBandRejectFreq(3000);
    EXPECT_NEAR(gainOf(filter, 3000), 0, 1e-5);
    // At 11025 Hz, a quarter of the rate, the half-power points lie evenly about the centre. Here
    // warping shifts them, hence the wider tolerance.
    EXPECT_NEAR(gainOf(filter, 3200), kHalfPower, 0.02);
}

TEST(Butter, StaysStableAtAnySetting)
{
    const Signal input = noise(5000);
    Signal settings(std::begin(kWildValues), std::end(kWildValues));
    settings.insert(settings.end(), {22050, 30000, 44100});
    for (const float hz : settings) {
        std::vector<Butter> filters(5, Butter(kRate));
        filters[0].setLowPass(hz);
        filters[1].setHighPass(hz);
        filters[2].setBandPass(1000, hz);
        filters[3].setBandReject(1000, hz);
        filters[4].setBandPass(hz, 100);
        for (Butter& filter : filters) {
            const Signal output = ticked(filter, input);
            EXPECT_TRUE(allFinite(output) && peak(output) < 2) << hz;
        }
    }
}

TEST(Butter, InSeriesTicksEachSectionInTurnToTheBit)
{
    // Sections of their own designs, so that a lane that took another's coefficients shows; the
    // last outputs are doubles, so that an operation out of order shows too.
    const Signal input = noise(600, 1, 9);
    onEveryPath([&](const char* path) {
        for (const size_t count : {1, 2, 4, 6, 9})
            for (const size_t span : {5, 23, 24, 25, 44, 256}) {
                std::vector<Butter> spans(count, Butter(kRate));
                for (size_t k = 0; k < count; ++k)
                    spans[k].setBandPass(400.0 * (k + 1), 50.0 * (k + 1));
                std::vector<Butter> ticks = spans;
                Signal viaSpans = input, viaTicks = input;
                for (size_t start = 0; start < input.size(); start += span)
                    Butter::inSeries(spans, std::span(viaSpans).subspan(
                                                start, std::min(span, input.size() - start)));
                // The reference takes each sample through all sections before the next one and
                // rounds to float between sections, which inSeries() has to match.
                for (float& x : viaTicks)
                    for (Butter& section : ticks)
                        x = static_cast<float>(section.tick(x));
                ASSERT_EQ(maxDifference(viaSpans, viaTicks), 0)
                    << path << " " << count << ", " << span;
                for (size_t k = 0; k < count; ++k)
                    ASSERT_EQ(spans[k].lastOut(), ticks[k].lastOut())
                        << path << " " << count << ", " << span;
                ASSERT_EQ(spans[0].tick(1), ticks[0].tick(1)) << path << " the history goes on";
            }
    });
}

TEST(QXOnePole, PeaksAtItsGain)
{
    QXOnePole filter(kRate);
    EXPECT_THAT(ticked(filter, impulse(2)), ElementsAre(FloatEq(0.1), FloatEq(0.09)));
    filter.clear();
    filter.setFreq(500);
    filter.setGain(3);
    EXPECT_NEAR(gainOf(filter, 500), 3 * kHalfPower, 1e-5);
    filter.setPole(-0.5);
    EXPECT_NEAR(gainOf(filter, 22050), 3, 1e-5);
}

TEST(QXBiQuad, ResonatesWithItsBandwidth)
{
    QXBiQuad filter(kRate);
    filter.setFreqBandwidthAndGain(11025, 100, 2);
    // `loss` is the pole's distance from the unit circle, about 0.0071, and `top` is about 284, so
    // the gains are compared as ratios.
    const double loss = 1 - std::exp(-kPi * 100 / kRate), top = 2 * (loss + 1) / loss;
    EXPECT_NEAR(gainOf(filter, 11025) / top, 1, 1e-5);
    EXPECT_NEAR(gainOf(filter, 11075) / top, kHalfPower, 1e-3);
}

TEST(NZero, MeetsTheWantedGainsAtItsDesignFrequencies)
{
    const std::vector<double> gains = {1, 0.5, 0, 2};
    for (const int order : {7, 8}) {
        NZero filter(kRate, order);
        ASSERT_TRUE(filter.designFromFunctionTable(gains));
        // The refused calls must not disturb the design that is measured below.
        EXPECT_FALSE(filter.designFromFunctionTable(std::span(gains).first(1)));
        EXPECT_FALSE(filter.designFromFunctionTable(gains, -1, 100));
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(gainOf(filter, k * kRate / order), gains[k], 1e-6) << order;
            // getFrequencyResponse() counts from 0 to 1 at half the rate, so k / 4 is the design
            // frequency k * kRate / order only for order 8.
            if (order == 8) {
                EXPECT_NEAR(filter.getFrequencyResponse(k / 4.0), gains[k], 1e-6);
            }
        }
    }
    // Entry i of the result reads the table at i / 2, between neighbours; 3.5 lies past the end
    // and holds the last gain.
    EXPECT_THAT(resample_functable(gains, 8), ElementsAre(1, 0.75, 0.5, 0.25, 0, 1, 2, 2));
}

TEST(NZero, HoldsTheEndGainsOutsideANarrowBand)
{
    NZero filter(kRate, 16);
    filter.designFromFunctionTable(std::vector<double>{1, 2, 3, 4}, kRate / 8, kRate * 3 / 8);
    // Four entries split the band into four steps of kRate / 16: they sit at k = 2 to 5, and the
    // last one holds from there on.
    for (int k = 0; const double gain : {1, 1, 1, 2, 3, 4, 4, 4})
        EXPECT_NEAR(gainOf(filter, k++ * kRate / 16), gain, 1e-6);

    for (const float low : kWildValues)
        for (const float high : kWildValues) {
            filter.designFromFunctionTable(std::vector<double>{1, 1}, low, high);
            EXPECT_TRUE(allFinite(ticked(filter, impulse(16))));
        }

    // With coefficients 0, 1, 2 and so on, an impulse reads them back in order.
    filter.setZeroCoeffs(indexTable(16));
    EXPECT_THAT(ticked(filter, impulse(4)), ElementsAre(0, 1, 2, 3));
}

TEST(RMS, HoldsItsReadingForAWindow)
{
    RMS follower(kRate);
    const Signal steps = ticked(follower, Signal(202, 1));
    EXPECT_THAT(Samples(steps).first(201), Each(steps[0]));
    EXPECT_GT(steps[201], steps[0]);
    EXPECT_NEAR(ticked(follower, sine(1000, 10000, 2)).back(), std::sqrt(2), 0.01);
}

TEST(Balance, RampsFromItsInitialGain)
{
    Balance balance(kRate);
    balance.setWindowSize(10);
    const Signal out = ticked(balance, Signal(2000, 2), 6);
    EXPECT_THAT(Samples(out).first(12), Each(2));
    // The gain goes from 1 towards 6 / 2 = 3 over the window of 10, so its first step is 0.2: 2 *
    // 1.2 = 2.4.
    EXPECT_FLOAT_EQ(out[12], 2.4);
    EXPECT_FLOAT_EQ(out.back(), 6);
}

TEST(DLine, DelaysWithAndWithoutInterpolation)
{
    DLineN whole(10);
    EXPECT_THAT(indicesAbove(ticked(whole, impulse(30))), ElementsAre(6));
    // Without interpolation the fraction is dropped: 3.9 delays by 3.
    whole.setDelay(3.9);
    EXPECT_THAT(ticked(whole, Signal{1, 2, 3, 4, 5}), ElementsAre(0, 0, 0, 1, 2));
    EXPECT_EQ(whole.getSample(1), 5);
    EXPECT_EQ(whole.getSample(14), 4);

    DLineL fine(4);
    fine.setDelay(2.25);
    EXPECT_THAT(ticked(fine, impulse(5)), ElementsAre(0, 0, 0.75, 0.25, 0));
    // The impulse is now 5 samples old, so 4.5 takes half of it and half of the zero after it.
    EXPECT_EQ(fine.getSample(4.5), 0.5);
}

TEST(DLine, TakesAnyDelayAtAnyPlace)
{
    DLineL line(3);
    // All places hold 1, so another value could only come from outside the line or from weights
    // that do not add up to 1.
    ticked(line, Signal(5, 1));
    for (int place = 0; place < 5; ++place) {
        line.setDelay(1e-20);  // at place 0, rounding puts this at the very end of the line
        EXPECT_EQ(line.tick(1), 1);
        for (const float delay : kWildValues)
            EXPECT_EQ(line.getSample(delay), 1);
    }
}

TEST(ZComb, RecirculatesWithEitherSignAndZNotchDoesNot)
{
    const Signal echoes = ticked(ZComb(1000, 0.01, -0.03), impulse(20), 5);
    // What comes out after 5 samples goes in again one sample later, so echoes are 6 apart. The
    // gain follows from the constructor's times, 0.001^(0.01 / 0.03) = 0.1, with the sign of the
    // decay time.
    EXPECT_THAT(indicesAbove(echoes), ElementsAre(5, 11, 17));
    EXPECT_FLOAT_EQ(echoes[11], -0.1);
    EXPECT_FLOAT_EQ(ticked(ZComb(1000, 0.01, 0.03), impulse(20), 5)[11], 0.1);
    EXPECT_THAT(ticked(ZNotch(1000, 0.01, -0.5), impulse(7), 2),
                ElementsAre(1, 0, -0.5, 0, 0, 0, 0));
}

TEST(WavShape, ScalesByAWholeHalfAndHoldsItsEnds)
{
    WavShape shaper;
    EXPECT_EQ(shaper.tick(7), 7);
    const std::vector<double> table = indexTable(1024);
    shaper.setTransferFunc(table);
    // The table is read at (x + 1) * 511: 0.5 gives 766.5 and 1 gives 1022. Entry 1023 is reached
    // only beyond 1, and NaN reads entry 0.
    EXPECT_THAT(ticked(shaper, Signal{-1, 0.5, 1, 2, 1e30, -1e30, NAN}),
                ElementsAre(0, 766.5, 1022, 1023, 1023, 0, 0));
}

template <typename Model>
void expectReverb(double rate, std::vector<int> leftOnsets, int rightOnset, double height)
{
    SCOPED_TRACE(Message() << typeid(Model).name() << " at " << rate);
    Model reverb(rate, 0.7);
    reverb.setEffectMix(1);
    // Fills the lines, so that whatever clear() left behind would show as a false onset.
    ticked(reverb, noise(5000));
    reverb.clear();

    Signal left, right;
    for (const float x : impulse(static_cast<int>(rate))) {
        reverb.tick(x);
        left.push_back(reverb.lastOutputL());
        right.push_back(reverb.lastOutputR());
    }
    std::vector<int> onsets = indicesAbove(left);
    onsets.resize(leftOnsets.size());
    EXPECT_EQ(onsets, leftOnsets);
    EXPECT_EQ(indicesAbove(right).front(), rightOnset);
    EXPECT_NEAR(left[leftOnsets[0]], height, 1e-6);
    EXPECT_NEAR(decayTime(left, rate), 0.7, 0.1);
}

TEST(Reverb, HasItsLengthsAtEachRateAndDecaysOnTime)
{
    expectReverb<PRCRev>(22050, {907, 907 + 180}, 1069, 0.49);
    expectReverb<PRCRev>(48000, {1777, 1777 + 354}, 2137, 0.49);
    expectReverb<JCRev>(44100, {211, 212, 213, 211 + 44}, 179, -0.343);
    expectReverb<NRev>(25641, {1433}, 1433, -0.3 * std::pow(0.7, 5));
    expectReverb<NRev>(44100, {2467}, 2467, -0.3 * std::pow(0.7, 5));

    // On the first tick no echo has arrived, so the result is the dry share of the default mix.
    EXPECT_DOUBLE_EQ(PRCRev(kRate, 1).tick(1), 0.5);
    EXPECT_DOUBLE_EQ(JCRev(kRate, 1).tick(1), 0.7);
    EXPECT_DOUBLE_EQ(NRev(kRate, 1).tick(1), 0.7);
}

TEST(Oscil, PlaysASineOrItsTable)
{
    OscilL sinusoid(kRate);
    EXPECT_LT(maxDifference(ticked(sinusoid, Signal(500, 440), 2), sine(440, 500, 2)), 2e-5);

    const std::vector<double> table = indexTable(4);
    // The phase starts at half the table, entry 2, and steps by -1 * 4 / 8 = -0.5; the fraction is
    // dropped, and -0.5 wraps to 3.5.
    EXPECT_THAT(ticked(OscilN(8, kPi, table), Signal(6, -1)), ElementsAre(2, 1, 1, 0, 0, 3));

    const Signal frames = {-1, 3, 7, 100};
    // The table spans 4 * 2 = 8 frames: frame 3 lies at entry 1.5, which gives 1 or 1.5 times the
    // amplitude of 2. Frames outside hold the end entries.
    EXPECT_THAT(ticked(TableN(4, 2, table), frames, 2), ElementsAre(0, 2, 6, 6));
    EXPECT_THAT(ticked(TableL(4, 2, table), frames, 2), ElementsAre(0, 3, 6, 6));
    EXPECT_THAT(ticked(TableL(4, 0, {}), frames), Each(0));
}

TEST(Envelope, RampsToItsTargetAndRests)
{
    Envelope envelope(8);
    envelope.setTime(0.5);
    envelope.keyOn();
    // Half a second at a rate of 8 is four steps of 0.25; the fourth arrives, so it already
    // reports 0.
    EXPECT_THAT(collect(5, [&] { return envelope.informTick(); }), ElementsAre(1, 1, 1, 0, 0));

    internal::CaptureStderr();
    envelope.setRate(-0.375);
    EXPECT_EQ(internal::GetCapturedStderr(), "Negative rates not allowed! Correcting...\n");
    envelope.keyOff();
    EXPECT_THAT(collect(4, [&] { return envelope.tick(); }), ElementsAre(0.625, 0.25, 0, 0));
}

TEST(QXNoise, FollowsTheLibrarysSequenceWithoutSharingIt)
{
    const auto scaled = [](long r) { return (r - 1073741823.0) * 9.3132258e-10; };
    QXNoise first(5), second(1);
    // Sources draw from one sequence that the newest seed restarts: `first` gets the first number
    // for seed 1, not 5, and `second` the next.
    EXPECT_EQ(first.tick(), scaled(1804289383));
    EXPECT_EQ(second.tick(), scaled(846930886));
#ifdef __GLIBC__
    for (const uint32_t seed : {243u, 0x7fffffffu, 0xfedcba98u}) {
        srandom(seed);
        QXNoise source(seed);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(source.tick(), scaled(random())) << seed;
    }
#endif
}

TEST(QXNoise, IsHeldOrRampedBetweenDraws)
{
    QXNoise source(1);
    const float a = source.tick(), b = source.tick();
    // Each constructor starts the sequence again with seed 1, so `ramped` may only be made once
    // `held` has drawn its numbers.
    SubNoise held(2, 1);
    EXPECT_THAT(collect(4, [&] { return held.tick(); }), ElementsAre(a, a, b, b));
    SubNoiseL ramped(2, 1);
    EXPECT_LT(
        maxDifference(collect(4, [&] { return ramped.tick(); }), Signal{a / 2, a, (a + b) / 2, b}),
        1e-6);
}

}  // namespace
}  // namespace vornic::test
