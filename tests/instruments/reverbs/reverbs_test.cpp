/*
 * Tests four reverbs, mostly by sending a single click through them and reading the result: the
 * first frame above a threshold gives the delay, and the fall of the tail gives the reverb time.
 * The dry part is turned off or far down where the tail is measured, because it would hide the
 * tail's start. Several tests run at 44100 and 96000 Hz to tell delays fixed in frames from those
 * that follow the rate. Settings are checked twice over: bad ones refuse the note at its start,
 * while those that go out of range during a note are adjusted with a warning.
 */
#include "base/messages.h"
#include "support/Host.h"
#include "support/timing.h"

#include <gmock/gmock.h>

#include <chrono>

namespace vornic::test {
namespace {

using testing::HasSubstr;

/// An impulse of full scale at the input's first frame, then silence.
Sound click(int channels = 1, int frames = 44100)
{
    return Sound(channels, impulse(frames, 32768));
}

/// Renders a score and checks that what reaches the output is finite, and, when timings are asked
/// for, that it runs at least 50 times faster than real time.
Sound timed(Host& host, const std::string& score)
{
    // The clock covers the whole call to play(), parsing included. A factor of 50 leaves 20 ms for
    // each second of sound.
    const auto begin = std::chrono::steady_clock::now();
    const Sound sound = host.play(score);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begin;
    if (timingsCount()) {
        const double seconds = double(sound[0].size()) / kRate;
        EXPECT_LT(spent.count() * 50, seconds) << score;
    }
    for (const Signal& channel : sound)
        EXPECT_TRUE(allFinite(channel)) << score;
    return sound;
}

// ---- FREEVERB ----

TEST(FREEVERB, TheWetSignalStartsAfterTheShortestCombAndThePredelay)
{
    for (const float rate : {44100.0f, 96000.0f}) {
        Host host({.rate = rate});
        host.setInput(click());
        const double predelay = 0.05;
        const Sound sound =
            host.play(formatted("FREEVERB(0, 0, 0.2, 1, 0.5, %g, 0.5, 50, 0, 100, 100)", predelay));
        // Only the predelay follows the rate. The combs stay at 1116 frames on the left and 1139
        // on the right at both rates, so the left side starts at 1116 + 2205 = 3321 at 44100 Hz
        // and at 1116 + 4800 = 5916 at 96000 Hz.
        const int offset = int(predelay * rate + 0.5);
        EXPECT_EQ(indicesAbove(sound[0], 1e-3).front(), 1116 + offset) << rate;
        EXPECT_EQ(indicesAbove(sound[1], 1e-3).front(), 1139 + offset) << rate;
    }
}

TEST(FREEVERB, TheRoomSizeSetsTheDecay)
{
    // With no damping each comb's loop has the gain g = 0.7 + 0.28 r, and loses 20 log10(g) dB in
    // each trip round it; over the range measured the combs' mean length (1380.5 samples) rules.
    for (const double room : {0.5, 0.9}) {
        Host host;
        host.setInput(click());
        const Sound sound =
            timed(host, formatted("FREEVERB(0, 0, 0.1, 1, %g, 0, 4, 0, 0, 100, 100)", room));
        // For a room of 0.5 the gain is 0.84, a loss of 1.51 dB a trip. 60 dB then take 39.6 trips
        // of 1380.5 frames, about 1.24 s. For 0.9 the gain is 0.952 and the time about 4.4 s.
        const double gain = 0.7 + 0.28 * room;
        const double expected = 60 / (-20 * std::log10(gain)) * 1380.5 / kRate;
        EXPECT_NEAR(decayTime(between(sound[0], 0.1, 4)), expected, expected * 0.1) << room;
    }
}

TEST(FREEVERB, MonoOutputIsTheRightSideAndDryPassesStraight)
{
    Host host({.channels = 1});
    host.setInput({Signal(4410, 1000)});
    const Signal out = host.play("FREEVERB(0, 0, 0.1, 1, 0.5, 0, 0.1, 50, 50, 0, 100)")[0];
    EXPECT_NEAR(out[10], 1000, 1e-3);  // dry 50% is the gain 1, and the wet side is still silent
}

TEST(FREEVERB, APredelayThatFallsTakesItsNewLength)
{
    Host host;
    Signal late(44100, 0);
    // The click comes at 0.5 s, long after the predelay has fallen from 0.3 to 0.01 s in the first
    // tenth of the note. The wet sound must therefore arrive 441 frames late, plus the comb's
    // 1116; a delay line still at its old length would give 13230.
    late[22050] = 32768;
    host.setInput({late});
    const Signal out = host.play(R"(
        pre = maketable("line", "nonorm", 100, 0,0.3, 10,0.01, 100,0.01)
        FREEVERB(0, 0, 1, 1, 0.5, pre, 0.1, 50, 0, 100, 100))")[0];
    EXPECT_EQ(indicesAbove(out, 1e-3).front(), 22050 + 1116 + 441);
}

TEST(FREEVERB, ClampsDuringTheNoteAndWarnsOnce)
{
    Host host;
    host.setInput(click());
    // Both lines start within range and leave it during the note, the size at 3 against 1.07143
    // and the predelay at 1 s against 0.5, so the note is accepted and adjusted later.
    host.play(R"(
        size = maketable("line", "nonorm", 100, 0,0.5, 1,3)
        pre = maketable("line", "nonorm", 100, 0,0.3, 1,1)
        FREEVERB(0, 0, 0.5, 1, size, pre, 0.5, 50, 0, 100, 100))");
    const std::string messages = host.messages();
    for (const char* warning : {"Room size must be between 0 and 1.07143. Adjusting...",
                                "Pre-delay must be between 0 and 0.5 seconds. Adjusting..."}) {
        EXPECT_THAT(messages, HasSubstr(warning));
        // The first and last place found are the same only if the warning was printed once,
        // however many updates were out of range.
        EXPECT_EQ(messages.find(warning), messages.rfind(warning));
    }
}

TEST(FREEVERB, RefusesSettingsOutOfRange)
{
    // The room limit 1.07143 is 0.3 / 0.28, where the comb gain 0.7 + 0.28 r reaches 1 and the
    // loop would no longer decay. The predelay of 22051 frames is one frame beyond half a second.
    const std::pair<std::string, std::string> cases[] = {
        {"FREEVERB(0, 0, 1, 1, -0.1, 0, 1, 50, 50, 50, 50)",
         "Room size must be between 0 and 1.07143."},
        {"FREEVERB(0, 0, 1, 1, 0.5, 22051 / 44100, 1, 50, 50, 50, 50)",
         "Pre-delay must be between 0 and 0.5 seconds."},
        {"FREEVERB(0, 0, 1, 1, 0.5, 0, 1, 101, 50, 50, 50)", "Damp must be between 0 and 100%."},
        {"FREEVERB(0, 0, 1, 1, 0.5, 0, 1, 50, -1, 50, 50)",
         "Dry signal level must be between 0 and 100%."},
        {"FREEVERB(0, 0, 1, 1, 0.5, 0, 1, 50, 50, 200, 50)",
         "Wet signal level must be between 0 and 100%."},
        {"FREEVERB(0, 0, 1, 1, 0.5, 0, 1, 50, 50, 50, -5)", "Width must be between 0 and 100%."}};
    Host host;
    host.setInput(click());
    for (const auto& [call, complaint] : cases)
        EXPECT_THAT(host.refusal(call), HasSubstr(complaint)) << call;
    // Exactly 22050 frames of predelay are still accepted. A room size above the limit is lowered
    // with a warning even at the start, whereas the negative one above refuses the note.
    host.play("FREEVERB(0, 0, 0.1, 1, 2, 22050 / 44100, 0.1, 0, 100, 0, 100)");
    EXPECT_THAT(host.messages(), HasSubstr("Room size cannot be greater than 1.07143. Adjusting"));
}

// ---- GVERB ----

TEST(GVERB, DecaysInTheReverbTimeAtBothRates)
{
    for (const float rate : {44100.0f, 96000.0f})
        for (const double time : {1.0, 3.0}) {
            Host host({.rate = rate});
            host.setInput(click());
            // The dry and early levels are at -90 dB and the tail at 0 dB, so the slope measured
            // belongs to the tail. The ring-out of 1.5 times the reverb time leaves enough of it
            // to measure.
            const Sound sound =
                timed(host, formatted("GVERB(0, 0, 0.1, 1, 50, %g, 0.1, 1, -90, -90, 0, %g)", time,
                                      time * 1.5));
            const double measured = decayTime(between(sound[0], 0.3, time * 1.5, rate), rate);
            EXPECT_NEAR(measured, time, time * 0.15) << rate << " " << time;
        }
}

TEST(GVERB, KeepsWildInputOutOfTheNetworkButPassesItDry)
{
    Host host;
    Signal wild(100, 0);
    wild[0] = 200000;
    host.setInput({wild});
    const Sound sound = host.play("GVERB(0, 0, 0.01, 1, 50, 2, 0.5, 0.5, 0, 0, 0, 1)");
    // The dry level of 0 dB is a gain of 1, so the sample comes out unchanged, beyond the 16-bit
    // range. Everything after the first millisecond must be exactly 0, which shows that none of it
    // entered the delays.
    EXPECT_EQ(sound[0][0], 200000);
    EXPECT_EQ(peak(between(sound[0], 0.001, 1)), 0);
}

TEST(GVERB, RefusesAndClamps)
{
    const std::pair<std::string, std::string> cases[] = {
        {"GVERB(0, 0, 1, 1, 0.5, 2, 0.5, 0.5, 0, 0, 0, 1)", "bogus roomsize: 0.500000"},
        {"GVERB(0, 0, 1, 1, 50, 0.05, 0.5, 0.5, 0, 0, 0, 1)", "bad revtime: 0.050000"},
        {"GVERB(0, 0, 1, 1, 50, 2, 1.5, 0.5, 0, 0, 0, 1)", "incorrect damping: 1.500000"},
        {"GVERB(0, 0, 1, 1, 50, 2, 0.5, -1, 0, 0, 0, 1)", "input bandwith problem: -1.000000"},
        {"GVERB(0, 0, 1, 1, 50, 2, 0.5, 0.5, 1, 0, 0, 1)", "dry level wrong: 1.000000"},
        {"GVERB(0, 0, 1, 1, 50, 2, 0.5, 0.5, 0, -91, 0, 1)",
         "problem with early reflection level: -91.000000"},
        {"GVERB(0, 0, 1, 1, 50, 2, 0.5, 0.5, 0, 0, 3, 1)", "bogus tail level: 3.000000"},
        {"GVERB(0, 0, 1, 1, 50, 2, 0.5, 0.5, 0, 0, 0, 1, 1)", "You asked for channel 1"}};
    Host host;
    host.setInput(click());
    // The messages are matched letter for letter, spelling included, and show the rejected value
    // with six decimals.
    for (const auto& [call, complaint] : cases)
        EXPECT_THAT(host.refusal(call), HasSubstr(complaint)) << call;

    // The room size falls from 50 to 0 during the note and so drops below what is accepted at the
    // start. The note must go on, with the complaint printed a single time.
    host.play(R"(GVERB(0, 0, 0.2, 1, maketable("line", "nonorm", 10, 0,50, 1,0), 2, 0.5, 0.5,
                       0, 0, 0, 0.1))");
    const std::string messages = host.messages();
    EXPECT_THAT(messages, HasSubstr("bogus roomsize"));
    EXPECT_EQ(messages.find("bogus roomsize"), messages.rfind("bogus roomsize"));
}

TEST(GVERB, NeedsStereoOutput)
{
    EXPECT_THAT(Host({.channels = 1}).refusal("GVERB(0, 0, 1, 1, 50, 2, 0.5, 0.5, 0, 0, 0, 1)"),
                HasSubstr("stereo output required"));
}

// ---- REV ----

TEST(REV, EachTypeDecaysInItsReverbTime)
{
    for (const float rate : {44100.0f, 96000.0f})
        for (const int type : {1, 2, 3}) {
            Host host({.rate = rate});
            host.setInput(click());
            const Sound sound = timed(host, formatted("REV(0, 0, 0.05, 1, %d, 1.5, 1, 0)", type));
            // The note lasts its 0.05 s of input plus the reverb time of 1.5 s.
            EXPECT_NEAR(double(sound[0].size()) / rate, 1.55, 0.01);
            const double measured = decayTime(between(sound[0], 0.1, 1.55, rate), rate);
            // The tolerance is a fifth of the reverb time, and holds for all three types at both
            // rates.
            EXPECT_NEAR(measured, 1.5, 0.3) << rate << " type " << type;
        }
}

TEST(REV, MonoOutputIsTheMeanOfTheSides)
{
    Host host({.channels = 1});
    host.setInput({Signal(100, 1000)});
    // With no reverb mixed in, both sides carry 1000. Their mean is 1000 as well, while a plain
    // sum would give 2000.
    EXPECT_NEAR(host.play("REV(0, 0, 0.01, 1, 1, 0.5, 0, 0)")[0][10], 1000, 1e-2);
}

TEST(REV, Refuses)
{
    const std::pair<std::string, std::string> cases[] = {
        {"REV(0, 0, 1, 1, 4, 1, 0.5, 0)", "Unknown reverb type 4."},
        {"REV(0, 0, 1, 1, 1, -1, 0.5, 0)", "Reverb time must not be negative."},
        {"REV(0, 0, 1, 1, 1, 1, 0.5, 1)", "You asked for channel 1 of a 1-channel file"},
        {"REV(0, 0, 1, 1, 1, 1, 0.5, -1)", "You asked for channel -1 of a 1-channel file"}};
    Host host;
    host.setInput(click());
    for (const auto& [call, complaint] : cases)
        EXPECT_THAT(host.refusal(call), HasSubstr(complaint)) << call;
}

// ---- REVERBIT ----

TEST(REVERBIT, DelaysTheRightWetSignalAndDecaysInTheReverbTime)
{
    for (const float rate : {44100.0f, 96000.0f}) {
        Host host({.rate = rate});
        host.setInput(click());
        const Sound sound = timed(host, "REVERBIT(0, 0, 0.01, 1, 2, 1, 0.05, 0, 0, 2.5)");
        // The shortest comb (0.0297 s) speaks first; one sample is lost to the read after the
        // write.
        const int comb = int(0.0297f * rate + 0.5f);
        // The window drops the first millisecond, 44 frames at 44100 Hz, so the same number is
        // taken off the expected index. The left side is expected at 1310 - 44 = 1266, and the
        // right at 1310 + 2205 - 1 - 44 = 3470.
        EXPECT_EQ(indicesAbove(between(sound[0], 0.001, 1, rate), 1e-3).front(),
                  comb - int(0.001 * rate + 0.5))
            << rate;
        EXPECT_EQ(indicesAbove(between(sound[1], 0.001, 1, rate), 1e-3).front(),
                  comb + int(0.05 * rate + 0.5) - 1 - int(0.001 * rate + 0.5))
            << rate;
        EXPECT_NEAR(decayTime(between(sound[0], 0.1, 2.5, rate), rate), 2, 0.3) << rate;
    }
}

TEST(REVERBIT, DryOnlyAtNoPercentAndRefuses)
{
    Host host;
    host.setInput({Signal(441, 1000)});
    const Sound dry = host.play("REVERBIT(0, 0, 0.01, 1, 1, 0, 0.01, 0, 0, 0.1)");
    EXPECT_NEAR(dry[0][100], 1000, 1e-3);
    EXPECT_NEAR(dry[1][100], 1000, 1e-3);
    // Without any reverb nothing may follow the end of the input at 0.01 s, although the note
    // rings on for another 0.1 s.
    EXPECT_EQ(peak(between(dry[0], 0.011, 0.1)), 0);
    // A cutoff of 0 turns the filter off and says so; a negative one, in the cases below, refuses
    // the note.
    EXPECT_THAT(host.messages(), HasSubstr("Low-pass filter disabled."));

    const std::pair<std::string, std::string> cases[] = {
        {"REVERBIT(0, 0, 1, 1, 0, 0.5, 0.1, 0)", "Reverb time must be greater than 0."},
        {"REVERBIT(0, 0, 1, 1, 1, 1.5, 0.1, 0)",
         "Reverb percent must be between 0 and 1 inclusive."},
        {"REVERBIT(0, 0, 1, 1, 1, 0.5, 0, 0)", "Right chan delay time must be greater than 0."},
        {"REVERBIT(0, 0, 1, 1, 1, 0.5, 0.1, -1)", "Cutoff frequency should be positive"}};
    for (const auto& [call, complaint] : cases)
        EXPECT_THAT(host.refusal(call), HasSubstr(complaint)) << call;
    EXPECT_THAT(Host({.channels = 1}).refusal("REVERBIT(0, 0, 1, 1, 1, 0.5, 0.1, 0)"),
                HasSubstr("Output must be stereo."));
}

TEST(REVERBIT, ATinyRightDelayAndATimeFallingToZeroAreSafe)
{
    Host host;
    host.setInput(click());
    // The right delay comes to far less than one frame, yet it is above 0 and so accepted. The
    // reverb time starts at 1 and reaches the 0 that would be refused at the start, so the gains
    // derived from it must stay finite; timed() checks that.
    const Sound sound = timed(host, R"(
        REVERBIT(0, 0, 0.5, 1, maketable("line", "nonorm", 10, 0,1, 1,0), 0.5, 0.000000001, 1000, 1, 1))");
    EXPECT_GT(peak(sound[1]), 0);
}

TEST(Reverbs, AllocateNothingInATick)
{
    // Room sizes and reverb time move during three of the notes, so that recalculating the
    // settings is covered as well as plain running.
    EXPECT_EQ(Host::tickAllocations(R"(
        FREEVERB(0, 0, 0.5, 1, maketable("line", "nonorm", 10, 0,0.2, 1,0.9), 0.01, 0.5, 50, 50,
                 50, 50)
        GVERB(0, 0, 0.5, 1, maketable("line", "nonorm", 10, 0,20, 1,80), 2, 0.5, 0.5, 0, -10, -10,
              0.5)
        REV(0, 0, 0.5, 1, 3, 1, 0.5, 0)
        REVERBIT(0, 0, 0.5, 1, maketable("line", "nonorm", 10, 0,1, 1,2), 0.5, 0.05, 3000))",
                                    click()),
              0);
}

}  // namespace
}  // namespace vornic::test
