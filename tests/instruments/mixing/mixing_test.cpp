/*
 * Plays MIX and CHAIN on constant or otherwise simple inputs, so that routing, gain and timing can
 * be read straight from sample values. The chain tests share a piece of score that connects a
 * WAVETABLE to a MIX through a chain bus and makes one instrument of each. CHAIN then takes those
 * instruments over, and an instrument already in a chain cannot be used again.
 */
#include "support/Host.h"
#include "support/scores.h"

#include <gmock/gmock.h>

namespace vornic::test {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(MIX, RoutesSumsAndDropsChannels)
{
    Host host;
    host.setInput({Signal(100, 1000), Signal(100, 10)});
    // Each place in the list is an input channel and its value the output channel, with -1
    // dropping it. The gain is 2, so "1, 1" sums to 2 * (1000 + 10) = 2020 on the right. In the
    // last case the second route is left out and counts as 0.
    const std::tuple<std::string, float, float> cases[] = {{"0, 1", 2000, 20},
                                                           {"1, 0", 20, 2000},
                                                           {"1, 1", 0, 2020},
                                                           {"0, -1", 2000, 0},
                                                           {"1", 20, 2000}};
    for (const auto& [routes, left, right] : cases) {
        const Sound sound = host.play("MIX(0, 0, 0.001, 2, " + routes + ")");
        EXPECT_NEAR(sound[0][5], left, 1e-3) << routes;
        EXPECT_NEAR(sound[1][5], right, 1e-3) << routes;
    }
    EXPECT_THAT(
        host.refusal("MIX(0, 0, 1, 1, 0, 2)"),
        HasSubstr("You wanted output channel 2, but have only specified 2 output channels"));
}

TEST(MIX, TakesANegativeDurationAsTheEndTime)
{
    Host host({.channels = 1});
    host.setInput({Signal(44100, 1)});
    // The input is read from 0.25 s to 0.75 s, which makes 0.5 s or 22050 frames. Since the input
    // is 1 throughout, counting the samples that sound gives the length of the note.
    EXPECT_EQ(indicesAbove(host.play("MIX(0, 0.25, -0.75, 1, 0)")[0]).size(), 22050);
}

// The two-point wave {1, 1} gives tone a constant output of 3 for 300 frames, and louder
// multiplies by 10. The start time of 5 given to tone lies far outside the chains below, so it
// shows whether a member's own start is used.
const std::string kChainBuses = R"(
    bus_config("WAVETABLE", "chain 0 out")
    bus_config("MIX", "chain 0 in", "chain 0 out")
    tone = makeinstrument("WAVETABLE", 5, 300 / 44100, 3, 440, 0, {1, 1}, 0)
    louder = makeinstrument("MIX", 0, 0, 1, 10, 0)
)";

TEST(CHAIN, FeedsEachMemberToTheNextAndStopsEachAtItsOwnEnd)
{
    Host host({.channels = 1, .printLevel = 5});
    const Signal out = host.play(kChainBuses + "CHAIN(100 / 44100, 0.02, 2, tone, louder)")[0];
    // The chain starts at frame 100 and tone lasts 300 frames, so 3 * 10 = 30 sounds from 100 to
    // 399. The rest of the chain's 882 frames is silent although louder could go on for a second.
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], i >= 100 && i < 400 ? 30 : 0) << i;
    EXPECT_THAT(host.messages(), HasSubstr("Instrument chain: WAVETABLE -> MIX -> Out\n"));
}

TEST(CHAIN, ItsFirstMemberReadsABusAtTheChainsOffset)
{
    Host host;
    const Sound sound = host.play(R"(
        bus_config("WAVETABLE", "aux 0 out")
        bus_config("MIX", "aux 0 in", "chain 0 out")
        bus_config("CHAIN", "aux 0 in", "out 0-1")
        CHAIN(100 / 44100, 0.01, 1, makeinstrument("MIX", 0, 0, 1, 1, 0)))" +
                                  level(120, 1));
    // The value on the bus at frame 120 must come out at frame 120. Had the member read from the
    // beginning of the buffer when the chain started at 100, it would come out at 220.
    EXPECT_THAT(indicesAbove(sound[0]), testing::ElementsAre(120));
    EXPECT_EQ(peak(sound[1]), 0);
}

TEST(CHAIN, AMemberWithNobodyBeforeItReadsSilence)
{
    Host host;
    EXPECT_EQ(peak(host.play(kChainBuses + "CHAIN(0, 0.01, 1, louder)")[0]), 0);
    // The variable louder still holds the instrument used by the first chain, because the setup is
    // not run again here.
    EXPECT_THAT(host.refusal("CHAIN(0, 1, 1, louder)"), HasSubstr("already scheduled or chained"));
}

TEST(CHAIN, AMemberEndsWithTheChainUnlessTheScoreStillHoldsIt)
{
    // GRANSYNTH says how many voices it used when it ends. The chain is played out with no parse
    // after it, so a member that waited for the chain's memory to go would not have said so yet.
    const std::string grains = R"(
        sine = maketable("wave", 1000, "sine")
        hann = maketable("window", 1000, "hanning")
        grains = makeinstrument("GRANSYNTH", 0, 0.01, 1000, sine, hann, 0.1, 0, 0.01, 0.01, 1, 1, 8))";
    Host chained;
    chained.play(grains + "\nCHAIN(0, 0.01, 1, grains)\ngrains = 0");
    EXPECT_THAT(chained.messages(), HasSubstr("GRANSYNTH:  Used 1 voices"));

    Host held;
    held.play(grains + "\nCHAIN(0, 0.01, 1, grains)");
    EXPECT_THAT(held.messages(), Not(HasSubstr("Used")));
    held.parse("grains = 0");
    EXPECT_THAT(held.messages(), HasSubstr("GRANSYNTH:  Used 1 voices"));
}

TEST(CHAIN, RefusesMembersThatItCannotPlay)
{
    // The setup is run anew for each case, so tone and louder start out unused. Arguments count
    // from 0: in the second case argument 4 is the missing second member.
    const std::pair<std::string, std::string> cases[] = {
        {"CHAIN(0, 1)", "You must pass at least one instrument"},
        {"CHAIN(0, 1, 2, tone)", "NULL instrument passed as argument 4"},
        {"CHAIN(0, 1, 1, 440)", "NULL instrument passed as argument 3"},
        {"CHAIN(0, 1, 2, tone, tone)", "already scheduled or chained"},
        {"CHAIN(0, 1, 1, CHAIN(0, 1, 1, tone))", "already scheduled or chained"},
        {R"(for (i = 0; i < 200; i += 1) tone = makeinstrument("CHAIN", 0, 1, 1, tone))",
         "nested only"},
        {R"(CHAIN(0, 1, 2, makeinstrument("CHAIN", 0, 1, 1, tone), louder))",
         "Previous chained inst output (2) != our input chans (1)"}};
    Host host({.interactive = true});
    for (const auto& [call, complaint] : cases)
        EXPECT_THAT(host.refusal(kChainBuses + call), HasSubstr(complaint));
}

}  // namespace
}  // namespace vornic::test
