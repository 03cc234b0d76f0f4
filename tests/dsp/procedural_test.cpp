/*
 * Checks the procedural DSP routines against values that can be worked out by hand: pitch and
 * level conversions, random draws, oscillators, table readers, delays and filters. The caller owns
 * the state these routines work on, so a setup call such as tableset, evset or delset comes first
 * and the reading or processing calls then pass the same object on. The rrand sequence and the
 * numbered function tables are shared instead, which is why tests that depend on them seed or
 * install first. Later expectations in a test often rely on what earlier calls left behind, so
 * reordering lines changes the results.
 */
#include "base/functionTables.h"
#include "dsp/fixtures.h"
#include "dsp/objlib/Oscil.h"
#include "dsp/procedural/amplitude.h"
#include "dsp/procedural/delays.h"
#include "dsp/procedural/filters.h"
#include "dsp/procedural/oscillators.h"
#include "dsp/procedural/pitch.h"
#include "dsp/procedural/random.h"
#include "dsp/procedural/tables.h"
#include "support/measure.h"

#include <gmock/gmock.h>

#include <thread>

namespace vornic::test {
namespace {

using namespace testing;

TEST(Conversions, AgreeOnKnownPitchesAndLevels)
{
    // Octave form counts octaves with a decimal fraction, pitch-class form puts semitones in the
    // two decimals: 440 Hz is nine semitones above 8.00, hence 8.75 in one and 8.09 in the other.
    // The dbamp case shows that the sign of an amplitude is ignored: 20 * log10(100) = 40.
    const std::pair<double, double> cases[] = {{cpsoct(8), 261.6255653006},
                                               {octcps(440), 8.75},
                                               {cpspch(8.09), 440},
                                               {pchoct(8.5), 8.06},
                                               {pchcps(440), 8.09},
                                               {octpch(-0.06), -0.5},
                                               {midioct(8), 60},
                                               {octmidi(69), 8.75},
                                               {pchmidi(61), 8.01},
                                               {midipch(7.11), 59},
                                               {midicps(880), 81},
                                               {cpsmidi(57), 220},
                                               {cpslet("A5"), 880},
                                               {pchlet("D4"), 8.02},
                                               {ampdb(20), 10},
                                               {dbamp(-100), 40},
                                               {boost(1), 1},
                                               {boost(0.5), std::sqrt(2.0f)}};
    // The float root of 2 differs from the double one by about 2e-8, more than this tolerance, so
    // the last case needs the float overload of sqrt.
    for (const auto& [got, wanted] : cases)
        EXPECT_NEAR(got, wanted, 1e-9);
}

TEST(Conversions, ReadLetterNames)
{
    // A signed suffix is in cents and x is a double sharp: Bb3 is 58 and +50 makes 58.5, F2 is 41
    // and Fx2 is 43. Blanks are skipped even inside the number, so the last name reads as A4-25.
    const std::pair<const char*, double> notes[] = {
        {"C4", 60},   {"C#4", 61},    {"Bb3+50", 58.5},     {"Fx2", 43},
        {"Ebb5", 74}, {"G0-100", 18}, {" A 4 - 2 5", 68.75}};
    for (const auto& [name, note] : notes)
        EXPECT_NEAR(midioct(octlet(name)), note, 1e-9) << name;

    // A name that cannot be parsed yields 8, middle C, and one message quoting the name. The cents
    // limit lies between -100, accepted above, and +101, refused here.
    for (const std::string name :
         {"", "H4", "D", "d4", "D##4", "D4+101", "D4+", "D4nan", "D4+5c", "D4+0x10"}) {
        internal::CaptureStderr();
        EXPECT_EQ(octlet(name.c_str()), 8);
        EXPECT_EQ(internal::GetCapturedStderr(),
                  "pitch conversion: Invalid pitch representation '" + name + "'.\n");
    }
}

TEST(RandomSequences, AreTheClassicOnesAndIndependent)
{
    // The C standard's sample generator gives 16838, 5758, 10113 from seed 1.
    const auto scaled = [](int r) { return r / 16384.0f - 1; };
    // Both generators get seed 1 but advance separately: brrand starts again at 16838 after rrand
    // has used its own, and the rrand block then continues with 5758.
    srrand(1);
    sbrrand(1);
    Signal block(2);
    EXPECT_EQ(rrand(), scaled(16838));
    brrand(2, block);
    EXPECT_THAT(block, ElementsAre(2 * scaled(16838), 2 * scaled(5758)));
    rrand(block);
    EXPECT_THAT(block, ElementsAre(scaled(5758), scaled(10113)));

    // Scaling by 2^20 turns the result into a whole number that a float holds exactly. A negative
    // argument can give a negative result, here -302699.
    EXPECT_EQ(crandom(0.5f) * (1 << 20), 524288 + 221589);
    EXPECT_EQ(crandom(-0.5f) * (1 << 20), 221589 - 524288);
}

TEST(RandomSequences, LoseNoDrawBetweenTwoThreads)
{
    constexpr int kDraws = 50000;
    srrand(7);
    // The value that follows 100000 draws, taken from a single-threaded run as the reference.
    const float afterAll = collect(2 * kDraws + 1, [] { return rrand(); }).back();

    srrand(7);
    const auto draw = [] { collect(kDraws, [] { return rrand(); }); };
    std::thread other(draw);
    draw();
    other.join();
    // Which thread got which number does not matter, only the total. If two draws had collided and
    // advanced the sequence once, this would return an earlier value. The join must come first, or
    // the other thread could still be drawing.
    EXPECT_EQ(rrand(), afterAll);
}

TEST(RandomSequences, SprayDealsEachNumberOncePerRound)
{
    SprayState state;
    // Each draw is scaled by how many numbers remain: 0.514 * 4 picks place 2 of 0 1 2 3, 0.176 *
    // 3 picks place 0 of 0 1 3, and 0.309 * 2 picks place 0 of 1 3, leaving 3.
    sprayinit(state, 4, 1);  // draws of 0.514, 0.176 and 0.309 pick places 2, 0 and 0
    const auto deal = [&](int count) { return collect(count, [&] { return spray(state); }); };
    EXPECT_THAT(deal(4), ElementsAre(2, 0, 1, 3));
    EXPECT_THAT(deal(4), UnorderedElementsAre(0, 1, 2, 3));

    // An oversized request behaves as 512 numbers, so one round is exactly 0 to 511; a negative
    // one behaves as a single number, 0.
    sprayinit(state, 100000, 1);
    EXPECT_THAT(deal(512), UnorderedElementsAreArray(indexTable(512)));
    sprayinit(state, -3, 1);
    EXPECT_THAT(deal(2), Each(0));
}

TEST(ProceduralOscillators, StepThroughTheTableEitherWay)
{
    const std::vector<double> table = indexTable(4);
    float phase = 0;
    // The phase runs 0, 1.75, 3.5, 1.25, 3 after wrapping at 4, and oscil drops the fraction:
    // entries 0, 1, 3, 1, 3, doubled by the amplitude.
    EXPECT_THAT(collect(5, [&] { return oscil(2, 1.75, table, phase); }),
                ElementsAre(0, 2, 6, 2, 6));
    phase = 0;
    // Stepping backwards wraps 0 to 3.5, where interpolation runs from the last entry to the
    // first: (3 + 0) / 2 * 2 = 3.
    EXPECT_THAT(collect(4, [&] { return oscili(2, -0.5, table, phase); }), ElementsAre(0, 3, 6, 5));
}

TEST(ProceduralOscillators, BuzzHasEqualHarmonicsAndNoMore)
{
    constexpr float kIncrement = 512 * 300 / kRate;
    float phase = 0, blockPhase = 0;
    const Signal pulse =
        collect(8192, [&] { return buzz(4, kIncrement, 4, getSineTable(), phase); });
    // The amplitude 4 is shared by four harmonics of 1 each, which line up at phase 0.
    EXPECT_EQ(pulse[0], 4);
    for (int harmonic = 1; harmonic <= 6; ++harmonic)
        EXPECT_NEAR(amplitudeAt(pulse, 300 * harmonic), harmonic <= 4, 0.02) << harmonic;

    Signal block(50);
    bbuzz(4, kIncrement, 4, getSineTable(), blockPhase, block);
    EXPECT_EQ(maxDifference(block, Samples(pulse).first(50)), 0);
}

TEST(TableReaders, SpreadATableOverANote)
{
    const std::vector<double> table = indexTable(1000);
    TableState state;
    tableset(44100, 1, 1000, state);
    // The last of the 44100 frames lands on the last entry, so the step is 999 / 44099. Frame
    // 44098 falls at 998.98, which vornic_table truncates and tablei would interpolate. Frames
    // outside the note hold the end entries.
    EXPECT_EQ(vornic_table(44099, table, state), 999);
    EXPECT_EQ(vornic_table(44098, table, state), 998);
    EXPECT_NEAR(tablei(100, table, state), 100 * 999 / 44099.0, 1e-5);
    EXPECT_EQ(tablei(-5, table, state), 0);
    EXPECT_EQ(tablei(50000, table, state), 999);

    EXPECT_EQ(wshape(-1, table), 0);
    EXPECT_EQ(wshape(0, table), 499.5);
    EXPECT_EQ(wshape(1, table), 999);
}

TEST(TableReaders, EnvelopeRisesHoldsAndDecays)
{
    install_gen(1, indexTable(100));
    EnvelopeState state;
    evset(1000, 2, 0.2, -0.2, 1, state);  // a decay of a fifth is 0.4 s
    const auto at = [&](long frame) {
        return evp(frame, functionTable(1), functionTable(1), state);
    };
    // The rise covers 200 frames, so frame 101 is about half way up the 100 entries. Between rise
    // and decay the value is 1, whatever the table holds. The decay reads its table from the end
    // back to the start, giving 99 just after frame 1600.
    EXPECT_THAT((Signal{at(-9), at(101), at(1000), at(1601), at(1898), at(2000), at(9000)}),
                ElementsAre(0, 50, 1, 99, 25, 0, 0));
}

TEST(TableReaders, StayInsideTheirTablesWhateverTheArguments)
{
    install_gen(1, indexTable(100));
    // With a table of ones, any read or interpolation inside it gives exactly 1. The envelope is
    // set up with table 1, which has 100 entries, yet evp reads this one of 8, so its position has
    // to be held within the table it is given.
    const std::vector<double> table(8, 1.0);
    for (const float a : kWildValues)
        for (const float b : kWildValues) {
            SCOPED_TRACE(Message() << a << ", " << b);
            TableState line;
            tableset(44100, a, saturate(b), line);
            EnvelopeState envelope;
            evset(44100, 1, a, b, 1, envelope);
            float phases[] = {a, a, a};
            EXPECT_THAT((Signal{oscil(1, b, table, phases[0]), oscili(1, b, table, phases[1]),
                                tablei(5, table, line), vornic_table(0, table, line),
                                evp(5, table, table, envelope), wshape(a, table)}),
                        Each(1));
            EXPECT_TRUE(
                std::isfinite(buzz(1, a, confine(b, -1e9f, 1e9f), getSineTable(), phases[2])));
            // A NaN phase would fail both comparisons, so this also rules out a phase that stays
            // NaN for later calls.
            EXPECT_THAT(phases, Each(AllOf(Ge(0), Lt(1024))));
            std::vector<double> filled(8);
            setline(Signal{a, 0, b, 1}, filled);
        }
}

TEST(Setline, DrawsLinesWithoutShiftingTime)
{
    // Pairs are time and value, and the span from first to last time is scaled to the table's 8
    // entries without moving time 0. In the third case the span is 8, so the point at time 2 falls
    // on entry 2 and the entries before it are 0. Two points at one time make a jump, as from 3 to
    // 9.
    const std::pair<Signal, std::vector<double>> cases[] = {
        {{0, 0, 1, 8}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {{0, 0, 1, 4, 1, 9, 2, 1}, {0, 1, 2, 3, 9, 7, 5, 3}},
        {{2, 1, 10, 9}, {0, 0, 1, 2, 3, 4, 5, 6}},
        {{-2.5, 0, 5.5, 8}, {2, 3, 4, 5, 6, 7, 7, 7}},
        {{3, 5}, {5, 5, 5, 5, 5, 5, 5, 5}}};
    for (const auto& [pairs, wanted] : cases) {
        std::vector<double> table(8, 99);
        EXPECT_EQ(setline(pairs, table), 0);
        EXPECT_EQ(table, wanted);
    }

    std::vector<double> table(8);
    internal::CaptureStderr();
    // An odd number of arguments and a time that runs backwards are both refused with -1, each
    // with its own message.
    EXPECT_EQ(setline(Signal{0, 0, 1}, table), -1);
    EXPECT_EQ(setline(Signal{0, 0, 2, 1, 1, 0, 3, 0}, table), -1);
    EXPECT_EQ(internal::GetCapturedStderr(),
              "Something wrong with phrase, check args\n confusion on phrase card\n");
}

TEST(ProceduralDelays, ReadBackInSeconds)
{
    DelayState line;
    delset(10, 0.4, line);
    for (const float x : {1, 2, 3, 4, 5, 6})
        delput(x, line);
    // At rate 10 the line holds 4 frames: 3, 4, 5, 6. Delays are rounded, so 0.26 is 3 frames
    // back, giving 4. A delay of 0 or NaN reads the oldest frame, 0.6 wraps round once to 2 frames
    // back, and longer ones give 0.
    const Signal read = process(Signal{0.1, 0.26, 0.4, 0.6, 0.7, 1e9, 0, NAN},
                                [&](float delay) { return delget(delay, line); });
    EXPECT_THAT(read, ElementsAre(6, 4, 3, 5, 0, 0, 3, 3));
}

TEST(ProceduralDelays, ReverbStartsAtItsShortestCombAndDecaysOnTime)
{
    ReverbState state;
    const auto run = [&](Samples in) {
        return process(in, [&](float x) { return reverb(x, state); });
    };
    rvbset(kRate, 0.8, History::kClear, state);
    const Signal response = run(impulse(44100));
    EXPECT_EQ(indicesAbove(response).front(), 1310);
    EXPECT_NEAR(response[1310], 0.25 * 0.7 * 0.7, 1e-4);
    EXPECT_NEAR(decayTime(response), 0.8, 0.04);

    // Leaves a tail in the reverb. Keeping the history lets silence ring out at the new decay
    // time, while clearing it must leave nothing to hear.
    run(impulse(3000));
    rvbset(kRate, 0.3, History::kKeep, state);
    EXPECT_NEAR(decayTime(run(Signal(22050))), 0.3, 0.04);
    rvbset(kRate, 0.3, History::kClear, state);
    EXPECT_EQ(peak(run(Signal(3000))), 0);
}

TEST(ProceduralFilters, ResonatorHasUnitPeakAndItsBandwidth)
{
    ResonatorState state;
    Signal response = impulse(8192);
    const std::span<float> start = std::span(response).first(9),
                           rest = std::span(response).subspan(9);
    // Splitting the impulse response after 9 frames, with the same settings and the history kept,
    // must not disturb it. Each call also filters in place.
    rszset(kRate, 2000, 100, History::kClear, state);
    bresonz(start, state, start);
    rszset(kRate, 2000, 100, History::kKeep, state);
    bresonz(rest, state, rest);
    EXPECT_NEAR(gainAt(response, 2000), 1, 0.01);
    // Half the 100 Hz bandwidth away from the centre, the power is halved.
    EXPECT_NEAR(gainAt(response, 2050), std::sqrt(0.5), 0.01);
}

TEST(ProceduralFilters, AllPoleWeighsTheOldestOutputFirst)
{
    AllPoleState state(2), none;
    const Signal fibonacci = {1, 1}, pell = {1, 2};
    Signal out(3);
    // The first coefficient applies to the output two frames back, the second to the latest: 1, 2
    // * 1 = 2, then 1 * 1 + 2 * 2 = 5. The next call continues from 2 and 5, giving 7, 12, 19. A
    // state of order zero passes the input through.
    ballpole(impulse(3), state, pell, out);
    EXPECT_THAT(out, ElementsAre(1, 2, 5));
    ballpole(Signal(3), state, fibonacci, out);
    EXPECT_THAT(out, ElementsAre(7, 12, 19));
    ballpole(impulse(3), none, pell, out);
    EXPECT_THAT(out, ElementsAre(1, 0, 0));
}

}  // namespace
}  // namespace vornic::test
