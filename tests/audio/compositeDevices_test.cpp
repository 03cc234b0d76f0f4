/*
 * Drives a pair of input and output devices, and a group of outputs, through fake members whose
 * answers and failures are scripted. Each test moves the fakes into the composite and keeps
 * references to them, then opens the composite and looks at what reached each member. Opening
 * comes before any negotiation of the queue size, and the negotiation before any sending. The
 * scripted answers stay in a fake until they are replaced, so successive negotiations can share
 * one open device.
 */
#include "audio/compositeDevices.h"
#include "fixtures.h"

#include <gmock/gmock.h>

#include <map>

namespace vornic::test {
namespace {

// The references stay good after the pointers have been moved into a composite, but only as long
// as that composite keeps the fakes alive. They are declared after the pointers because members
// are initialised in order of declaration.
struct Pair {
    std::unique_ptr<FakeDevice> ownFirst = std::make_unique<FakeDevice>();
    std::unique_ptr<FakeDevice> ownSecond = std::make_unique<FakeDevice>();
    FakeDevice& first = *ownFirst;
    FakeDevice& second = *ownSecond;
};

int open(AudioDevice& device, int mode)
{
    device.setFrameFormat(kEngineFormat, 1);
    return device.open(mode, 0x200a, 1, 1000);
}

using Answers = std::map<int, int>;  ///< the sizes that a device changes

// Each map goes from a size asked for to the size given instead; a size that is not in it is
// accepted as asked.
struct Negotiation {
    Answers first, second;
    int agreed;  ///< 0 if they cannot agree
};

// Always asks for 100 frames. The functions given to the fakes refer to the maps in `negotiation`,
// which must therefore outlive every query made of those fakes.
void expectAgreement(AudioDevice& device, Pair& pair, const Negotiation& negotiation)
{
    const auto answering = [](const Answers& answers) {
        return [&answers](int size) { return answers.contains(size) ? answers.at(size) : size; };
    };
    pair.first.answerSize = answering(negotiation.first);
    pair.second.answerSize = answering(negotiation.second);
    int frames = 100, count = 1;
    const int status = device.setQueueSize(&frames, &count);
    EXPECT_EQ(status == 0 ? frames : 0, negotiation.agreed);
}

// The passive member carries 0x10 in its mode, and 0x100, the request to check peaks, goes to the
// output in both arrangements. The callback's false comes back only from the active member, and
// pausing the pair pauses only that one.
TEST(InputOutputPair, GivesEachMemberItsRole)
{
    for (const bool outputPassive : {false, true}) {
        Pair pair;
        AudioIODevice device(std::move(pair.ownFirst), std::move(pair.ownSecond), outputPassive);
        EXPECT_EQ(open(device, kPlayback), -1);
        ASSERT_EQ(open(device, kDuplex | kCheckPeaks), 0);
        EXPECT_EQ(pair.first.mode(), outputPassive ? 0x1 : 0x11);
        EXPECT_EQ(pair.second.mode(), outputPassive ? 0x112 : 0x102);

        device.start([](AudioDevice*, void*) { return false; }, nullptr);
        EXPECT_EQ(pair.first.runCallback(), !outputPassive);
        EXPECT_EQ(pair.second.runCallback(), outputPassive);
        device.pause(true);
        EXPECT_EQ(pair.first.isPaused(), outputPassive);
        EXPECT_TRUE(device.isPaused());
    }
}

TEST(InputOutputPair, NegotiatesAQueueSize)
{
    Pair pair;
    AudioIODevice device(std::move(pair.ownFirst), std::move(pair.ownSecond), true);
    ASSERT_EQ(open(device, kDuplex), 0);
    // If the output alone changes 100 to 128, the pair settles on 128. If the input changes it,
    // twice the size is agreed after a larger answer and half after a smaller one. An input that
    // turns 200 into 128 as well brings the pair down to 50.
    const Negotiation inputThenOutput[] = {
        {{}, {{100, 128}}, 128},         {{{100, 128}}, {}, 200},
        {{{100, 64}}, {}, 50},           {{{100, 128}, {200, 128}}, {}, 50},
        {{{100, 128}}, {{200, 256}}, 0}, {{{100, 128}, {200, 128}, {50, 128}}, {}, 0},
    };
    for (const Negotiation& negotiation : inputThenOutput)
        expectAgreement(device, pair, negotiation);

    // The input turns 100 into 128, so 200 is tried, and the output answers that with 0. The
    // failure also shows in `frames`, which becomes -1.
    pair.first.answerSize = [](int size) { return size == 100 ? 128 : size; };
    pair.second.answerSize = [](int size) { return size == 200 ? 0 : size; };
    int frames = 100, count = 1;
    testing::internal::CaptureStderr();
    EXPECT_EQ(device.setQueueSize(&frames, &count), -1) << "the output refuses the retry";
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Cannot reconcile input and output queue sizes.\n");
    EXPECT_EQ(frames, -1);
}

TEST(OutputGroup, NegotiatesAQueueSize)
{
    Pair pair;
    AudioOutputGroupDevice device(std::move(pair.ownFirst), std::move(pair.ownSecond));
    ASSERT_EQ(open(device, kPlayback), 0);
    // An answer of 128 from the second output leads to 200 here, not to 128 as in the pair above.
    // A member that raises both 100 and 200 leaves no agreement.
    const Negotiation negotiations[] = {
        {{}, {}, 100},
        {{}, {{100, 128}}, 200},
        {{{100, 64}}, {}, 50},
        {{{100, 128}, {200, 256}}, {}, 0},
    };
    for (const Negotiation& negotiation : negotiations)
        expectAgreement(device, pair, negotiation);
}

TEST(OutputGroup, StopsSendingAtAFailureButClosesEveryMember)
{
    Pair pair;
    auto third = std::make_unique<FakeDevice>();
    FakeDevice& last = *third;
    AudioOutputGroupDevice group(std::move(pair.ownFirst), std::move(pair.ownSecond),
                                 std::move(third));
    EXPECT_EQ(open(group, kDuplex), -1);
    EXPECT_FALSE(pair.first.isOpen());
    ASSERT_EQ(open(group, kPlayback), 0);
    EXPECT_EQ(pair.first.mode(), 0x2);
    EXPECT_EQ(last.mode(), 0x12);

    int frames = 4, count = 1;
    group.setQueueSize(&frames, &count);
    EXPECT_EQ(Channels(1, 4, 0).sendTo(group), 4);
    pair.second.failsToSend = true;
    // The first member takes its four frames again, which makes 8, before the second fails. The
    // third is not reached and stays at 4.
    EXPECT_EQ(Channels(1, 4, 0).sendTo(group), -1);
    EXPECT_EQ(pair.first.sent, 8);
    EXPECT_EQ(last.sent, 4);
    EXPECT_STREQ(group.getLastError(), "AudioDevice: broken");

    // The first member refuses to close and remains open, yet the last one must still be closed
    // and the failure still reported.
    pair.first.closeStatus = -1;
    EXPECT_EQ(group.close(), -1);
    EXPECT_TRUE(pair.first.isOpen());
    EXPECT_FALSE(last.isOpen());
}

}  // namespace
}  // namespace vornic::test
