/*
 * Checks oscillators, delay lines, combs, simple filters and buffers sample by sample. Tables
 * whose entries are their own indices let an output tell the place it was read from, and methods
 * that work on whole spans are held to the exact samples of the one-at-a-time calls they stand
 * for. play() gathers from a generator and through() feeds a filter; both advance an object that
 * the test still holds, so later lines continue from that state. onEveryPath() repeats a
 * comparison on each of its paths.
 */
#include "base/functionTables.h"
#include "dsp/fixtures.h"
#include "dsp/objlib/Oscil.h"
#include "dsp/oclass/Obalance.h"
#include "dsp/oclass/Obucket.h"
#include "dsp/oclass/Ocomb.h"
#include "dsp/oclass/Odcblock.h"
#include "dsp/oclass/Odistort.h"
#include "dsp/oclass/Oonepole.h"
#include "dsp/oclass/Ooscil.h"
#include "dsp/oclass/Ooscili.h"
#include "dsp/oclass/Oreson.h"
#include "dsp/oclass/Ortgetin.h"
#include "dsp/oclass/Ostrum.h"
#include "support/measure.h"

#include <gmock/gmock.h>

namespace vornic::test {
namespace {

using namespace testing;

Signal play(auto&& generator, int frames)
{
    return collect(frames, [&] { return generator.next(); });
}

Signal through(auto&& filter, Samples input)
{
    return process(input, [&](float x) { return filter.next(x); });
}

TEST(Ooscili, StepsInFixedPointAndWrapsToTheFirstEntry)
{
    const std::vector<double> table = indexTable(1024);
    // 440 * 1024 / 44100 entries a sample, in units of 1/65536, is 669566.9, and the step drops
    // the fraction.
    EXPECT_THAT(play(Ooscili(kRate, 440, table), 2), ElementsAre(0, 669566 / 65536.0));

    install_gen(2, indexTable(4));
    // The third argument names the table installed as number 2. Steps of -0.5 take the phase to
    // 3.5, halfway between the last entry, 3, and the first, 0: 1.5.
    EXPECT_THAT(play(Ooscili(8, -1, 2), 4), ElementsAre(0, 1.5, 3, 2.5));

    Ooscili oscillator(kRate, 440, table);
    // Whole turns of either sign fall away, so each of these is three quarters of 1024 entries.
    for (const double turns : {-0.25, 0.75, 1000.75, -7.25}) {
        oscillator.setPhaseRadians(turns * kTwoPi);
        EXPECT_NEAR(oscillator.getphase(), 768, 1e-4);
    }
}

TEST(Ooscili, StaysInTuneOverALongTable)
{
    std::vector<double> table(30000);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = std::sin(kTwoPi * i / table.size());
    // At 50100 Hz a step is about 34082 entries, longer than the table, so a whole period has to
    // drop out of it.
    for (const float hz : {6000.0f, 21000.0f, 50100.0f})
        EXPECT_LT(maxDifference(play(Ooscili(kRate, hz, table), 500), sine(hz, 500)), 1e-5) << hz;
}

TEST(Ooscili, FillsWithTheVerySamplesOfNext)
{
    onEveryPath([](const char* path) {
        SCOPED_TRACE(path);
        for (const int length : {1, 2, 7, 512, Ooscili::kMaxLength})
            for (const float hz : {0.0f, 440.0f, -3333.0f, 22050.0f, 44099.0f, 1e9f, NAN}) {
                const Signal values = noise(length);
                const std::vector<double> table(values.begin(), values.end());
                Ooscili filling(kRate, hz, table), stepping = filling;
                for (int frames = 0; frames < 50; ++frames) {
                    // Eight samples of 99 behind the span show whether fill() writes past its end.
                    Signal block(frames + 8, 99), wanted = play(stepping, frames);
                    filling.fill(std::span(block).first(frames));
                    wanted.resize(block.size(), 99);
                    ASSERT_EQ(block, wanted) << length << " entries at " << hz;
                }
            }
    });
}

// Spans of any length, at each new frequency and after a modulated span, which leaves its own
// increment.
TEST(Ooscili, FillsAtEachNewFrequency)
{
    onEveryPath([](const char* path) {
        SCOPED_TRACE(path);
        const std::vector<double> table = indexTable(512);
        Ooscili filling(kRate, 440, table), stepping = filling;
        const float frequencies[] = {440, 440, 1000, -250, 1000, 440};
        for (const float hz : frequencies) {
            filling.setfreq(hz);
            stepping.setfreq(hz);
            for (const int frames : {8, 13, 37}) {
                Signal block(frames), wanted = play(stepping, frames);
                filling.fill(block);
                ASSERT_EQ(block, wanted) << hz << " Hz, " << frames << " frames";
            }
        }
        Signal signal(16, 0.5f), copy = signal;
        // Both take the same modulated span, which ends on 300 + 0.5 * 100 = 350 Hz. What follows
        // compares fill() with next() from there, without a setfreq() in between.
        filling.fillModulated(signal, 300, 100);
        stepping.fillModulated(copy, 300, 100);
        Signal block(24), wanted = play(stepping, 24);
        filling.fill(block);
        EXPECT_EQ(block, wanted);
    });
}

TEST(Ooscili, ModulatesWithTheVerySamplesOfSetfreqAndNext)
{
    onEveryPath([](const char* path) {
        SCOPED_TRACE(path);
        // Deviations from none to many periods a sample, so that the phase runs both ways and
        // wraps.
        for (const int length : {1, 7, 4096, Ooscili::kMaxLength})
            for (const float deviation : {0.0f, 300.0f, 5000.0f, 44100.0f, 1e7f, NAN}) {
                const Signal values = noise(length);
                const std::vector<double> table(values.begin(), values.end());
                Ooscili filling(kRate, 440, table), stepping = filling;
                const float hz = length == 7 ? -440.0f : 440.0f;
                for (int frames = 0; frames < 80; frames += 3) {
                    const Signal modulator = noise(frames);
                    Signal block = modulator, wanted = modulator;
                    // Each sample is read as modulator before the output replaces it, the same
                    // in-place use that fillModulated() makes of its span.
                    for (float& x : wanted) {
                        stepping.setfreq(hz + x * deviation);
                        x = stepping.next();
                    }
                    filling.fillModulated(block, hz, deviation);
                    ASSERT_EQ(block, wanted) << length << " entries, deviation " << deviation;
                }
                ASSERT_EQ(filling.next(), stepping.next()) << length << " entries, " << deviation;
            }
    });
}

TEST(Ooscili, ModulatesExactlyAroundAnEighthOfAPeriodASample)
{
    onEveryPath([](const char* path) {
        SCOPED_TRACE(path);
        // At 440 + 5072.5 Hz a step is exactly an eighth of the period (5512.5 Hz at 44100), the
        // largest that the oscillator may take without wrapping each increment on its own.
        const Signal values = noise(4096);
        const std::vector<double> table(values.begin(), values.end());
        for (const float deviation : {5072.0f, 5072.5f, 5073.0f, -5072.5f})
            for (const float peak : {1.0f, -1.0f}) {
                Signal modulator(61);
                // Steps vary from sample to sample, and every third one takes the whole deviation;
                // -5072.5 reaches the limit with a peak of -1: 440 + 5072.5.
                for (size_t k = 0; k < modulator.size(); ++k)
                    modulator[k] = k % 3 == 1 ? peak : 0.5f * peak;
                Ooscili filling(kRate, 440, table), stepping = filling;
                Signal block = modulator, wanted = modulator;
                for (float& x : wanted) {
                    stepping.setfreq(440 + x * deviation);
                    x = stepping.next();
                }
                filling.fillModulated(block, 440, deviation);
                ASSERT_EQ(block, wanted) << deviation << " at " << peak;
                ASSERT_EQ(filling.next(), stepping.next()) << deviation << " at " << peak;
            }
    });
}

TEST(Ooscili, ModulatesExactlyPastOneOutlyingSample)
{
    onEveryPath([](const char* path) {
        SCOPED_TRACE(path);
        // One sample that is not a number, infinite or far out, among ones that step by little, in
        // each position of a chunk and of the block after it.
        const Signal values = noise(4096);
        const std::vector<double> table(values.begin(), values.end());
        // An outlier of -30 gives 440 - 9000 = -8560 Hz, more than an eighth of a period
        // backwards.
        for (const float outlier : {NAN, -NAN, INFINITY, -INFINITY, 1e6f, -30.0f})
            for (const size_t at : {0, 7, 8, 37, 63, 64, 70}) {
                Signal modulator = noise(71);
                modulator[at] = outlier;
                Ooscili filling(kRate, 440, table), stepping = filling;
                Signal block = modulator, wanted = modulator;
                for (float& x : wanted) {
                    stepping.setfreq(440 + x * 300);
                    x = stepping.next();
                }
                filling.fillModulated(block, 440, 300);
                // NaN equals nothing, so this also demands that a NaN modulator gives ordinary
                // samples.
                ASSERT_EQ(block, wanted) << outlier << " at " << at;
                ASSERT_EQ(filling.next(), stepping.next()) << outlier << " at " << at;
            }
    });
}

TEST(Ooscili, ReadsAnEnvelope)
{
    const std::vector<double> table = indexTable(11);
    // Half a cycle a second at a rate of 100 spreads the table over 200 frames. next(n) reads at a
    // given frame and leaves the const oscillator as it is: 30 * 10 / 200 is 1.5, and frames
    // outside hold the end entries.
    const Ooscili envelope(100, 1 / 2.0, table);
    EXPECT_THAT(
        process(Signal{-1, 0, 30, 200, 999}, [&](float n) { return envelope.next(int(n)); }),
        ElementsAre(0, 0, 1.5, 10, 10));
}

TEST(Ooscili, IsSilentOverATableThatItRefuses)
{
    // No entries and 32768 entries are both refused; the oscillator can still be made and played,
    // and gives zeros.
    for (const int length : {0, 32768}) {
        const std::vector<double> table(length, 1.0);
        EXPECT_FALSE(Ooscili::accepts(table));
        EXPECT_EQ(peak(play(Ooscili(kRate, 440, table), 200)), 0);
    }
}

TEST(Ooscil, RunsBothWays)
{
    const std::vector<double> table = indexTable(4);
    // Steps of 1.5 entries: 0, 1.5, 3 and 4.5, which wraps to 0.5. next() drops the fraction,
    // while nexti() interpolates.
    EXPECT_THAT(play(Ooscil(8, 3, table), 4), ElementsAre(0, 1, 3, 0));
    Ooscil backwards(8, -1, table);
    EXPECT_THAT(collect(4, [&] { return backwards.nexti(); }), ElementsAre(0, 1.5, 3, 2.5));
}

TEST(Oscillators, TakeAnyFrequencyAndPhase)
{
    // Interpolating between ones gives 1 wherever the phase lands, so another value means a phase
    // or a weight out of range.
    const std::vector<double> table(5, 1.0);
    for (const float hz : kWildValues)
        for (const float phase : kWildValues) {
            Ooscil plain(kRate, hz, table);
            Ooscili fixed(kRate, hz, table);
            OscilL object(kRate, phase, table);
            plain.setphase(phase);
            fixed.setPhaseRadians(phase);
            for (int i = 0; i < 3; ++i)
                ASSERT_THAT(
                    (Signal{plain.nexti(), fixed.next(), fixed.next(i), float(object.tick(hz))}),
                    Each(1))
                    << hz << ", " << phase;
        }
}

TEST(Orand, ScalesTheClassicSequence)
{
    Orand random;
    // Each call draws the next number, here 16838, 5758 and 10113, so the order counts. They map
    // to [0, 1), to [-1, 1) and to the given range: 10113 / 32768 * 8 is 10113 / 4096.
    EXPECT_EQ(random.random(), 16838 / 32768.0f);
    EXPECT_EQ(random.rand(), 5758 / 16384.0f - 1);
    EXPECT_EQ(random.range(2, 10), 2 + 10113 / 4096.0f);
}

TEST(Ostrum, IsInTuneAndDecaysOnTime)
{
    const std::pair<float, double> cases[] = {{10, 20}, {110, 110}, {1234.5, 1234.5}};
    for (const auto& [asked, hz] : cases) {
        const Signal sound = play(Ostrum(kRate, asked, 1, 1, 0.1), 66150);
        // The DC blocker in the loop sharpens the fundamental by 1/18 radian per period.
        const double found = strongestFrequency(sound, 0.8 * hz, 1.2 * hz);
        EXPECT_NEAR(found / hz, 1 + 1 / (18 * kTwoPi), 0.001) << asked;

        // It takes a little level too, 1/(2 × 18²) per period.
        const double fall =
            amplitudeAt(between(sound, 0.5, 1), found) / amplitudeAt(between(sound, 0, 0.5), found);
        // The two windows lie half a second apart, in which the decay time of 1 second takes 10
        // dB. The blocker adds about 0.0134 dB for each of the hz / 2 periods: 8.3 dB at 1234.5
        // Hz, hardly any at 20.
        EXPECT_NEAR(decibels(fall), -10 + decibels(1 - 1.0 / 648) * hz / 2, 0.6) << asked;
    }
}

TEST(Ostrum, SquishDullsThePluck)
{
    const auto roughness = [](int squish) {
        const Signal sound = play(Ostrum(kRate, 100, squish, 9, 9), 400);
        // std::exchange() hands back the sample before and stores this one, so the level is that
        // of the differences, which high frequencies raise.
        return rms(
            process(sound, [last = 0.0f](float x) mutable { return x - std::exchange(last, x); }));
    };
    EXPECT_LT(roughness(1), 0.5 * roughness(0));
    EXPECT_LT(roughness(8), 0.5 * roughness(1));
}

TEST(Ostrum, IsSilentWithoutDecayTimesAndTakesAnyPitch)
{
    EXPECT_THAT(play(Ostrum(kRate, 440, 0, 0, 0), 300), Each(0));
    for (const float hz : kWildValues)
        EXPECT_TRUE(allFinite(play(Ostrum(kRate, hz, 2, 1, 0.1), 3000))) << hz;
}

TEST(Odistort, HasFourCurves)
{
    // The default curve is x - x³ / 3, held beyond ±1 at its value there, ±2/3.
    EXPECT_FLOAT_EQ(Odistort().next(0.5), 0.5 - 0.125 / 3);
    EXPECT_FLOAT_EQ(Odistort().next(-3), -2.0 / 3);
    EXPECT_FLOAT_EQ(Odistort(Odistort::SimpleTube).next(0.5), 0.75);
    EXPECT_FLOAT_EQ(Odistort(Odistort::VariableClip).next(-1, 2),
                    -std::sin(1) * std::sqrt(kPi / 4));
    EXPECT_FLOAT_EQ(Odistort(Odistort::WaveShape).next(-0.5, 3), -7.0 / 9);
}

TEST(Obucket, DeliversFullAndFlushedBlocks)
{
    std::vector<Signal> blocks;
    const auto keep = [&](Samples block) { blocks.emplace_back(block.begin(), block.end()); };
    Obucket bucket(4);
    for (const float x : {1, 2, 3, 4, 5, 6})
        bucket.drop(x, keep);
    bucket.flush(9, keep);
    // A flush pads a part block with its value, here 5, 6 to 5, 6, 9, 9; an empty bucket delivers
    // nothing, so this second one adds no block.
    bucket.flush(9, keep);
    EXPECT_THAT(blocks, ElementsAre(ElementsAre(1, 2, 3, 4), ElementsAre(5, 6, 9, 9)));
}

TEST(Ortgetin, ReadsAgainAfterAShortFirstBuffer)
{
    Ortgetin reader(2, 3);
    int delivered = 0;
    // `delivered` is both the count so far and the next value to hand out. The first call fills
    // one frame of 2 out of the room for 6.
    const auto read = [&](std::span<float> room) {
        room = room.first(delivered == 0 ? 2 : room.size());
        std::ranges::generate(room, [&] { return delivered++; });
        return static_cast<int>(room.size());
    };
    Signal frame(2);
    // next() returns what it read, or 0 while frames remain in the buffer: one frame after the
    // first read, three after the second. The running values show that no sample is lost or
    // repeated.
    for (int i = 0; const int result : {2, 6, 0, 0, 6}) {
        EXPECT_EQ(reader.next(frame, read), result);
        EXPECT_THAT(frame, ElementsAre(i, i + 1));
        i += 2;
    }
}

TEST(Odelay, DelaysByWholeSamples)
{
    Odelay line(5);
    for (const float x : {1, 2, 3})
        line.putsamp(x);
    // A lag of 1 is the newest sample, and 3.9 counts as 3. A lag of 0 reads the oldest place of
    // the ring of 5, not yet written.
    EXPECT_THAT(process(Signal{1, 3.9, 0}, [&](float lag) { return line.getsamp(lag); }),
                ElementsAre(3, 1, 0));

    line.clear();
    line.setdelay(4);
    EXPECT_THAT(through(line, Signal{1, 2, 3, 4, 5, 6}), ElementsAre(0, 0, 0, 0, 1, 2));
    // Through next(), a delay of 0 is the sample just put in; a negative or NaN delay counts as 0.
    for (const double lag : {0.0, -7.0, double(NAN)}) {
        line.setdelay(lag);
        EXPECT_EQ(line.next(9), 9);
    }
}

TEST(Odelay, InterpolatesOneSampleEarly)
{
    Odelayi line(16);
    line.setdelay(3.25);
    EXPECT_EQ(line.delay(), 3.25);
    // A delay of 3.25 acts as 2.25: the impulse splits into 0.75 after 2 samples and 0.25 after 3.
    EXPECT_THAT(through(line, impulse(5)), ElementsAre(0, 0, 0.75, 0.25, 0));
    // After 5 samples the impulse has the age 5; a lag of 5.25 weighs age 4 by 0.75 and age 5 by
    // 0.25.
    EXPECT_EQ(line.getsamp(5.25), 0.25);
}

TEST(Odelay, ReadsBeyondTheNewestSampleForALagBetweenMinusOneAndZero)
{
    // A lag of -0.5 has the whole part 0 and the fraction -0.5: next(x) gives the oldest of the
    // three samples in the ring times 1.5, less x times 0.5.
    Odelayi line(3);
    line.setdelay(-0.5);
    EXPECT_FLOAT_EQ(line.delay(), -0.5);
    EXPECT_THAT(through(line, Signal{1, 2, 3, 4, 5}), ElementsAre(-0.5, -1, 0, 1, 2));
    // Below -1 it is held at -1: twice the oldest, less x.
    Odelayi held(3);
    held.setdelay(-3);
    EXPECT_THAT(through(held, Signal{1, 2, 3, 4, 5}), ElementsAre(-1, -2, -1, 0, 1));
    held.setdelay(NAN);
    EXPECT_EQ(held.next(9), 4);  // NaN counts as 0, which reads the oldest, 4
}

TEST(Odelay, KeepsAgesAsItGrowsWhereverItIsWriting)
{
    const std::pair<double, int> growths[] = {{4, 8}, {6, 8}, {7.6, 12}, {20, 24}};
    for (const auto& [lag, length] : growths)
        for (int written = 4; written < 8; ++written) {
            // Writing 4 to 7 samples into a line of 4 leaves the write position at each place of
            // the ring once.
            Odelay line(4);
            line.reserve(10);
            for (int i = 1; i <= written; ++i)
                line.putsamp(i);
            line.getsamp(lag);
            ASSERT_EQ(line.length(), length);
            // Only the last four samples were there to keep: with 6 written, ages 1 to 4 give 6,
            // 5, 4, 3, and the places added give 0.
            for (int age = 1; age < length; ++age)
                ASSERT_EQ(line.getsamp(age), age <= 4 ? written + 1 - age : 0)
                    << lag << ", " << age;

            line.setdelay(3);
            // Asking for a smaller size must not lose samples: behind the 0 that goes in, the one
            // 3 back is written - 2.
            line.resize(0);
            EXPECT_EQ(line.next(0), written - 2);
        }

    Odelayi line(4);
    // An infinite lag is held to a limit, so the line grows to kMaxDelay + 1 and no further.
    EXPECT_EQ(line.getsamp(INFINITY), 0);
    EXPECT_EQ(line.length(), kMaxDelay + 1);
}

TEST(Odelay, RecirculatesAsGetsampThenPutsampWouldAcrossItsWraps)
{
    // The lags run from below zero to the line's whole length, with and without a fraction; 23
    // samples go more than three times around the ring of 7.
    for (const double lag : {-3.0, -0.5, 0.0, 0.4, 1.0, 3.25, 6.5, 7.0})
        for (const size_t count : {1, 5, 23}) {
            Odelayi block(7), sample(7);
            const Signal in = noise(40, 1, 3);
            const auto step = [](float delayed, float x) { return 0.7f * delayed + x; };
            for (size_t start = 0; start + count <= in.size(); start += count) {
                size_t i = start;
                block.recirculate(lag, count,
                                  [&](float delayed) { return step(delayed, in[i++]); });
                for (size_t j = start; j < start + count; ++j)
                    sample.putsamp(step(sample.getsamp(lag), in[j]));
                ASSERT_EQ(block.last(), sample.last()) << lag << ", " << count << ", " << start;
            }
            for (int age = 0; age < 7; ++age)
                ASSERT_EQ(block.getsamp(age), sample.getsamp(age)) << lag << ", " << count;
        }
}

TEST(Odelay, RecirculatesASpanAheadAsGetsampThenPutsampWouldWhenTheLagIsLonger)
{
    const Signal in = noise(200, 1, 5);
    const auto step = [](float delayed, float x) { return 0.7f * delayed + x; };
    for (const double lag : {3.25, 6.5, 9.0, 30.75})
        for (const size_t count : {1, 3, 8, 29}) {
            // The line is shorter than some of the lags, and grows at the first span; at 6.5 what
            // enters lies just behind what is read.
            Odelayi spans(7), sample(7);
            for (size_t start = 0; start + count <= in.size(); start += count) {
                // A span can go ahead if all it reads is already in the line. Interpolation also
                // needs the next newer sample, so the whole part of the lag has to exceed the
                // count: 3.25 allows 1 but not 3.
                const bool ahead = spans.setSpanDelay(lag) >= count;
                ASSERT_EQ(ahead, static_cast<size_t>(lag) > count) << lag << ", " << count;
                if (ahead) {
                    // Each run is read whole before anything of it is written.
                    spans.recirculateSpan(count, [&](const float* older, double fraction,
                                                     float* entering, size_t first, size_t n) {
                        const std::vector<float> pairs(older, older + n + 1);
                        for (size_t i = 0; i < n; ++i)
                            entering[i] = step(interpolated(pairs[i], pairs[i + 1], fraction),
                                               in[start + first + i]);
                    });
                } else {
                    size_t i = start;
                    spans.recirculate(lag, count,
                                      [&](float delayed) { return step(delayed, in[i++]); });
                }
                for (size_t j = start; j < start + count; ++j)
                    sample.putsamp(step(sample.getsamp(lag), in[j]));
                ASSERT_EQ(spans.last(), sample.last()) << lag << ", " << count;
            }
            ASSERT_EQ(spans.length(), sample.length());
            for (int age = 0; age < sample.length(); ++age)
                ASSERT_EQ(spans.getsamp(age), sample.getsamp(age)) << lag << ", " << count;
        }
}

TEST(Ocomb, EchoesAtItsLoopLength)
{
    Ocomb plain(kRate, 0.01, 1);
    EXPECT_EQ(plain.frequency(), 100);
    const Signal echoes = through(plain, impulse(1400));
    // What comes out goes in again one sample later, so echoes are 442 apart. The loop's gain is
    // 0.001^(0.01 / 1), or -0.6 dB.
    EXPECT_THAT(indicesAbove(echoes), ElementsAre(441, 883, 1325));
    EXPECT_NEAR(decibels(echoes[883]), -0.6, 1e-4);

    plain.clear();  // a new delay leaves the gain alone
    const Signal retuned = process(impulse(3000), [&](float x) { return plain.next(x, 1000); });
    EXPECT_THAT(indicesAbove(retuned), ElementsAre(1000, 2001));
    EXPECT_EQ(retuned[2001], echoes[883]);

    Ocomb tuned = Ocombi(kRate, 0.01, 0.02, 0.5);
    const Signal ringing = through(tuned, impulse(30000));
    EXPECT_THAT(indicesAbove(Samples(ringing).first(1400)), ElementsAre(440, 881, 1322));
    // The interpolating comb loops in exactly 441 samples, so 22050 samples are 50 rounds, and
    // they last its decay time of half a second: 60 dB.
    EXPECT_NEAR(decibels(ringing[440 + 22050]), -60, 1e-3);
}

TEST(Oallpass, HasAFlatResponse)
{
    const Signal plain = through(Oallpass(kRate, 0.01, 0.2), impulse(20000));
    const Signal tuned = through(Oallpassi(kRate, 0.01, 0.01, 0.2), impulse(20000));
    // The first output is the input times minus the loop gain, 0.001^(0.01 / 0.2), or -3 dB.
    EXPECT_NEAR(decibels(-plain[0]), -3, 1e-4);
    EXPECT_EQ(indicesAbove(plain)[1], 442);
    EXPECT_EQ(indicesAbove(tuned)[1], 441);
    for (const double hz : {50, 100, 777, 9000}) {
        EXPECT_NEAR(gainAt(plain, hz), 1, 1e-3);
        EXPECT_NEAR(gainAt(tuned, hz), 1, 1e-3);
    }
}

TEST(Oonepole, IsThreeDecibelsDownAtItsCutoff)
{
    const auto gain = [](Oonepole filter, double hz) {
        return gainAt(through(filter, impulse(30000)), hz);
    };
    EXPECT_NEAR(gain({kRate, 1000}, 0), 1, 1e-5);
    EXPECT_NEAR(gain({kRate, 1000}, 1000), std::sqrt(0.5), 1e-4);
    // A negative frequency makes a high-pass with that cutoff, which passes 22050 Hz whole.
    EXPECT_NEAR(gain({kRate, -15000}, 22050), 1, 1e-5);
    EXPECT_NEAR(gain({kRate, -15000}, 15000), std::sqrt(0.5), 1e-4);

    OonepoleTrack tracking(kRate);
    tracking.setlag(0.5);
    EXPECT_NEAR(gain(tracking, 7.8125), std::sqrt(0.5), 1e-3);
    tracking.setfreq(100);
    // The lag is the same as in the last call, so this must leave the 100 Hz in place.
    tracking.setlag(0.5);
    EXPECT_NEAR(gain(tracking, 100), std::sqrt(0.5), 1e-3);
}

TEST(Oreson, ScalesToThePeakOrToNoise)
{
    const auto response = [](Oreson::Scale scale) {
        return through(Oreson(kRate, 1000, 100, scale), impulse(8192));
    };
    EXPECT_EQ(response(Oreson::NoScale)[0], 1);
    EXPECT_NEAR(gainAt(response(Oreson::PeakScale), 1000), 1, 1e-3);
    EXPECT_NEAR(gainAt(response(Oreson::PeakScale), 1050), std::sqrt(0.5), 0.01);
    // Times √8192, the level becomes the root of the response's summed squares; 1 means that white
    // noise keeps its level.
    EXPECT_NEAR(rms(response(Oreson::RMSScale)) * std::sqrt(8192), 1, 1e-3);
}

TEST(Odcblock, LetsAStepDieAway)
{
    EXPECT_THAT(through(Odcblock(), Signal(3, 1)), ElementsAre(1, FloatEq(0.99), FloatEq(0.9801)));
}

TEST(Obalance, RampsFromSilenceToTheComparatorsLevel)
{
    Obalance balance(kRate, 10);
    const Signal out = collect(2000, [&] { return balance.next(2, 6); });
    EXPECT_THAT(Samples(out).first(12), Each(0));
    // The gain climbs from 0 towards 6 / 2 = 3 in steps of 0.3: the first gives 0.6, and the
    // eleventh, at index 22, gives 6.6, before the level settles at 6.
    EXPECT_NEAR(out[12], 0.6, 1e-5);
    EXPECT_NEAR(out[22], 6.6, 1e-4);
    EXPECT_NEAR(out.back(), 6, 1e-4);
}

}  // namespace
}  // namespace vornic::test
