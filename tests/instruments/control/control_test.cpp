/*
 * Plays scores through a host to check the bangs and messages it receives, and the parameter buses
 * that PFSCHED drives. Values of a bus are read either in the score language, where each getPFval
 * call moves the schedule on by one step, or from the sound of a note that uses the bus. The order
 * and number of reads are therefore part of what is tested. The last test counts the memory
 * allocations made while such a score runs.
 */
#include "support/Host.h"

#include <gmock/gmock.h>

namespace vornic::test {
namespace {

using Lists = std::vector<std::vector<float>>;
using testing::HasSubstr;

TEST(HostEvents, OneBangComesInTheBufferOfItsStart)
{
    Host host;
    ASSERT_EQ(host.parse("MAXBANG(0.1)\nMAXBANG(0.101)\nMAXBANG(0.2)\n"), 0);
    std::vector<int> ticks;
    for (int tick = 0; tick < 40; ++tick) {
        host.tick();
        // Adds the current tick once for each bang that is new since the last tick, and changes
        // nothing if there is none.
        ticks.resize(host.bangs, tick);
    }
    // The starts at 0.1 s and 0.101 s, frames 4410 and 4454, both fall in buffer 17, so three
    // calls make two bangs.
    EXPECT_EQ(ticks, (std::vector{4410 / 256, 8820 / 256}));
}

TEST(HostEvents, TheLastMessageOfABufferArrives)
{
    Host host;
    host.play(R"(
        MAXMESSAGE(0, 0.1, -2)
        MAXMESSAGE(0.1, 1, 2, 3)
        MAXMESSAGE(0.101, 4)
        MAXMESSAGE(0.2, 5)
        MAXMESSAGE(0.201)
    )");
    // The messages at 0.1 s and 0.101 s share buffer 17, where {4} replaces {1, 2, 3}. Those at
    // 0.2 s and 0.201 s share buffer 34, where the later one has no values and so adds no list.
    EXPECT_EQ(host.valueLists, (Lists{{0.1f, -2}, {4}}));
}

TEST(PFSCHED, ASecondTakes1001Reads)
{
    Host host;
    ASSERT_EQ(host.parse(R"(
        bus = makeconnection("pfbus", 5, -1)
        PFSCHED(0, 1, 5, maketable("literal", "nonorm", 0, 0, 1000), 1)
        for (i = 0; i < 1000; i += 1) { value = getPFval(bus) }
    )"),
              0);
    // The first read gives 0, so the 1000th, the last in the loop, gives 999. One more read
    // reaches 1000, and the bus is gone after it; the four evaluations must keep this order.
    EXPECT_NEAR(host.eval("value"), 999, 1e-4);
    EXPECT_EQ(host.eval("bus_exists(5)"), 1);
    EXPECT_EQ(host.eval("getPFval(bus)"), 1000);
    EXPECT_EQ(host.eval("bus_exists(5)"), 0);
}

TEST(PFSCHED, PlaysAnyField)
{
    // At 10 steps a second, half a second is five reads. The line from 8 to 0 falls by 1.6 at a
    // time, and its fifth read gives the end value 0, not 1.6. A duration of 0 starts at the end
    // value. In "bus + 1" the field reads the bus that it drives, so each read adds 1 to the
    // initial 8.
    const std::pair<std::string, std::vector<double>> cases[] = {
        {"1, 0, 3", {3, 3}},
        {R"(0, 0, maketable("literal", "nonorm", 0, 1, 2))", {2, 2}},
        {R"(0.5, 0, maketable("linebrk", "dynamic", 9, "now", 8, 0))", {8, 6.4, 4.8, 3.2, 0}},
        {"1, 0, bus + 1", {9, 10, 11}},
        // Records written by hand: generators 6, 18 and 24 all draw lines.
        {R"(0.5, 0, maketable("literal", "nonorm", 0, 0.787878, 18, 4, 10, 0,1, 1,5))",
         {1, 1.8, 2.6, 3.4, 5}},
        {R"(0.5, 0, maketable("literal", "nonorm", 0, 0.787878, 24, 4, 10, 0,1, 1,0.787878))",
         {1, 2.4, 3.8, 5.2, 8}},
    };
    Host host;
    for (const auto& [arguments, expected] : cases) {
        ASSERT_EQ(host.parse("control_rate(10)\nbus = makeconnection(\"pfbus\", 0, 8)\n"
                             "PFSCHED(0, " +
                             arguments + ")\n"),
                  0);
        for (double value : expected)
            EXPECT_NEAR(host.eval("getPFval(bus)"), value, 1e-9) << arguments;
    }
}

TEST(PFSCHED, FadesOutTheLinkedNoteAndEndsNoOther)
{
    Host host;
    const Sound sound = host.play(R"(
        control_rate(441)
        level = makeconnection("pfbus", 1, 1000)
        flat = maketable("literal", "nonorm", 0, 1, 1)
        bus_link(1)
        WAVETABLE(0, 1, 2 * level, 440, 0.5, flat)
        WAVETABLE(0, 1, 7, 440, 0, flat)
        PFSCHED(0, 0.5, 1, maketable("line", "dynamic", 1000, 0,"now", 1,500), 1)
    )");
    // The amplitude 2 × 1000 is split evenly by the pan of 0.5. The note with amplitude 7 and pan
    // 0 is heard only in channel 1.
    EXPECT_EQ(sound[0][0], 1000);
    EXPECT_NEAR(sound[0][11000], 1000 - 500 * 11000 / 22050.0, 0.01);
    // The 221st control point, at frame 22000, ends the fade; the note finishes that buffer
    // on both of its buses.
    EXPECT_EQ(sound[0][22015], 500);
    EXPECT_EQ(sound[1][22015], 507);
    EXPECT_EQ(peak(Samples(sound[0]).subspan(22016)), 0);
    // The second note has no link to the bus, so it plays on to its last frame.
    EXPECT_EQ(sound[1][44099], 7);
}

TEST(PFSCHED, ARefusedCallLeavesTheBusAloneAndAFailedRecordStopsIt)
{
    // The bus plays 3 when the call comes, and is given the value 8 again when it is read.
    const std::tuple<std::string, const char*, double> cases[] = {
        {"0.001, 1, 0, 1", "PFSCHED start time has to be 0.0", 3},
        {"0, 1, 9, 1", "pfbus 9 not connected", 3},
        {"0, 1, 1024, 1", "from 0 to 1023", 3},
        {"0, -1, 0, 1", "duration", 3},
        {"0, 1, 0", "Usage", 3},
        {"0, 1, 0, 0.787878", "dynamic", 8},
        {R"(0, 1, 0, maketable("literal", "nonorm", 0, 0.787878, 6, 2, 10, 0))", "dynamic", 8},
        {R"(0, 1, 0, maketable("literal", "nonorm", 0, 0.787878, 6, 1, 2000000, 0))", "dynamic", 8},
        {R"(0, 1, 0, maketable("literal", "nonorm", 0, 0.787878, 12, 1, 10, 0))",
         "Invalid table type.", 8},
        {R"(0, 1, 0, maketable("line", "dynamic", 10, 0,1, 1))", "maketable", 8},
    };
    Host host;
    for (const auto& [arguments, message, value] : cases) {
        EXPECT_THAT(host.refusal("makeconnection(\"pfbus\", 0, 8)\nPFSCHED(0, 1, 0, 3)\n"
                                 "PFSCHED(" +
                                 arguments + ")\n"),
                    HasSubstr(message));
        // A schedule that still runs overrides the 8 given here. So 3 shows that the first PFSCHED
        // survived, and 8 that nothing drives the bus any more.
        EXPECT_EQ(host.eval("getPFval(makeconnection(\"pfbus\", 0, 8))"), value) << arguments;
    }
}

TEST(ControlInstruments, NeitherTheyNorTheFieldsAllocateInATick)
{
    // PFSCHED sends the whole chain of random, filter and monitor fields to bus 0, which the note
    // reads as its amplitude, so the fields are evaluated inside the counted ticks.
    EXPECT_EQ(Host::tickAllocations(R"(
        steps = maketable("literal", "nonorm", 0, 0, 0.5, 1)
        f = makerandom("gaussian", makeLFO("tri", 3, 10, 20), 0, 1)
        f = makefilter(makefilter(f, "smooth", 30), "delay", maketable("line", "nonorm", 9, 0,0, 1,3))
        f = makefilter(makefilter(f, "map", steps), "constrain", steps, 0.5)
        set_option("clobber = on")
        f = makemonitor(f, "datafile", "/dev/null")
        WAVETABLE(0, 0.9, makeconnection("pfbus", 0, 0), 440, makeconnection("inlet", 1, 0))
        PFSCHED(0, 0.5, 0, f)
        MAXBANG(0.1)
        MAXMESSAGE(0.2, 1, 2, 3)
    )"),
              0);
}

}  // namespace
}  // namespace vornic::test
