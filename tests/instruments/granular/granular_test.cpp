/*
 * Plays short scores for four granular instruments through a Host and measures the sound that
 * comes back. The output is cut into stretches of nonzero frames, and grain counts, lengths, pans
 * and frequencies are taken from those stretches, which works only where a zero frame parts one
 * grain from the next. Flat waveforms and envelopes make a grain's samples show its gain directly,
 * while sines are used where pitch is measured. Random draws are checked by their share or count
 * within about three standard deviations, or by repeating a seed. Refusals are checked by the text
 * of the complaint.
 */
#include "base/messages.h"
#include "support/Host.h"
#include "support/timing.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

namespace vornic::test {
namespace {

using testing::HasSubstr;

/// Numbered tables outlive the engine, so each score here makes those that it relies on.
const std::string kFlatTables = R"(
    makegen(1, 7, 1000, 1, 1000, 1)
    makegen(2, 7, 1024, 1, 1024, 1)
    makegen(3, 7, 1000, 1, 1000, 1)
)";

/// A stretch of frames that are all nonzero.
struct Stretch {
    // The first frame's index and the number of frames, so first + length is one past the last.
    int first, length;
};

// One pass over the samples: {0, 5, 6, 0, 7} gives {1, 2} and {4, 1}. A single zero inside a grain
// splits it in two, and grains that touch without a zero between them count as one. Silent or
// empty input gives an empty list.
std::vector<Stretch> runs(Samples out)
{
    std::vector<Stretch> found;
    for (int i = 0; i < std::ssize(out); ++i)
        if (out[i] != 0) {
            // A nonzero frame that does not directly follow the last stretch opens a new one. It
            // opens with length 0 because the increment below counts this frame, whether the
            // stretch is new or continued.
            if (found.empty() || found.back().first + found.back().length != i)
                found.push_back({i, 0});
            ++found.back().length;
        }
    return found;
}

// ---- SGRANR and STGRANR ----

TEST(SGRANR, PutsOneGrainIntoEachSlotOfABuffer)
{
    // Slots of 128 frames, two to each buffer of 256, with grains of 100 frames, of which the
    // first is silent.
    Host host({.channels = 1, .frames = 256});
    // Durations of 100.5 frames, not 100, keep a rounding error in the division from dropping the
    // whole number of frames to 99.
    const Signal out = host.play(kFlatTables + R"(
        SGRANR(0, 1, 1000, 128 / 44100, 0,0.5,1,1, 100.5 / 44100,100.5 / 44100,100.5 / 44100,1,
               0,0,0,1, 440,440,440,1, 0, 1))")[0];
    const std::vector<Stretch> grains = runs(out);
    // Integer arithmetic gives 344 slots in the second, and the tolerance of 2 covers the partly
    // used buffer at the end.
    EXPECT_NEAR(grains.size(), 2 * 44100 / 256, 2);
    for (const Stretch& grain : grains) {
        ASSERT_EQ(grain.length, 99) << grain.first;
        // The first and last sounding frames must fall in the same slot of 128. A grain first
        // heard at frame 29 ends at 127 and passes; one first heard at 30 ends at 128, in the next
        // slot, and fails.
        ASSERT_EQ(grain.first / 128, (grain.first + 98) / 128) << grain.first;
    }
}

TEST(SGRANR, FillsABufferShorterThanItsSlotOnlyAsOftenAsTheSlotFits)
{
    Host host({.channels = 1, .frames = 512});
    const Signal out = host.play(kFlatTables + R"(
        SGRANR(0, 20, 1000, 0.1, 0,0.5,1,1, 0.005,0.005,0.005,1, 0,0,0,1, 440,440,440,1, 0, 3))")
                           [0];
    // A slot is 4410 frames, so a buffer of 512 should start a grain with a chance of 512 / 4410,
    // about 0.116. Over 1722 buffers that makes about 200 grains, one for each 0.1 s of the 20 s.
    // A grain in each buffer would give a count near 1722 instead.
    const double expected = 20 * 44100 / 512 * (512 / 4410.0);
    EXPECT_NEAR(runs(out).size(), expected, 40);  // three standard deviations
}

TEST(SGRANR, PlaysTheRestOfALongGrainInTheNextBuffersUnderItsWholeEnvelope)
{
    // A grain of 2205 frames spans more than eight of these buffers. The envelope is a rising line
    // over a flat waveform, so the samples must climb throughout: an envelope begun afresh at a
    // buffer's edge would show as a fall.
    Host host({.channels = 1, .frames = 256});
    const Signal out = host.play(kFlatTables + R"(
        makegen(3, 7, 1000, 0, 1000, 1)
        SGRANR(0, 3, 1000, 0.1, 0,0.5,1,1, 0.05,0.05,0.05,1, 0,0,0,1, 440,440,440,1, 0, 5))")[0];
    const std::vector<Stretch> grains = runs(out);
    // Without this the loop below could pass by finding no grains at all.
    ASSERT_GT(grains.size(), 3u);
    for (const Stretch& grain : grains) {
        // A grain that reaches the end of the note may be cut short there, so its length says
        // nothing.
        if (grain.first + grain.length >= 3 * 44100)
            break;
        ASSERT_EQ(grain.length, 2204) << grain.first;  // 0.05 s, less the silent first frame
        for (int i = 1; i < grain.length; ++i)
            ASSERT_GT(out[grain.first + i], out[grain.first + i - 1]) << grain.first << " " << i;
        EXPECT_NEAR(out[grain.first + grain.length - 1], 1000, 2);
    }
}

/// The share of channel 0 in each grain.
std::vector<double> pans(const Sound& sound)
{
    std::vector<double> found;
    // Grains are located on channel 1, so one that lies wholly on channel 0 is not found. In
    // exchange, channel 1 is nonzero at the frame read below. With flat tables that one frame is
    // enough: 250 on the left and 750 on the right give 0.25.
    for (const Stretch& grain : runs(sound[1])) {
        const int middle = grain.first + grain.length / 2;
        found.push_back(sound[0][middle] / (sound[0][middle] + sound[1][middle]));
    }
    return found;
}

TEST(SGRANR, DrawsFromASpreadThatItsTightnessShapes)
{
    for (const double tightness : {0.3, 1.0, 3.0}) {
        const std::vector<double> drawn = pans(Host().play(kFlatTables + formatted(R"(
            SGRANR(0, 10, 1000, 0.01, 0,0.5,1,1, 0.005,0.005,0.005,1, 0,0.5,1,%g,
                   440,440,440,1, 0, 7))",
                                                                                   tightness)));
        // Ten seconds at a grain each 0.01 s should give about 1000. With 900 or more, three
        // standard deviations of a share near one half stay within the 0.05 allowed below.
        ASSERT_GT(drawn.size(), 900u);
        const double inner =
            std::ranges::count_if(drawn, [](double pan) { return pan > 0.25 && pan < 0.75; });
        // The distance from the middle goes as an even draw raised to the tightness, so the part
        // within half of the full distance is 0.5 to the power 1 / tightness: about 0.10 at 0.3,
        // 0.50 at 1 and 0.79 at 3.
        EXPECT_NEAR(inner / drawn.size(), std::pow(0.5, 1 / tightness), 0.05) << tightness;
    }
    // Below 0 nothing lands inside, and the middle is taken.
    for (const double pan : pans(Host().play(kFlatTables + R"(
            SGRANR(0, 1, 1000, 0.01, 0,0.5,1,1, 0.005,0.005,0.005,1, 0.2,0.5,1,-1,
                   440,440,440,1, 0, 7))")))
        ASSERT_NEAR(pan, 0.5, 1e-4);
}

/// The frequency within a stretch, from its first and last upward crossings of zero.
double frequencyWithin(Samples out, Stretch stretch)
{
    // Each crossing is placed between two samples by a straight line: -1 at frame 9 and 3 at frame
    // 10 cross at 10 - 3 / 4 = 9.25. Three crossings 100 frames apart are two periods in 200
    // frames, which gives kRate / 100. With fewer than two crossings there is no period to
    // measure, and the result is 0.
    std::vector<double> crossings;
    for (int i = stretch.first + 1; i < stretch.first + stretch.length; ++i)
        if (out[i - 1] < 0 && out[i] >= 0)
            crossings.push_back(i - out[i] / (out[i] - out[i - 1]));
    if (crossings.size() < 2)
        return 0;
    return kRate * (crossings.size() - 1) / (crossings.back() - crossings.front());
}

TEST(SGRANR, PlaysItsWaveformAtTheFrequenciesDrawnAndRepeatsItsSeed)
{
    // Left open are the four frequency fields and the seed. The note puts a sine in slot 2 over
    // the flat table made earlier, since a constant waveform has no crossings to measure.
    const std::string note = R"(
        makegen(2, 10, 1024, 1)
        SGRANR(0, 2, 1000, 0.02, 0,0.5,1,1, 0.015,0.019,0.019,1, 0,0,0,1, %s, 0, %d))";
    Host host({.channels = 1, .frames = 1024});
    host.parse(kFlatTables);
    // 8.09 is a pitch in octave and semitones, the A at 440 Hz, while the notes further down give
    // their frequencies in hertz.
    const Signal a = host.play(formatted(note.c_str(), "8.09,8.09,8.09,1", 1))[0];
    const std::vector<Stretch> grains = runs(a);
    ASSERT_GT(grains.size(), 50u);
    for (const Stretch& grain : grains)
        ASSERT_NEAR(frequencyWithin(a, grain), 440, 0.5) << grain.first;
    const Signal wide = host.play(formatted(note.c_str(), "300,600,900,1", 1))[0];
    // The same host plays both notes, so equality also shows that the first one leaves nothing
    // behind in the random sequence of the second.
    EXPECT_EQ(wide, host.play(formatted(note.c_str(), "300,600,900,1", 1))[0]);
    EXPECT_NE(wide, host.play(formatted(note.c_str(), "300,600,900,1", 2))[0]);
}

TEST(SGRANR, RefusesWhatItCannotPlay)
{
    // Everything after the rate, with durations of up to 0.2 s. A rate of 0.1 is therefore refused
    // for its grains.
    const std::string grains = "0,0.5,1,1, 0.05,0.1,0.2,1, 0,0.5,1,1, 440,440,440,1, 0, 1";
    Host host;
    host.parse(kFlatTables);
    const std::pair<std::string, std::string> cases[] = {
        {"SGRANR(0, 1, 1000, 0.1, " + grains + ")",
         "[SGRANR]:  Grain durations 0.200000 sec. are larger than rate: 0.100000 seconds per "
         "grain."},
        {"SGRANR(0, 1, 1000, 0, 0,0.5,1,1, 0,0,0,1, 0,0.5,1,1, 440,440,440,1, 0, 1)",
         "[SGRANR]:  The rate must be at least one frame."},
        {"SGRANR(0, 1, 1000, 0.3, 0,0.5,1,1, 0,0,0,1, 0,0.5,1,1, 440,440,440,1/0, 0, 1)",
         "[SGRANR]:  p[19] must be a finite number."},
    };
    for (const auto& [note, complaint] : cases)
        EXPECT_THAT(host.refusal(note), HasSubstr(complaint)) << note;
    // At a rate of 0.3 s the longest grain of 0.2 s fits, which leaves the four channels as the
    // ground for refusal.
    EXPECT_THAT(Host({.channels = 4}).refusal("SGRANR(0, 1, 1000, 0.3, " + grains + ")"),
                HasSubstr("[SGRANR]:  Can't handle more than 2 output channels."));
}

// The three open fields are the low, middle and high transposition. Giving all three the same
// value leaves no spread, so the whole output has one pitch.
const std::string kTransposed = R"(
    STGRANR(0, 0, 1, 1, 0.02, 0,0.5,1,1, 0.015,0.019,0.019,1, 0,0,0,1, %s,%s,%s,1, 0, 1))";

TEST(STGRANR, TransposesItsInputByResampling)
{
    // Intervals are written in octaves and semitones: 0.07 is seven semitones up, about 1498 Hz,
    // and -0.12 is twelve down, an octave.
    const std::pair<const char*, double> cases[] = {
        {"0", 1000}, {"0.07", 1000 * std::pow(2, 7 / 12.0)}, {"-0.12", 500}};
    for (const auto& [interval, hz] : cases) {
        Host host({.channels = 1, .frames = 1024});
        host.setInput({sine(1000, 3 * 44100, 10000)});
        host.parse(kFlatTables);
        const Signal out =
            host.play(formatted(kTransposed.c_str(), interval, interval, interval))[0];
        EXPECT_NEAR(strongestFrequency(out, 200, 3000), hz, hz * 0.002) << interval;
    }
    Host host({.channels = 1, .frames = 1024});
    host.setInput({sine(1000, 3 * 44100, 10000)});
    // 4.01 is four octaves and one semitone, just over the limit, and one bound beyond it is
    // enough for a refusal.
    EXPECT_THAT(host.refusal(formatted(kTransposed.c_str(), "0", "2", "4.01")),
                HasSubstr("[STGRANR]:  Transpositions must not reach more than 4 octaves up."));
}

TEST(STGRANR, PlaysItsGrainsUnderAConstantOneWithoutTables)
{
    // No numbered table is made here. Slots of 128 frames, two to a buffer, each with a grain of
    // 88 frames at its start, ratio 1 and every grain on channel 0.
    Host host({.channels = 2, .frames = 256});
    // Only 512 samples are made, so the remainder by 1000 does not wrap and sample k is simply
    // 32.767 × k. Each output value then tells which input sample it came from.
    Signal ramp(512);
    for (size_t k = 0; k < ramp.size(); ++k)
        ramp[k] = 32.767f * static_cast<float>(k % 1000);
    host.setInput({ramp});
    const Sound out = host.play(
        "STGRANR(0, 0, 0.01161, .8, .0028, 0,0,0,1, .002,.002,.002,1, 1,1,1,1, 0,0,0,1, 0, 1)");
    const std::string messages = host.messages();
    EXPECT_THAT(messages, HasSubstr("STGRANR:  Setting phrase curve to all 1's."));
    EXPECT_THAT(messages, HasSubstr("STGRANR:  Setting grain envelope to all 1's."));
    ASSERT_GE(out[0].size(), 512u);
    // The resampler hands on each input sample two frames late, after two frames of silence.
    for (int frame = 0; frame < 512; ++frame) {
        const int j = frame % 128;
        // Frame 0 of a slot is the grain's silent first frame, 1 to 87 sound, and 88 to 127 are
        // the gap before the next slot. The maximum keeps the frames that come before the
        // resampler's delay has passed at 0, not below it.
        const double expected = j >= 1 && j <= 87 ? 0.8 * 32.767 * std::max(frame - 2, 0) : 0;
        ASSERT_NEAR(out[0][frame], expected, 2e-3) << frame;
        ASSERT_EQ(out[1][frame], 0) << frame;
    }
    // The same rule worked out as plain numbers: 0.8 × 32.767 × 127 for frame 129, and × 129 for
    // frame 131.
    EXPECT_NEAR(out[0][129], 3329.13, 0.01);
    EXPECT_NEAR(out[0][131], 3381.55, 0.01);
}

TEST(STGRANR, ReadsEachFrameOfABusOnce)
{
    Host host({.channels = 1, .frames = 256});
    const Signal out = host.play(kFlatTables + R"(
        bus_config("WAVETABLE", "aux 0 out")
        bus_config("STGRANR", "aux 0 in", "out 0")
        WAVETABLE(0, 1.2, 10000, 441, 0, maketable("wave", 1000, "sine"))
        STGRANR(0, 0, 1, 1, 64 / 44100, 0,0.5,1,1, 0.001,0.001,0.001,1, 0,0,0,1, 0,0,0,1, 0, 1))")
                           [0];
    // The input, a few frames late, is heard in every grain.
    const auto mismatch = [&](int late) {
        // The largest error over the heard frames, supposing the input arrives late by the given
        // number of frames. The grains are unmodified pieces of the one sine, so a bus frame read
        // twice or skipped would shift the phase from there on, and no single delay would fit them
        // all.
        double worst = 0;
        for (int i = 0; i < 44100; ++i)
            if (out[i] != 0)
                worst =
                    std::max(worst, std::abs(out[i] - 10000 * std::sin(2 * std::numbers::pi * 441 *
                                                                       (i - late) / 44100)));
        return worst;
    };
    int best = 0;
    for (int late = 1; late < 5; ++late)
        if (mismatch(late) < mismatch(best))
            best = late;
    // One frame of delay moves this sine by up to 10000 × 2π × 441 / 44100, about 628, so a bound
    // of 20 leaves room for only one delay.
    EXPECT_LT(mismatch(best), 20) << best;
    // Silent output would have a mismatch of 0, so the grains are counted as well; slots of 64
    // frames give about 689 in a second.
    EXPECT_GT(runs(out).size(), 600u);
}

TEST(SlotGranulators, AreSilentForGrainsFarOutsideTheirSlots)
{
    // Durations far below 0, and places far before or after the slot.
    const std::string far = "1000000000000000000000000000000";
    // Multiplied by the frame rate, such a value is beyond any 64-bit integer, and in C++
    // converting it to one is undefined. The range has to be dealt with before a place or duration
    // becomes a frame number.
    const std::string notes[] = {
        "SGRANR(0, 0.5, 1000, 0.01, 0,0.5,1,1, -" + far +
            ",0.004,0.005,1, 0,0,0,1, 440,440,440,1, 0, 1)",
        "SGRANR(0, 0.5, 1000, 0.01, 0,0.5," + far +
            ",1, 0.004,0.004,0.004,1, 0,0,0,1, 440,440,440,1, 0, 1)",
        "STGRANR(0, 0, 0.5, 1, 0.01, -" + far +
            ",0.5,1,1, 0.004,0.004,0.004,1, 0,0,0,1, 0,0,0,1, 0, 1)",
    };
    for (const std::string& note : notes) {
        Host host({.channels = 1});
        host.setInput({sine(500, 44100, 1000)});
        EXPECT_EQ(peak(host.play(kFlatTables + note)[0]), 0) << note;
    }
}

// ---- GRANSYNTH ----

/// A note with its p-fields from the hop on left open, and a sine and a ramp as its tables.
std::string gransynth(const std::string& fields, double seconds = 1)
{
    // The fields start with the waveform, the envelope and the hop, and end with the seed and the
    // two pan bounds. They may name the tables defined here, because the text is parsed as part of
    // the same score. They are inserted as a string, so a caller with open places of its own must
    // fill them first.
    return formatted(R"(
        sine = maketable("wave", 1000, "sine")
        flat = maketable("literal", "nonorm", 2, 1, 1)
        ramp = maketable("line", 1000, 0,0, 1,1)
        hann = maketable("window", 1000, "hanning")
        GRANSYNTH(0, %g, 1000, %s))",
                     seconds, fields.c_str());
}

TEST(GRANSYNTH, ReadsItsEnvelopeOnceOverEachGrainAtTheHop)
{
    // The flat waveform leaves the ramp as the whole output, so samples can be compared with table
    // places. At i = 1100 the value is about 499.4.
    const Signal out =
        Host({.channels = 1}).play(gransynth("flat, ramp, 0.1, 0, 0.05, 0.05, 1, 1, 8"))[0];
    for (int grain = 0; grain < 44100; grain += 4410) {
        // Table place i × 1000 / 2205 of a line from 0 at 0 to 1 at 999.
        for (int i = 0; i < 2200; ++i)
            ASSERT_NEAR(out[grain + i], 1000.0 * i / 2205 * 1000 / 999, 1) << grain << " " << i;
        // A grain of 0.05 s ends after 2205 frames, and the rest of the 4410-frame hop must be
        // exactly zero.
        ASSERT_EQ(peak(Samples(out).subspan(grain + 2205, 4410 - 2205)), 0) << grain;
    }
}

TEST(GRANSYNTH, LetsAGrainWithoutEndPlayBesideTheNext)
{
    // Durations from 1 s to no end: each grain plays to the end of the note. The second starts
    // 4410 frames after the first, inside a block, where its sine is 26.16 cycles behind.
    const Signal out = Host({.channels = 1})
                           .play(gransynth("sine, flat, 0.1, 0, 1, 1/0, 1, 1, 8, 0, 0, 1", 0.3))[0];
    const double behind = 4410 * 261.6256 / kRate;
    EXPECT_NEAR(peak(between(out, 0.01, 0.09)), 1000, 2);
    // Two equal sines a fraction f of a cycle apart add up to a peak of 2 cos(πf) times one of
    // them. Here f is 0.16, which gives about 1745, whereas the first grain alone, measured before
    // 0.1 s, peaks at 1000.
    EXPECT_NEAR(peak(between(out, 0.11, 0.19)),
                1000 * 2 * std::cos(std::numbers::pi * (behind - std::floor(behind))), 5);
}

TEST(GRANSYNTH, PlaysItsPitchSnappedToTheNearestTransposition)
{
    // The pitch field counts in fractions of an octave, so 8.75 is nine semitones above 8, or 440
    // Hz. The transpositions in the list are in semitones: 0, 7 and 12.
    const std::pair<const char*, std::vector<double>> cases[] = {
        {"0", {440}}, {"1", {440, 440 * std::pow(2, 7 / 12.0), 880}}};
    for (const auto& [jitter, pitches] : cases) {
        Host host({.channels = 1});
        host.messages();
        const Signal out = host.play(gransynth(
            formatted("sine, hann, 0.01, 0, 0.05, 0.05, 1, 1, 8.75, {0, 0.07, 0.12}, %s", jitter),
            4))[0];
        // Levels are judged against the untransposed pitch. Each listed pitch must reach a quarter
        // of it, and those between or beyond must stay under a thirtieth, which jitter without
        // snapping would not do.
        const double strongest = amplitudeAt(out, pitches[0]);
        for (const double hz : pitches)
            EXPECT_GT(amplitudeAt(out, hz), strongest / 4) << jitter << " " << hz;
        for (const double hz :
             {370.0, 554.4, 740.0, 1000.0})  // other pitches that jitter might give
            EXPECT_LT(amplitudeAt(out, hz), strongest / 30) << jitter << " " << hz;
    }
}

TEST(GRANSYNTH, RepeatsItsSeedAndBalancesTheCentreOfTheStereoPair)
{
    const std::string grains = "sine, hann, 0.005, 0.002, 0.02, 0.04, 0.2, 1, 8, 0, 0.5, %s";
    const Signal mono = Host({.channels = 1}).play(gransynth(formatted(grains.c_str(), "9")))[0];
    EXPECT_EQ(mono, Host({.channels = 1}).play(gransynth(formatted(grains.c_str(), "9")))[0]);
    EXPECT_NE(mono, Host({.channels = 1}).play(gransynth(formatted(grains.c_str(), "8")))[0]);

    // The pans have a generator of their own, so the other values are drawn as in mono.
    const Sound centred = Host().play(gransynth(formatted(grains.c_str(), "9, 0.5, 0.5")));
    for (size_t i = 0; i < mono.size(); ++i) {
        // A pan in the middle gives each side 1 / √2 of the amplitude, half of the power, so the
        // two together carry as much power as the mono note.
        ASSERT_NEAR(centred[0][i], mono[i] / std::sqrt(2), 1e-3) << i;
        ASSERT_EQ(centred[0][i], centred[1][i]) << i;
    }
}

TEST(GRANSYNTH, ReportsTheVoicesItUsed)
{
    // The report follows how many grains overlap. A grain of 0.01 s lasts 441 frames, so one on
    // each frame would need 441 voices, yet the count stops at 50. A hop longer than the grain
    // needs one voice, and durations below 0 use none.
    const std::pair<const char*, const char*> cases[] = {
        {"sine, hann, 0, 0, 0.01, 0.01, 1, 1, 8", "Used 50 voices"},  // a grain on each frame
        {"sine, hann, 0.1, 0, 0.01, 0.01, 1, 1, 8", "Used 1 voices"},
        {"sine, hann, 0.01, 0, -0.02, -0.01, 1, 1, 8", "Used 0 voices"},
    };
    for (const auto& [fields, report] : cases) {
        Host host;
        host.play(gransynth(fields));
        EXPECT_THAT(host.messages(), HasSubstr("GRANSYNTH:  " + std::string(report) + "\n"))
            << fields;
    }
}

TEST(GRANSYNTH, RefusesWhatItCannotPlay)
{
    Host host;
    // The first two notes have too few fields and one too many. Both get the usage text, of which
    // one case checks the beginning and the other the end.
    const std::pair<std::string, std::string> cases[] = {
        {gransynth("sine, hann, 0.1, 0, 0.01, 0.01, 1"), "Usage:\n  GRANSYNTH(start, dur, amp"},
        {gransynth("sine, hann, 0.1, 0, 0.01, 0.01, 1, 1, 8, 0, 0, 0, 0, 1, 1"),
         "grain_pan_min, grain_pan_max\n"},
        {gransynth("0, hann, 0.1, 0, 0.01, 0.01, 1, 1, 8"),
         "[GRANSYNTH]:  You must create a table containing the oscillator waveform."},
        {gransynth("sine, 0, 0.1, 0, 0.01, 0.01, 1, 1, 8"),
         "[GRANSYNTH]:  You must create a table containing the grain envelope."},
        {gransynth(R"(maketable("literal", 1, 1), hann, 0.1, 0, 0.01, 0.01, 1, 1, 8)"),
         "[GRANSYNTH]:  The waveform table must have at least 2 values."},
    };
    for (const auto& [note, complaint] : cases)
        EXPECT_THAT(host.refusal(note), HasSubstr(complaint)) << note;
    EXPECT_THAT(Host({.channels = 4}).refusal(gransynth("sine, hann, 0.1, 0, 0.01, 0.01, 1, 1, 8")),
                HasSubstr("[GRANSYNTH]:  You can have only mono or stereo output."));
}

// ---- QGRAN ----

/// A note with its p-fields from the grain waveform on left open.
std::string qgran(const std::string& fields, double seconds = 1)
{
    // The open fields run from p7, the waveform, on: a modulation multiplier and index, then pairs
    // of bounds for frequency, rate and level, the density, and the pan. A waveform of 0 falls
    // back on the sine in slot 3.
    return formatted(R"(
        makegen(1, 7, 1000, 1, 1000, 1)
        makegen(3, 10, 1024, 1)
        flat = maketable("literal", "nonorm", 2, 1, 1)
        tri = maketable("line", 1000, 0,0, 1,1, 2,0)
        QGRAN(0, %g, 1000, 1, 0, 0, tri, %s))",
                     seconds, fields.c_str());
}

TEST(QGRAN, PlaysGrainsOfAWholeNumberOfControlPeriodsOneAfterAnother)
{
    // 3 grains a second last (1 + 333) / 1000 s, more than 1000 one period; and one frame more.
    // A bound of 0 gives a rate that is no number, and the shortest grains.
    const std::pair<const char*, int> cases[] = {
        {"3, 3", 14730}, {"5000, 6000", 45}, {"0, 20", 45}};
    // Three grains a second make 334 periods of 1 / 1000 s, or 14729.4 frames, cut to 14729 and
    // one more added. The shortest grain is one period, 44.1 frames, which becomes 45 in the same
    // way.
    for (const auto& [rates, frames] : cases) {
        const Signal out =
            Host({.channels = 1})
                .play(qgran(formatted("flat, 0, 0, 500, 500, %s, 0, 0, 1", rates)))[0];
        for (int start = 0; start + frames < 44100; start += frames) {
            ASSERT_EQ(out[start], 0) << rates << " " << start;
            ASSERT_GT(out[start + 1], 0) << rates << " " << start;
            // The triangle peaks halfway through the grain, and the tolerance is its change over
            // one frame: about 0.14 for the long grains and 44 for the short.
            ASSERT_NEAR(out[start + frames / 2], 1000, 1000.0 * 2 / frames)
                << rates << " " << start;
        }
    }
}

TEST(QGRAN, DrawsFrequencyAndLoudnessFromItsRanges)
{
    Host host({.channels = 1});
    const Signal steady = host.play(qgran("0, 0, 0, 500, 500, 20, 20, -6, -6, 1", 2))[0];
    EXPECT_NEAR(strongestFrequency(steady, 100, 2000), 500, 0.5);
    EXPECT_NEAR(peak(steady), 1000 * std::pow(10, -6 / 20.0), 10);
    EXPECT_EQ(peak(host.play(qgran("0, 0, 0, 500, 500, 20, 20, 0, 0, 0"))[0]), 0);

    // One draw decides whether a grain sounds and how loud it is: at a density of 0.5 only the
    // lower half of the levels, -20 to -10 dB, is heard.
    const Signal half = host.play(qgran("flat, 0, 0, 500, 500, 20, 20, -20, 0, 0.5", 4))[0];
    EXPECT_LE(peak(half), 1000 * std::pow(10, -10 / 20.0));
    EXPECT_GT(peak(half), 1000 * std::pow(10, -12 / 20.0));
    // A rate of 20 gives grains of 51 periods, 0.051 s. Each begins on a zero of the triangle, so
    // two that sound in succession are still counted apart.
    EXPECT_NEAR(runs(half).size(), 4 / 0.051 / 2, 14);  // of 78 grains

    // Evenly in pitch: as many grains from 200 to 400 Hz as from 400 to 800.
    const Signal spread = host.play(qgran("0, 0, 0, 200, 800, 50, 50, 0, 0, 1", 8))[0];
    int lower = 0, upper = 0;
    for (const Stretch& grain : runs(spread)) {
        const double hz = frequencyWithin(spread, grain);
        lower += hz >= 200 && hz < 400;
        upper += hz >= 400 && hz <= 800;
    }
    EXPECT_GT(lower + upper, 300);
    // The range is two octaves with 400 Hz in the middle. Draws spread evenly in hertz would put
    // only a third of the grains below it.
    EXPECT_NEAR(double(lower) / (lower + upper), 0.5, 0.08);
}

TEST(QGRAN, PansByThePowerOfEachSide)
{
    // The second value is the amplitude expected on channel 0. Channel 1 takes what remains of the
    // power, so 0.5 gives about 707 on each side, and 1 puts the whole grain on channel 0.
    const std::pair<const char*, double> cases[] = {{"0.5", std::sqrt(0.5)}, {"1", 1}, {"0", 0}};
    for (const auto& [pan, left] : cases) {
        const Sound out =
            Host().play(qgran(formatted("flat, 0, 0, 500, 500, 20, 20, 0, 0, 1, %s, 0", pan)));
        EXPECT_NEAR(peak(out[0]), 1000 * left, 1) << pan;
        EXPECT_NEAR(peak(out[1]), 1000 * std::sqrt(1 - left * left), 1) << pan;
    }
}

TEST(QGRAN, TakesEachMissingBoundFromItsNumberedTableOrRefuses)
{
    {
        Host stereo;
        EXPECT_THAT(stereo.refusal(qgran("0, 0, 0, 500, 500, 20, 20, 0, 0, 1")),
                    HasSubstr("[QGRAN]:  Either use the pan pfield (p17) or make an old-style gen "
                              "function in slot 13."));
    }
    Host host({.channels = 1});
    EXPECT_THAT(host.refusal(qgran("0, 0, 0")),
                HasSubstr("[QGRAN]:  Either use the min. grain frequency pfield (p10) or make an "
                          "old-style gen function in slot 6."));
    // With modulation switched on in p4, the multiplier becomes a required field. The note makes
    // only table 2; tables 1 and 3 are those that the qgran notes before it made, so the order of
    // these checks matters.
    EXPECT_THAT(host.refusal(R"(
        makegen(2, 7, 1000, 1, 1000, 1)
        QGRAN(0, 1, 1000, 1, 1))"),
                HasSubstr("[QGRAN]:  Either use the modulation frequency multiplier pfield (p8) or "
                          "make an old-style gen function in slot 4."));
    // Mono needs no pan.
    EXPECT_GT(peak(host.play(qgran("0, 0, 0, 500, 500, 20, 20, 0, 0, 1"))[0]), 0);

    // Tables 6 to 12 spread over the note stand in for p10 to p16. A negative slot keeps the
    // values as they are.
    const Signal out = host.play(R"(
        makegen(2, 7, 1000, 1, 1000, 1)
        makegen(-6, 7, 1000, 300, 1000, 600)
        makegen(-7, 7, 1000, 300, 1000, 600)
        makegen(-8, 7, 1000, 20, 1000, 20)
        makegen(-9, 7, 1000, 20, 1000, 20)
        makegen(-10, 7, 1000, 0, 1000, 0)
        makegen(-11, 7, 1000, 0, 1000, 0)
        makegen(12, 7, 1000, 1, 1000, 1)
        QGRAN(0, 2, 1000, 1, 0, 0, 0, 0))")[0];
    // Both bounds follow the same line from 300 to 600 Hz, which leaves nothing to chance. The
    // first half second is centred on 0.25 s of 2, an eighth of the way, or 337.5 Hz; the last is
    // centred on seven eighths, or 562.5 Hz.
    EXPECT_NEAR(strongestFrequency(between(out, 0, 0.5), 100, 2000), 300 + 300 * 0.125, 10);
    EXPECT_NEAR(strongestFrequency(between(out, 1.5, 2), 100, 2000), 300 + 300 * 0.875, 10);
}

TEST(QGRAN, WithFrequencyModulationMakesSidebands)
{
    // Modulation at a fifth of the grain frequency, with an index of 1.
    const Signal out = Host({.channels = 1}).play(R"(
        makegen(1, 7, 1000, 1, 1000, 1)
        QGRAN(0, 2, 1000, 1, 1, 0, maketable("line", 1000, 0,0, 1,1, 2,0),
              maketable("wave", 1000, "sine"), 0.2, 1, 500, 500, 20, 20, 0, 0, 1))")[0];
    // In frequency modulation by a sine, the first sidebands relate to the carrier as the Bessel
    // functions J1 and J0 of the index: 0.440 / 0.765, about 0.575. A modulator at 0.2 × 500 Hz
    // puts them at 400 and 600 Hz.
    const double ratio = std::cyl_bessel_j(1, 1.0) / std::cyl_bessel_j(0, 1.0);
    for (const double hz : {400.0, 600.0})
        EXPECT_NEAR(amplitudeAt(out, hz) / amplitudeAt(out, 500), ratio, 0.05) << hz;
}

// ---- All four ----

TEST(Granulators, RenderFastAndAllocateNothingInATick)
{
    // Slot 2 is made again as a sine, while slots 1 and 3 keep their flat tables.
    const std::string tables = kFlatTables + R"(
        makegen(2, 10, 1024, 1)
        sine = maketable("wave", 1000, "sine")
        hann = maketable("window", 1000, "hanning")
    )";
    const char* notes[] = {
        "SGRANR(0, 10, 1000, 0.01, 0,0.5,1,1, 0.005,0.008,0.009,1, 0,0.5,1,1, 300,440,900,1, 0, 1)",
        "STGRANR(0, 0, 10, 1, 0.01, 0,0.5,1,1, 0.005,0.008,0.009,1, 0,0.5,1,1, -0.12,0,0.12,1, 0, "
        "1)",
        "GRANSYNTH(0, 10, 1000, sine, hann, 0.001, 0.001, 0.02, 0.04, 0.2, 1, 8, 0, 0.5, 3, 0, 1)",
        "QGRAN(0, 10, 1000, 1, 1, 1, hann, sine, 2, 1, 300, 900, 20, 40, -20, 0, 0.9, 0.5, 0.3)",
    };
    // The input lasts twice the ten seconds of the notes, as STGRANR goes up to an octave higher
    // and there uses two input frames for each one it plays.
    expectFastAndAllocationFree(tables, notes, 10, {sine(500, 441000 * 2, 1000)});
}

}  // namespace
}  // namespace vornic::test
