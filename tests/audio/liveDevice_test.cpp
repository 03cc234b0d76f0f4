/*
 * Plays the host to an embedded live device: each tick hands it interleaved buffers, and the tests
 * check conversion, clipping, peaks, muting and error messages. Most send after `run` has
 * returned, with no callback; one lets a callback exchange the buffers within the tick. The last
 * tests use the fake device to check the state rules and format queries of the common device code.
 */
#include "base/Option.h"
#include "base/messages.h"
#include "fixtures.h"

#include <gmock/gmock.h>

#include <climits>
#include <cmath>

namespace vornic::test {
namespace {

using testing::Each;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

/// One tick that sends `channels`, and what the host receives.
template <class Sample>
std::vector<Sample> play(EmbeddedAudioDevice& device, Channels channels)
{
    // Filled with 99, so that a sample the device leaves unwritten shows up.
    std::vector<Sample> output(channels.count() * channels.frames(), 99);
    // Comes before the send because it tells the device where the host's output is; the send then
    // fills it.
    device.run(nullptr, output.data());
    EXPECT_EQ(channels.sendTo(device), channels.frames());
    return output;
}

TEST(LiveDevice, ExchangesBuffersWithTheHostInEachTick)
{
    auto device = liveDevice(VORNIC_FORMAT_FLOAT_NORMALIZED, 2, 2, 2, true);
    Channels buses{{16384, -8192}, {0, 4096}};
    // The output has one element more than a tick needs, and its 9 must survive.
    Samples input = {1, -1, 0.5f, 0}, output(5, 9);
    // A tick before the start does nothing and says so.
    EXPECT_FALSE(device->run(input.data(), output.data()));

    // Sends first and then records into the same buses, so the next tick sends what this one
    // received.
    const auto sendThenGet = [](AudioDevice* device, void* context) {
        Channels& buses = *static_cast<Channels*>(context);
        return buses.sendTo(*device) == 2 && device->getFrames(buses.pointers(), 2) == 0;
    };
    ASSERT_EQ(device->start(sendThenGet, &buses), 0);
    EXPECT_TRUE(device->run(input.data(), output.data()));
    // Output is divided by 32768: 16384 becomes 0.5 and -8192 becomes -0.25. Input is multiplied
    // by 32767 instead, so 0.5 arrives as 16383.5.
    EXPECT_THAT(output, ElementsAre(0.5, 0, -0.25, 0.125, 9));
    EXPECT_THAT(buses[0], ElementsAre(32767, 16383.5));
    EXPECT_THAT(buses[1], ElementsAre(-32767, 0));

    EXPECT_TRUE(device->run(nullptr, nullptr));
    EXPECT_THAT(buses[0], Each(0)) << "no input is silence, not an echo of the output";

    // The host sets the pace, so this device refuses to pause.
    EXPECT_EQ(device->pause(true), -1);
    EXPECT_EQ(device->stop(), 0);
    EXPECT_FALSE(device->run(input.data(), output.data()));
}

TEST(LiveDevice, ClipsAndReports)
{
    auto device = liveDevice(VORNIC_FORMAT_INT16, 1, 1, 4);
    CaptureStderr();
    // Both ends of the 16-bit range pass without counting as clipped, and NaN turns into 0.
    // Capture has already begun, so a report about this buffer would spoil the text expected
    // below.
    EXPECT_THAT(play<int16_t>(*device, {{-32768, NAN, 32767, 1}}),
                ElementsAre(-32768, 0, 32767, 1));
    EXPECT_THAT(play<int16_t>(*device, {{40000, -65536, 2, 3}}), ElementsAre(32767, -32768, 2, 3));
    // Only 40000 and -65536 count. The maximum is a magnitude, 65536 / 32768 = 2 or 6.02 dB, and
    // the second buffer of 4 frames at 1000 Hz spans 4 to 8 ms.
    EXPECT_EQ(GetCapturedStderr(),
              "\nCLIPPING:    2 samps, max: 65536.0 ( 6.02 dBFS), time range: 0.0040 - 0.0080\n");
}

TEST(LiveDevice, LeavesPlainFloatsUnclippedAndTracksTheirPeaks)
{
    auto device = liveDevice(VORNIC_FORMAT_FLOAT, 2, 2, 2);
    // Covers frames 0 and 1; the next buffer covers 2 and 3, so -1e5 is at frame 2. Peaks are
    // magnitudes: -7 at frame 1 is not replaced by the later 7.
    play<float>(*device, {{5, -7}, {1, 2}});
    EXPECT_THAT(play<float>(*device, {{7, 0}, {-1e5, 3}}), ElementsAre(7, -1e5, 0, 3));
    long at = -1;
    EXPECT_EQ(device->getPeak(0, &at), 7);
    EXPECT_EQ(at, 1) << "the first of equal peaks";
    EXPECT_EQ(device->getPeak(1, &at), 1e5);
    EXPECT_EQ(at, 2);

    // Restarts the frame count but keeps the peaks, so channel 0 needs a louder 8 to get a new
    // position while channel 1 still reports 1e5.
    device->start(nullptr, nullptr);
    device->stop();
    play<float>(*device, {{8, 0}, {0, 0}});
    EXPECT_EQ(device->getPeak(0, &at), 8);
    EXPECT_EQ(at, 0) << "a stop restarts the count";
    EXPECT_EQ(device->getPeak(1, &at), 1e5);
    // There is no channel 2, and its peak reads as 0.
    EXPECT_EQ(device->getPeak(2, &at), 0);
}

TEST(LiveDevice, MutesBuffersWhoseOverloadReachesTheThreshold)
{
    Option::_muteThreshold = 50000;
    auto device = liveDevice(VORNIC_FORMAT_FLOAT, 2, 2, 2);
    // Just below the threshold the sample is clipped to 32767, even for a plain float host.
    EXPECT_THAT(play<float>(*device, {{49999, 1}, {2, 3}}), ElementsAre(32767, 2, 1, 3));
    CaptureStderr();
    // The magnitude counts, so -50000 reaches the threshold, and the whole buffer goes silent in
    // both channels.
    EXPECT_THAT(play<float>(*device, {{1, 2}, {3, -50000}}), Each(0));
    EXPECT_EQ(GetCapturedStderr(),
              "\n  MUTING frame due to samps exceeding 50000, time range: 0.002000 - 0.004000\n");

    EXPECT_EQ(device->setMuteThreshold(-1), -1);
    EXPECT_EQ(device->setMuteThreshold(1), 0);
    // A threshold of 1 does not mute 32767: only samples beyond full scale are compared with it.
    EXPECT_THAT(play<float>(*device, {{32767, 1}, {2, 3}}), ElementsAre(32767, 2, 1, 3));
}

TEST(LiveDevice, RefusesWhatItCannotConvert)
{
    const struct {
        int type, channels;
        bool record;
        const char* text;
    } cases[] = {
        {0, 2, false, "[rtsetparams]:  AudioDevice: Unknown audio format for external buffers"},
        {VORNIC_FORMAT_INT32, 2, false, "This format conversion is currently not supported!"},
        {VORNIC_FORMAT_INT24, 2, true, "This format conversion is currently not supported!"},
        {VORNIC_FORMAT_INT16, -1, false, "no channels"},
        {VORNIC_FORMAT_INT16, INT_MAX, false, "out of range"},
    };
    for (const auto& [type, channels, record, text] : cases) {
        EXPECT_FALSE(liveDevice(type, channels, 2, 64, record)) << text;
        // Taking the messages empties the buffer, so each case sees only its own.
        EXPECT_THAT(takeMessages(), HasSubstr(text));
    }
    // The 24-bit host refused above for recording is accepted for playback alone.
    EXPECT_TRUE(liveDevice(VORNIC_FORMAT_INT24, 2, 2, 64));
    EXPECT_FALSE(createAudioDevice(nullptr, nullptr, false, false));
}

TEST(LiveDevice, KeepsItsBufferLengthAtAnyBufferCount)
{
    SetEmbeddedCallbackAudioFormat(*hostFormatWord(VORNIC_FORMAT_INT16), 2);
    for (const int count : {-1, 0, 3, INT_MAX}) {
        // Creation receives pointers to the rate and length and may change them, so each round
        // starts afresh.
        float rate = 48000;
        int frames = 512;
        EXPECT_TRUE(create_audio_devices(false, true, 2, &rate, &frames, count));
        EXPECT_EQ(frames, 512);
    }
}

TEST(AudioDevice, RefusesCallsThatDoNotFitItsState)
{
    FakeDevice device;
    // Asks for 4 frames; a refusal must also set the frame count to -1.
    const auto resize = [&] {
        int frames = 4, count = 1;
        const int status = device.setQueueSize(&frames, &count);
        EXPECT_EQ(frames, status == 0 ? 4 : -1);
        return status;
    };
    // Closes first, since each state under test starts from a newly opened device, and sets the
    // frame format before opening.
    const auto reopen = [&](int frameFormat, int mode, int format) {
        device.close();
        device.setFrameFormat(frameFormat, 1);
        ASSERT_EQ(device.open(mode, format, 1, 1000), 0);
    };
    const auto expectError = [&](int status, int expected, const std::string& text) {
        EXPECT_EQ(status, expected) << text;
        EXPECT_EQ(device.getLastError(), "AudioDevice: " + text);
    };
    // Five frames, one more than the queue of 4 that `resize` asks for.
    Channels frames(1, 5, 0);

    expectError(resize(), -1, "Audio device not open");
    reopen(0x100a, kPlayback, 0x200a);
    expectError(resize(), -1, "Only floating point frame data supported");
    expectError(device.getFrames(frames.pointers(), 4), -1, "Not in record mode");
    // The fake accepts this format at open, so the refusal comes only when the conversion buffer
    // is made.
    reopen(kEngineFormat, kRecord, 0x2002);
    expectError(resize(), -6, "createInterleavedBuffer: unknown sample format!");
    expectError(frames.sendTo(device), -1, "Not in playback mode");

    reopen(kEngineFormat, kPlayback, 0x200a);
    EXPECT_EQ(resize(), 0);
    EXPECT_EQ(frames.sendTo(device), -1) << "more than the queue holds";
    device.start(nullptr, nullptr);
    expectError(resize(), -1, "Cannot set queue size while running");

    // The same resize that was refused while running is allowed in passive mode.
    reopen(kEngineFormat, kPlayback | kPassive, 0x200a);
    device.start(nullptr, nullptr);
    EXPECT_EQ(resize(), 0);
    // The fake now grants no frames, which turns into the distinct status -4.
    device.answerSize = [](int) { return 0; };
    EXPECT_EQ(resize(), -4);
}

TEST(AudioDevice, DescribesTheFormatItSpeaksInBothDirections)
{
    // The code is the low byte of the format word: 0x1200c and 0x100c both give 12, and only the
    // bits above it change the flags.
    const struct {
        int format, code;
        bool interleaved, normalized, clipped;
    } cases[] = {
        {0x200a, 10, true, false, true},   {0x100c, 12, false, false, false},
        {0x2004, 4, true, false, false},   {0x1200c, 12, true, true, true},
        {0x10200c, 12, true, false, true}, {0x300c, 12, false, false, false},
        {0x1010, 16, false, false, true},
    };
    for (const auto& [format, code, interleaved, normalized, clipped] : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << format);
        FakeDevice device;
        device.setFrameFormat(kEngineFormat, 3);
        // Opened for both directions, so that the record and playback queries can be held to the
        // same answers.
        ASSERT_EQ(device.open(kDuplex, format, 3, 1000), 0);
        EXPECT_EQ(device.getRecordDeviceChannels(), 3);
        EXPECT_EQ(device.getPlaybackDeviceChannels(), 3);
        EXPECT_EQ(device.getRecordDeviceFormat(), code);
        EXPECT_EQ(device.getPlaybackDeviceFormat(), code);
        EXPECT_EQ(device.isRecordDeviceInterleaved(), interleaved);
        EXPECT_EQ(device.isPlaybackDeviceInterleaved(), interleaved);
        EXPECT_EQ(device.isRecordDeviceFmtNormalized(), normalized);
        EXPECT_EQ(device.isPlaybackDeviceFmtNormalized(), normalized);
        EXPECT_EQ(device.isRecordDeviceFmtClipped(), clipped);
        EXPECT_EQ(device.isPlaybackDeviceFmtClipped(), clipped);
    }
}

TEST(AudioDevice, RunsItsStopCallbackOnce)
{
    FakeDevice device;
    int calls = 0;
    // Returns true whenever it runs, so the false below can only mean that it was not called
    // again.
    device.setStopCallback([](AudioDevice*, void* n) { return ++*static_cast<int*>(n) > 0; },
                           &calls);
    EXPECT_TRUE(device.stopCallback());
    EXPECT_FALSE(device.stopCallback());
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace vornic::test
