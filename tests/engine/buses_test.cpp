/*
 * Runs small scores through a Host to check how bus_config routes notes between inputs, aux buses
 * and outputs. link and kSource build chains of notes whose gains multiply along the way, so one
 * output sample tells which paths were mixed and whether a bus was complete when it was read.
 * Other tests follow which binding a note receives, and compare printed messages and error codes.
 * Reading the messages clears them, so some tests do so just to start afresh.
 */
#include "engine/Engine.h"
#include "support/Host.h"
#include "support/scores.h"

#include <gmock/gmock.h>

namespace vornic::test {
namespace {

using testing::HasSubstr;

/// A note that copies one aux bus to another bus.
std::string link(int from, const std::string& to, double gain = 1)
{
    // Two statements, a binding for MIX and one MIX note of 0.01 s under it, so links in one score
    // rebind the same instrument in turn.
    return formatted(R"(bus_config("MIX", "aux %d in", "%s") MIX(0, 0, 0.01, %f, 0) )", from,
                     to.c_str(), gain);
}

const std::string kSource = R"(bus_config("WAVETABLE", "aux 0 out") )" + level(0, 441);

TEST(Buses, AnAuxBusIsCompleteBeforeItIsRead)
{
    Host host;
    // Readers are written before their sources, so score order would read empty buses. The level
    // of 1 reaches aux 3 twice, as 1 * 10 directly and as 1 * 100 through aux 2, and 110 appears
    // only if both arrive first.
    const Sound sound =
        host.play(link(3, "out 0") + link(2, "aux 3 out") + link(1, "aux 3 out", 10) +
                  link(1, "aux 2 out", 100) + link(0, "aux 1 out") + kSource);
    EXPECT_THAT(Samples(sound[0]).first(441), testing::Each(110));
}

TEST(Buses, KeepTheirOrderHoweverOftenAScoreIsParsed)
{
    Host host;
    // The path runs 0, 5, 1, so playing buses by ascending number would fail. Repeating it on one
    // host shows that bindings made again do not disturb the order.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(host.play(link(1, "out 0") + link(5, "aux 1 out") + link(0, "aux 5 out") +
                            kSource)[0][0],
                  1)
            << i;
}

TEST(Buses, ChannelsGoToBusesInTheOrderGiven)
{
    Host host({.channels = 8, .buses = 8});
    // The first bus named receives the pan's share, 4 * 0.25 = 1, and the second the rest, 3.
    // Sorting the buses by number would swap them.
    const Sound sound = host.play(R"(
        bus_config("WAVETABLE", "out 7", "out 2")
        WAVETABLE(0, 0.01, 4, 440, 0.25, {1, 1}, 0))");
    EXPECT_EQ(sound[7][0], 1);
    EXPECT_EQ(sound[2][0], 3);
    EXPECT_THAT(host.messages(), HasSubstr("bus_config:  () => WAVETABLE => (out 7, out 2)\n"));
}

TEST(Buses, ANoteTakesTheConfigurationBoundWhenItIsMade)
{
    // Each note of the same instrument asks again: a binding made between two notes, or one
    // forgotten when the channels shrink, reaches the next note and no earlier one.
    Host host({.channels = 4, .buses = 8});
    const char* const note = "WAVETABLE(%d / 44100, 441 / 44100, 4, 440, 0.25, {1, 1}, 0)\n";
    Sound sound = host.play(R"(bus_config("WAVETABLE", "out 3", "out 2") )" + formatted(note, 0) +
                            formatted(note, 441) + R"(bus_config("WAVETABLE", "out 0", "out 1") )" +
                            formatted(note, 882));
    // Frames 440 and 441 are the last of the first note and the first of the second, which still
    // share a binding; 882 is the first frame after the rebinding.
    const std::pair<int, std::array<float, 4>> frames[] = {
        {0, {0, 0, 3, 1}}, {440, {0, 0, 3, 1}}, {441, {0, 0, 3, 1}}, {882, {1, 3, 0, 0}}};
    for (const auto& [frame, expected] : frames)
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(sound[channel][frame], expected[channel]) << frame << " " << channel;

    host.play(R"(bus_config("WAVETABLE", "out 3", "out 2") )" + formatted(note, 0));
    // With two channels, outputs 3 and 2 no longer exist, so the binding is dropped and the next
    // note gets the default.
    ASSERT_EQ(host.resetAudio({.channels = 2}), VORNIC_SUCCESS);
    // Clears what was printed so far, so that the default line found below must come from the next
    // play.
    host.messages();
    sound = host.play(formatted(note, 0));
    EXPECT_THAT(host.messages(), HasSubstr("default: () => WAVETABLE => (out 0-1)\n"));
    EXPECT_EQ(sound[0][0], 1);
    EXPECT_EQ(sound[1][0], 3);
}

TEST(Buses, ANoteOfTheSameCallTakesTheConfigurationBoundSinceTheLast)
{
    // One call of the score makes all four notes; the second and third take the binding made
    // before the second, and the fourth, after a binding to another name, still has it.
    Host host({.channels = 4, .buses = 8});
    const Sound sound = host.play(R"(
        bus_config("WAVETABLE", "out 0", "out 1")
        for (i = 0; i < 4; i += 1) {
            if i == 1 bus_config("WAVETABLE", "out 3", "out 2")
            if i == 3 bus_config("MIX", "out 1")
            WAVETABLE(i * 441 / 44100, 441 / 44100, 4, 440, 0.25, {1, 1}, 0)
        })");
    // The notes start at frames 0, 441, 882 and 1323. The change from {1, 3} on channels 0 and 1
    // to {3, 1} on channels 2 and 3 must fall exactly at 441.
    const std::pair<int, std::array<float, 4>> frames[] = {{0, {1, 3, 0, 0}},
                                                           {440, {1, 3, 0, 0}},
                                                           {441, {0, 0, 3, 1}},
                                                           {882, {0, 0, 3, 1}},
                                                           {1323, {0, 0, 3, 1}}};
    for (const auto& [frame, expected] : frames)
        for (int channel = 0; channel < 4; ++channel)
            EXPECT_EQ(sound[channel][frame], expected[channel]) << frame << " " << channel;
}

TEST(Buses, TheDefaultIsFrozenAtTheFirstNote)
{
    Host host;
    EXPECT_THAT(host.refusal("MIX(0, 0, 1, 1)"), HasSubstr("default: () => MIX => (out 0-1)\n"));
    host.setInput({impulse(10)});
    // MIX got its default without an input when it was first tried, and keeps it although an input
    // now exists. WAVETABLE, tried for the first time below, gets the input.
    EXPECT_THAT(host.refusal("MIX(0, 0, 1, 1)"), HasSubstr("This instrument requires input"));
    host.parse(level(0, 1));
    EXPECT_THAT(host.messages(), HasSubstr("default: (in 0) => WAVETABLE => (out 0-1)\n"));
}

TEST(Buses, ALoopIsRefusedEvenThroughAReplacedConfiguration)
{
    Host host;
    host.parse(
        R"(bus_config("A", "aux 0 in", "aux 1 out") bus_config("A", "aux 1 in", "aux 2 out"))");
    // The second binding of A replaces the first, but the link from aux 0 to aux 1 still counts:
    // closing 2 to 0 completes the loop 0, 1, 2, 0. The other case feeds a bus straight into
    // itself.
    for (const std::string buses : {R"("aux 2 in", "aux 0 out")", R"("aux 4 in", "aux 4 out")"}) {
        EXPECT_EQ(host.parse(R"(bus_config("B", )" + buses + ")"), VORNIC_SYSTEM_ERROR);
        EXPECT_THAT(host.messages(), HasSubstr("bus_config loop ... config not allowed."));
    }
    engine().graph.print_parents();
    engine().graph.print_children();
    engine().graph.print_play_order();
    // The lists name no bus 4, so the refused bindings left no trace in the graph.
    EXPECT_EQ(host.messages(), "Aux buses w/o aux inputs:   0\nAux buses w/o aux outputs:   2\n"
                               "Output buffer playback order:   1 2\n");
}

TEST(Buses, AreListedByNameInTheOrderTheNamesCameIn)
{
    Host host;
    host.parse(R"(
        bus_config("B", "out 1")
        bus_config("A", "in 1", "chain 0 out")
        bus_config("B", "chain 0-1 in", "out 0"))");
    host.messages();
    // B was bound first and keeps its place when bound again, though its buses are those of the
    // later call. A's chain output is listed as output 0, and B's two chain inputs count as aux
    // inputs.
    engine().graph.print_inst_bus_config();
    EXPECT_EQ(host.messages(), "B\n   in_count=0 :\n   out_count=1 : 0\n   auxin_count=2 : 0 0"
                               "\n   auxout_count=0 :\n"
                               "A\n   in_count=1 : 1\n   out_count=1 : 0\n   auxin_count=0 :"
                               "\n   auxout_count=0 :\n");
}

TEST(Buses, BadConfigurationsAreRefused)
{
    // The second text is a part of the message, not the whole. Channel numbers start at 0, so "out
    // 2" needs three channels and "in 0-3" four. Aux 16 is the last bus accepted, and naming 0-16
    // twice gives 34 inputs where 17 are allowed.
    const std::pair<std::string, std::string> cases[] = {
        {R"("A")", "Wrong number of args."},
        {R"("A", "bus 0")", "Invalid bus specifier: 'bus 0'\n"},
        {R"("A", "aux 0")", "Invalid bus specifier: 'aux 0'\n"},
        {R"("A", "")", "Invalid bus specifier: ''\n"},
        {R"("A", "o")", "'o': exceeded bus count (or negative bus)"},
        {R"("A", "aux -1 out")", "exceeded bus count"},
        {R"("A", "aux 17 out")", "exceeded bus count"},
        {R"("A", "aux 3-1 out")", "exceeded bus count"},
        {R"("A", "out 2")", "You specified 2 output channels in rtsetparams,\nbut this bus_config "
                            "requires 3 channels."},
        {R"("A", "in 0-3")",
         "You specified 2 channels in rtsetparams,\nbut this bus_config requires 4 channels."},
        {R"("A", "aux 0 in", "in 0")", "Can't have 'in' and 'aux-in' buses in same bus_config."},
        {R"("A", "out 0", "aux 0 out")", "Can't have 'out' and 'aux-out' buses"},
        {R"("A", "chain 0 in", "aux 0 in")", "Can't have 'chain-in' and 'aux-in' buses"},
        {R"("A", "out 0", "chain 0 out")",
         "Can't have 'chain-out' combined with any other out type"},
        {R"("A", "aux 0-16 in", "aux 0-16 in")", "only up to 17 inputs"},
        {R"(123456789, "out 0")", "must be given as strings"},
        {R"("A", 123456789)", "must be given as strings"}};
    Host host;
    for (const auto& [arguments, complaint] : cases) {
        // These mistakes return a parameter error, unlike a loop, which returns a system error.
        // One host serves for the whole list, so a refusal must not hinder the next parse.
        EXPECT_EQ(host.parse("bus_config(" + arguments + ")"), VORNIC_PARAM_ERROR) << arguments;
        EXPECT_THAT(host.messages(), HasSubstr(complaint));
    }
}

TEST(Buses, ANoteThatCouldNotBeMixedIsRefused)
{
    Host host;
    // Here the complaint is expected when a note is made under the binding, by the instrument that
    // would have to mix into those buses.
    EXPECT_THAT(host.refusal(R"(bus_config("WAVETABLE", "out 0", "out 0") )" + level(0, 1)),
                HasSubstr("more than once"));
    EXPECT_THAT(host.refusal(R"(bus_config("WAVETABLE", "chain 0 out") )" + level(0, 1)),
                HasSubstr("only be played by a CHAIN"));
}

}  // namespace
}  // namespace vornic::test
