/*
 * Tests a bank of resonators and the notes that excite it with noise, pulses or an input signal.
 * setup() describes the bank, which then stays in force for the notes that follow, until another
 * setup() succeeds. Most tests render a score and compare ring time, energy, pitch or pulse
 * positions with values from filter theory. The others check what is printed or refused, and that
 * rendering is fast and free of allocation.
 */
#include "base/messages.h"
#include "support/Host.h"
#include "support/timing.h"

#include <gmock/gmock.h>

#include <cmath>
#include <numbers>
#include <numeric>

namespace vornic::test {
namespace {

using testing::HasSubstr;

/// The time in which a two-pole resonator of this bandwidth in Hz falls by 60 dB.
double ringTime(double bandwidth)
{
    // The amplitude of such a resonator falls as exp(-π · bandwidth · t), and 60 dB is a factor of
    // 1000. A bandwidth of 20 Hz gives 6.908 / 62.83, about 0.11 s.
    return std::log(1000) / (std::numbers::pi * bandwidth);
}

/// Every score here starts with setup(), so the order in which they run does not matter.
Signal mono(const std::string& score, Host&& host = Host({.channels = 1}))
{
    return host.play(score)[0];
}

TEST(setup, DescribesFiltersInTriplesAndPrintsThem)
{
    Host host;
    // A negative centre after the first is a multiple of an earlier one, and a negative bandwidth
    // is a fraction of its own centre: -2 after 440 gives 880 Hz, and -0.05 of that is 44 Hz. A
    // negative first centre has nothing to multiply and loses its sign. The centre 8.00 is read as
    // octave.pitch-class, middle C.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"setup(440, 20, 1, -2, -0.05, 0.5)",
         {"              440.0000    20.0000     1.0000",
          "              880.0000    44.0000     0.5000"}},
        {"setup(-300, -0.1, 2)", {"              300.0000    30.0000     2.0000"}},
        {"setup(8.00, 10, 1)", {"              261.6256    10.0000     1.0000"}},
    };
    for (const auto& [call, lines] : cases) {
        // setup() returns the number of filters it has taken, which here equals the number of
        // lines printed for them.
        EXPECT_EQ(host.eval(call), double(lines.size())) << call;
        const std::string printed = host.messages();
        EXPECT_THAT(printed, HasSubstr("IIR setup:  centerfreq    bandwidth  relative amp"));
        for (const std::string& line : lines)
            EXPECT_THAT(printed, HasSubstr(line + "\n")) << call;
    }
}

TEST(setup, RefusesMoreThan64FiltersAndKeepsTheBankInForce)
{
    const auto triples = [](int count) {
        std::string call = "setup(1000, 10, 1";
        for (int i = 1; i < count; ++i)
            call += ", 2000, 10, 1";
        return call + ")";
    };
    Host host({.channels = 1});
    EXPECT_EQ(host.eval(triples(64)), 64);
    EXPECT_EQ(host.eval("setup(3000, 20, 1)"), 1);
    // Each of the three failing calls, with too many filters, an incomplete triple and a centre of
    // 1/0, returns -1 and must leave the 3000 Hz filter untouched.
    EXPECT_EQ(host.eval(triples(65)), -1);
    EXPECT_THAT(host.messages(), HasSubstr("[IIR setup]:  Can't have more than 64 filters."));
    EXPECT_EQ(host.eval("setup(3000, 20, 1, 2000)"), -1);
    EXPECT_EQ(host.eval("setup(3000, 20, 1, 1/0, 10, 1)"), -1);

    // This score has no setup() of its own on purpose: its pitch shows which bank is in force. Had
    // a refused call been taken even in part, 1000 or 2000 Hz could appear.
    const Signal out = host.play("IINOISE(0, 1, 1000)")[0];
    EXPECT_NEAR(strongestFrequency(out, 500, 5000), 3000, 30);
}

TEST(ResonatorBank, PassesWhiteNoiseAtUnitGainAndRingsForItsBandwidth)
{
    // Uniform noise within ±1000 has an RMS of 1000 / √3.
    const Signal noise = mono("setup(1000, 50, 1) IINOISE(0, 4, 1000)");
    // The first half second is left out so that the filter has settled; at 50 Hz it needs about
    // 0.044 s to ring up or down.
    EXPECT_NEAR(rms(between(noise, 0.5, 4)), 1000 / std::sqrt(3), 30);
    EXPECT_NEAR(strongestFrequency(noise, 200, 5000), 1000, 10);

    // At 0.00, about 1.02 Hz, the only impulse of the first 0.9 s is on frame 0. Each resonator
    // answers it with unit energy, times the square of its gain.
    for (const double bandwidth : {10.0, 40.0}) {
        const Signal ring = mono(formatted(
            "setup(2000, %g, 1, 6000, %g, 0.25) PULSE(0, 0.9, 1000, 0)", bandwidth, bandwidth));
        EXPECT_NEAR(decayTime(ring), ringTime(bandwidth), 0.03 * ringTime(bandwidth));
        // The mean square times the number of frames is the sum of squares. The two centres lie
        // far enough apart for their energies simply to add: 1000² · (1 + 0.25²) = 1,062,500.
        const double energy = std::pow(rms(ring), 2) * ring.size();
        EXPECT_NEAR(energy, 1000 * 1000 * (1 + 0.25 * 0.25), 0.02 * 1e6) << bandwidth;
    }
}

/// The frames at which a wide resonator answers an impulse: its first sample is its largest.
std::vector<int> onsets(const Signal& out)
{
    // Several neighbouring frames of one answer may pass the 0.9 threshold. Only a frame whose
    // predecessor does not pass is kept, so each impulse counts once; frame 0 has no predecessor
    // and stays.
    std::vector<int> at = indicesAbove(out, 0.9 * peak(out));
    std::erase_if(at, [&](int i) { return i > 0 && out[i - 1] > 0.9 * peak(out); });
    return at;
}

TEST(PULSE, MakesAnImpulseOnTheFirstFrameAndThenAtItsPitch)
{
    const std::vector<int> at = onsets(mono("setup(5000, 10000, 1) PULSE(0, 1, 1000, 100)"));
    ASSERT_GE(at.size(), 100u);
    // At 441 frames a period, a pulse due at the very end of the second may fall just inside or
    // just outside it.
    EXPECT_LE(at.size(), 101u);
    EXPECT_EQ(at[0], 0);
    for (size_t i = 1; i < at.size(); ++i)
        ASSERT_NEAR(at[i] - at[i - 1], 441, 1) << i;
    // Single gaps may be rounded by a frame, but the mean gap may not drift. As the first onset is
    // frame 0, the last one divided by the number of gaps is that mean.
    EXPECT_NEAR(double(at.back()) / (at.size() - 1), 441, 0.1);
}

TEST(BUZZ, PulsesTwiceInEachCycleOfItsSineTable)
{
    const Signal out = mono("setup(5000, 10000, 1) BUZZ(0, 1, 1000, 500)");
    EXPECT_NEAR(strongestFrequency(out, 300, 1500), 1000, 1);
    // 0.01 as octave.pitch-class, about 1.08 Hz.
    const std::vector<int> slow = onsets(mono("setup(5000, 10000, 1) BUZZ(0, 1, 1000, 0)"));
    ASSERT_GE(slow.size(), 2u);
    EXPECT_NEAR(slow[1] - slow[0], 44100 / (2 * 1.0834), 30);

    // The third harmonic of the pulse, an octave up, folds back to 6 × p3 - 44100 Hz, where a low
    // resonator passes it, while 3 × p3 is below half the rate. At 7350 Hz it is not, and no
    // harmonic falls at 0 Hz.
    const Signal below = mono("setup(20, 1000, 1) BUZZ(0, 1, 1000, 7340)");
    // Six times 7340 is 44040, which folds back to 60 Hz.
    EXPECT_GT(amplitudeAt(between(below, 0, 1), 60), 100);
    const Signal at = mono("setup(20, 1000, 1) BUZZ(0, 1, 1000, 7350)");
    // Six times 7350 is exactly 44100, which would fold to 0 Hz, so the mean of the first second
    // is what would give it away.
    EXPECT_LT(std::abs(std::accumulate(at.begin(), at.begin() + 44100, 0.0)) / 44100, 1);

    // Above half the rate not one harmonic fits; one is played.
    const Signal high = mono("setup(5000, 10000, 1) BUZZ(0, 1, 1000, 30000)");
    EXPECT_TRUE(allFinite(high));
    EXPECT_GT(peak(high), 10);
}

TEST(INPUTSIG, ResonatesTheChannelItIsGiven)
{
    Host host({.channels = 1});
    // Channel 0 is silent and channel 1 holds the impulse, so reading the wrong channel changes
    // the result completely.
    host.setInput({Signal(44100), impulse(44100, 1000)});
    const Signal ring = host.play("setup(1500, 20, 1) INPUTSIG(0, 0, 0.9, 1, 1)")[0];
    EXPECT_NEAR(decayTime(ring), ringTime(20), 0.03 * ringTime(20));
    EXPECT_NEAR(strongestFrequency(ring, 200, 5000), 1500, 5);
    EXPECT_EQ(peak(host.play("INPUTSIG(0, 0, 0.5, 1, 0)")[0]), 0);

    for (const char* channel : {"2", "-1"})
        EXPECT_THAT(host.refusal(std::string("INPUTSIG(0, 0, 0.5, 1, ") + channel + ")"),
                    HasSubstr(formatted("[INPUTSIG]:  You asked for channel %s of a 2-channel "
                                        "input.",
                                        channel)));
}

TEST(ResonatorBank, NotesRefuseWithoutFiltersOrWithMoreThanTwoOutputs)
{
    const char* notes[] = {"BUZZ(0, 1, 1000, 440)", "PULSE(0, 1, 1000, 440)", "IINOISE(0, 1, 1000)",
                           "INPUTSIG(0, 0, 1, 1)"};
    for (const char* note : notes) {
        // The name is the text before the parenthesis, and serves both for the bus_config() call
        // and for the prefix of the message.
        const std::string name(note, std::string_view(note).find('('));
        Host host({.channels = 4});
        host.setInput({Signal(100)});
        // An empty setup() clears the bank. With four outputs and no filters both complaints
        // apply, and the one about outputs comes first. Each step below then removes one obstacle,
        // until the note is accepted.
        host.parse("setup()");
        EXPECT_THAT(host.refusal(note), HasSubstr("Can't handle more than 2 output channels."));
        host.parse(formatted(R"(bus_config("%s", "in 0", "out 0-1"))", name.c_str()));
        EXPECT_THAT(host.refusal(note),
                    HasSubstr("[" + name + "]:  You must call setup() first to describe filters."));
        host.parse("setup(1000, 10, 1)");
        EXPECT_EQ(host.parse(note), 0) << note;
    }
    Host host;
    EXPECT_THAT(host.refusal("setup(1000, 10, 1) makegen(2, 10, 512, 1) BUZZ(0, 1, 1, 440)"),
                HasSubstr("[BUZZ]:  Wavetable must have exactly 1024 values."));
    host.parse("makegen(2, 10, 1024, 1)");  // numbered tables outlive the engine
}

TEST(ResonatorBank, UnderFastUpdateOnlyTheEnvelopeMoves)
{
    const std::string note = R"(setup(5000, 10000, 1)
        PULSE(0, 1, maketable("line", "nonorm", 2, 0,1000, 1,0),
              maketable("line", "nonorm", 2, 0,100, 1,200)))";
    Host host({.channels = 1});
    const Signal moving = host.play(note)[0];
    // The pitch glides from 100 to 200 Hz, so it passes 180 to 200 Hz in this window, with 190 in
    // the middle.
    EXPECT_NEAR(strongestFrequency(between(moving, 0.8, 1), 50, 300), 190, 10);
    host.parse(R"(set_option("fast_update = true"))");
    const Signal fast = host.play(note)[0];
    EXPECT_NEAR(strongestFrequency(between(fast, 0.8, 1), 50, 300), 100, 2);
    // Halfway through, the amplitude line has fallen from 1000 to 500, so the envelope is still
    // followed while the pitch stays at 100 Hz. Each window of 0.02 s is long enough to hold a
    // pulse.
    EXPECT_NEAR(peak(between(fast, 0.5, 0.52)), 0.5 * peak(between(fast, 0, 0.02)), 0.03 * fast[0]);
}

TEST(ResonatorBank, NotesRenderFastAndAllocateNothingInATick)
{
    // BUZZ needs table 2 with 1024 values, so the bank's score makes it before the notes run.
    const std::string bank = "makegen(2, 10, 1024, 1)\n"
                             "setup(300, 20, 1, 700, 20, 0.5, 1100, 30, 0.3, 2500, 50, 0.2)\n";
    const char* notes[] = {"BUZZ(0, 10, 1000, 220)", "PULSE(0, 10, 1000, 220)",
                           "IINOISE(0, 10, 1000)", "INPUTSIG(0, 0, 10, 1)"};
    expectFastAndAllocationFree(bank, notes, 10, {Signal(441000, 100)});
}

}  // namespace
}  // namespace vornic::test
