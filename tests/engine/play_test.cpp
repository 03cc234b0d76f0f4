// When notes sound, and what the host hears of their end.
#include "engine/Engine.h"
#include "engine/FlushDenormals.h"
#include "engine/Vornic.h"
#include "support/Host.h"
#include "support/scores.h"

#include <gmock/gmock.h>

namespace vornic::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// The first frame that sounds, and the number of those that do.
std::pair<int, int> extent(const Signal& signal)
{
    const std::vector<int> frames = indicesAbove(signal);
    return {frames.empty() ? -1 : frames.front(), int(frames.size())};
}

TEST(Play, ANoteCoversExactlyItsFramesOnEveryBus)
{
    Host host;
    const Sound sound = host.play(level(100, 1000, 8));
    ASSERT_EQ(sound[0].size(), 1280);
    for (const Signal& channel : sound) {
        EXPECT_EQ(extent(channel), std::pair(100, 1000));
        EXPECT_EQ(peak(channel), 4);
    }
    EXPECT_THAT(host.finishedFrames, ElementsAre(1280 + 256));
}

TEST(Play, AnEmptyScoreEndsWithoutANotice)
{
    Host host;
    EXPECT_FALSE(host.tick());
    EXPECT_THAT(host.finishedFrames, ElementsAre());
}

TEST(Play, InteractiveNotesCountFromTheNextBufferAndPlayNeverEnds)
{
    Host host({.interactive = true});
    host.render(0.1);
    EXPECT_EQ(extent(host.play(level(10, 300))[0]), std::pair(256 + 10, 300));
    EXPECT_TRUE(host.tick());
    EXPECT_EQ(host.finishedFrames.size(), 1);
}

TEST(Play, ALateNoteStartsNowAndPlaysInFull)
{
    Host host;
    host.render(0.1);
    const Sound sound = host.play(level(10, 700));
    EXPECT_EQ(extent(sound[0]), std::pair(0, 700));
    EXPECT_EQ(extent(sound[1]), std::pair(0, 700));
}

TEST(Play, ANoteThatIsNotANumberSpoilsNoOther)
{
    // One note of level 1 beside one whose level is not a number, on the same buses.
    Host host;
    const Sound sound =
        host.play(level(0, 500) + "WAVETABLE(0, 500 / 44100, 0 / 0, 440, 0.5, {1, 1}, 0)");
    for (const Signal& channel : sound) {
        EXPECT_TRUE(allFinite(channel));
        EXPECT_EQ(extent(channel), std::pair(0, 500));
    }
}

TEST(Play, NotesWaitingWhenInteractiveModeBeginsStillPlay)
{
    Host host;
    host.parse(level(1000, 50));
    Vornic_setInteractive(1);
    EXPECT_EQ(extent(host.render()[0]), std::pair(1000, 50));
}

TEST(Play, EqualStartsRunInHeapOrder)
{
    // Of X, Y, Z it is Y that runs last, and the host gets the last message of a buffer.
    Host host;
    host.play("MAXMESSAGE(0, 1) MAXMESSAGE(0, 2) MAXMESSAGE(0, 3)");
    EXPECT_THAT(host.valueLists, ElementsAre(ElementsAre(2)));
}

TEST(Play, NotesOfOneBufferRunInTheOrderOfTheirStarts)
{
    // Given later, the note at frame 4 still runs before the one at frame 9.
    Host host;
    host.play("MAXMESSAGE(9 / 44100, 1) MAXMESSAGE(4 / 44100, 2)");
    EXPECT_THAT(host.valueLists, ElementsAre(ElementsAre(1)));
}

TEST(Play, EveryBusSumsItsNotesInTheOrderOfTheirStarts)
{
    // Notes start at frames 0, 1 and 2, with 2^25, then 1, then -2^25 on each bus that they
    // write. In that order the 1 is lost in the rounding, and from frame 2 on a bus holds 0; in
    // any other order it holds 1. The second note writes both buses, or only one, and it is heard
    // alone in the ten frames after the others.
    for (const std::string middle : {"out 0-1", "out 1", "out 0"}) {
        Host host;
        const double side = 0x1p25;
        const Sound sound =
            host.play(level(0, 100, 2 * side) +
                      formatted(R"(bus_config("WAVETABLE", "%s") )", middle.c_str()) +
                      level(1, 109, middle == "out 0-1" ? 2 : 1) +
                      R"(bus_config("WAVETABLE", "out 0-1") )" + level(2, 98, -2 * side));
        for (int bus = 0; bus < 2; ++bus) {
            const Samples channel(sound[bus]);
            const float alone = middle == "out 0-1" || middle.back() == '0' + bus ? 1 : 0;
            EXPECT_THAT(channel.first(3), ElementsAre(side, side, 0)) << middle;
            EXPECT_EQ(peak(channel.subspan(2, 98)), 0) << middle;
            EXPECT_THAT(channel.subspan(100, 10), testing::Each(alone)) << middle;
        }
    }
}

// The buses play together while they hold the same notes, and bus by bus from the tick in which a
// note of one bus alone arrives until it ends; a note for both arrives later again.
TEST(Play, BusesPlayTogetherOnlyWhileTheyHoldTheSameNotes)
{
    Host host;
    const Sound sound =
        host.play(level(0, 1000, 2) + R"(bus_config("WAVETABLE", "out 1") )" + level(300, 100, 4) +
                  R"(bus_config("WAVETABLE", "out 0-1") )" + level(600, 100, 2));
    for (int bus = 0; bus < 2; ++bus) {
        const Samples channel(sound[bus]);
        EXPECT_THAT(channel.subspan(0, 300), testing::Each(1)) << bus;
        EXPECT_THAT(channel.subspan(300, 100), testing::Each(bus == 1 ? 5 : 1)) << bus;
        EXPECT_THAT(channel.subspan(400, 200), testing::Each(1)) << bus;
        EXPECT_THAT(channel.subspan(600, 100), testing::Each(2)) << bus;
        EXPECT_THAT(channel.subspan(700, 300), testing::Each(1)) << bus;
        EXPECT_EQ(peak(channel.subspan(1000)), 0) << bus;
    }
}

// The notes that join in one tick are each checked against the buses that were found alike: one
// for bus 1 alone, after one for both, makes the buses play one by one from that tick.
TEST(Play, ANoteOfOneBusAmongThoseOfBothInOneTickPlaysOnItsBusAlone)
{
    Host host;
    const Sound sound = host.play(level(0, 1000, 2) + level(300, 100, 4) +
                                  R"(bus_config("WAVETABLE", "out 1") )" + level(301, 100, 8));
    for (int bus = 0; bus < 2; ++bus) {
        const Samples channel(sound[bus]);
        EXPECT_THAT(channel.subspan(0, 300), testing::Each(1)) << bus;
        EXPECT_EQ(channel[300], 3) << bus;
        EXPECT_THAT(channel.subspan(301, 99), testing::Each(bus == 1 ? 11 : 3)) << bus;
        EXPECT_EQ(channel[400], bus == 1 ? 9 : 1) << bus;
        EXPECT_THAT(channel.subspan(401, 599), testing::Each(1)) << bus;
    }
}

// In interactive mode the notes borrow their buffers. A note alone on bus 1 makes the buses play
// one by one, so that each note writes its buffer and mixes it into one bus after the other. The
// hundred notes that end in the first tick give their buffers back, more than one batch of them,
// and the hundred of the second tick, each of its own level, are lent them: were one lent to two
// notes, a bus would hear one of them twice. The lender ends as it began, held by the engine alone:
// a batch lets go of its notes' references to it together.
TEST(Play, NotesThatEndTogetherLendTheirBuffersToOneNoteEach)
{
    Host host({.interactive = true});
    const NoteBuffers& lender = engine().scheduler.noteBuffers();
    const int held = lender.references();
    std::string score = R"(bus_config("WAVETABLE", "out 1") )" + level(0, 1000, 2) +
                        R"(bus_config("WAVETABLE", "out 0-1") )";
    for (int i = 0; i < 100; ++i)
        score += level(10, 100, 2) + level(300, 100, 2 * (i + 1));  // 5050 in all on each side
    const Sound sound = host.play(score, 1500 / 44100.0);
    for (int bus = 0; bus < 2; ++bus) {
        const Samples channel = Samples(sound[bus]).subspan(256);  // from the first note's tick
        const float alone = bus == 1 ? 2 : 0;
        EXPECT_THAT(channel.subspan(0, 10), testing::Each(alone)) << bus;
        EXPECT_THAT(channel.subspan(10, 100), testing::Each(100 + alone)) << bus;
        EXPECT_THAT(channel.subspan(110, 190), testing::Each(alone)) << bus;
        EXPECT_THAT(channel.subspan(300, 100), testing::Each(5050 + alone)) << bus;
        EXPECT_THAT(channel.subspan(400, 600), testing::Each(alone)) << bus;
    }
    EXPECT_EQ(lender.references(), held);
}

TEST(Play, ManyNotesGivenOutOfOrderEachFindTheirFrame)
{
    Host host({.channels = 1});
    std::string score;
    for (int i = 0; i < 500; ++i)
        score += level(i * 37 % 500 * 3, 1, i * 37 % 500 + 1);
    const Signal out = host.play(score)[0];
    for (int i = 0; i < 1500; ++i)
        ASSERT_EQ(out[i], i % 3 == 0 ? i / 3 + 1 : 0) << i;
}

TEST(Play, AFlushDropsEverythingWithoutAdvancingTime)
{
    Host host({.interactive = true});
    host.play(level(0, 44100) + level(30000, 100), 0.01);
    Vornic_flushScore();
    EXPECT_THAT(host.messages(), HasSubstr("Flushing all instrument queues"));
    EXPECT_EQ(peak(host.render(1)[0]), 0);
    EXPECT_THAT(host.finishedFrames, ElementsAre(3 * 256));
    EXPECT_EQ(extent(host.play(level(0, 100))[0]), std::pair(256, 100));
}

TEST(Play, PanicIsSilentUntilEveryNoteHasFallenDue)
{
    Host host({.interactive = true});
    host.play(level(0, 44100) + level(2000, 100), 0.01);
    EXPECT_EQ(Vornic::panic(), 0);
    EXPECT_EQ(peak(host.render(0.1)[0]), 0);
    EXPECT_EQ(extent(host.play(level(0, 100))[0]), std::pair(256, 100));
}

TEST(Play, ImpossibleTimesAreRefused)
{
    Host host;
    const std::pair<std::string, std::string> cases[] = {{"-1, 1", "start time must be >= 0.0"},
                                                         {"0, -1", "duration must be >= 0.0"},
                                                         {"(0 - 1) ^ 0.5, 1", "start time must be"},
                                                         {"0, (0 - 1) ^ 0.5", "duration must be"},
                                                         {"10 ^ 30, 1", "start time is too large"}};
    for (const auto& [times, complaint] : cases)
        EXPECT_THAT(host.refusal("WAVETABLE(" + times + ", 1, 440)"), HasSubstr(complaint));
    EXPECT_EQ(host.parse("WAVETABLE(0, 100000, 1, 440)"), 0);
    EXPECT_THAT(host.messages(), HasSubstr("sample count exceeds MAXINT - limiting"));
}

TEST(Play, ATickFlushesDenormalsButLeavesTheHostsModeAlone)
{
    Host host({.channels = 1});
    host.parse(
        R"(WAVETABLE(0, 0.1, 10 ^ -20, 440, 0, maketable("literal", "nonorm", 1, 10 ^ -20)))");
    static int calls, flushingInCallback;
    Vornic_setFinishedCallback(
        [](long long, void*) { ++calls, flushingInCallback += FlushDenormals::active(); }, nullptr);
    EXPECT_EQ(peak(host.render()[0]), 0);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(flushingInCallback, 0);
    EXPECT_FALSE(FlushDenormals::active());
    {
        const FlushDenormals flushing;
        EXPECT_TRUE(FlushDenormals::active());
    }
    EXPECT_FALSE(FlushDenormals::active());
}

TEST(Play, AHostMayParseFromItsCallbacks)
{
    Host host({.interactive = true});
    Vornic_setBangCallback([](void* context) { static_cast<Host*>(context)->parse(level(0, 10)); },
                           &host);
    EXPECT_EQ(extent(host.play("MAXBANG(0)", 0.1)[0]), std::pair(512, 10));
}

TEST(Play, TheSoundDoesNotDependOnThePrintLevel)
{
    const std::string score = R"(WAVETABLE(0, 0.1, 1000 * makeLFO("saw", 50, 1), 440))";
    const Sound quiet = Host({.printLevel = 0}).play(score);
    Host talkative({.printLevel = 5});
    EXPECT_EQ(talkative.play(score), quiet);
    EXPECT_THAT(talkative.messages(),
                HasSubstr("============================\nWAVETABLE:  0 0.1 PF:["));
}

TEST(ResetAudio, NotesPlayOnInLargerAndSmallerBuffers)
{
    Host host({.channels = 1, .frames = 64, .interactive = true});
    Signal out = host.play(R"(
        bus_config("WAVETABLE", "aux 0 out")
        bus_config("MIX", "aux 0 in", "out 0")
        WAVETABLE(0, 0.1, 1000, 441)
        MIX(0, 0, 0.1, 1, 0))",
                           0.01)[0];
    for (const auto& [frames, seconds] : {std::pair(1000, 0.03), {16, 0.1}}) {
        ASSERT_EQ(host.resetAudio({.channels = 1, .frames = frames}), 0);
        const Signal more = host.render(seconds)[0];
        out.insert(out.end(), more.begin(), more.end());
    }
    EXPECT_THAT(host.messages(), HasSubstr("Resetting RTBUFSAMPS from 64 to 1000"));
    EXPECT_LT(maxDifference(Samples(out).subspan(64, 4410), sine(441, 4410, 1000)), 0.3);
}

TEST(ResetAudio, DropsTheNotesAndBusesOfChannelsThatAreGone)
{
    Host host({.interactive = true});
    host.play(level(0, 44100) + level(3000, 100), 0.01);
    ASSERT_EQ(host.resetAudio({.channels = 1}), 0);
    EXPECT_EQ(peak(host.render(0.1)[0]), 0);
    EXPECT_EQ(peak(host.play(level(0, 100, 8))[0]), 8);
}

}  // namespace
}  // namespace vornic::test
