/*
 * Drives the audio output file device, alone or paired with a live device, and checks what ends up
 * in the file "out". The fixture's settings go through `output`, which joins the file device to a
 * live one when given one. Tests either send buffers themselves or let a Writer supply them from
 * the device's own thread. Samples are read back only after the device has been destroyed, when
 * the file is complete.
 */
#include "audio/AudioFileDevice.h"
#include "base/Option.h"
#include "base/messages.h"
#include "fixtures.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <sndfile.h>
#include <sys/resource.h>

#include <climits>
#include <csignal>
#include <future>
#include <thread>

namespace vornic::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr int kFrames = 2;

/// The samples as libsndfile finds them: integers as they are stored, floats unscaled.
Samples readSamples()
{
    SF_INFO info{};
    SNDFILE* file = sf_open("out", SFM_READ, &info);
    EXPECT_TRUE(file) << sf_strerror(nullptr);
    Samples samples(info.frames * info.channels);
    // Must come before the read: by default libsndfile scales integer samples to the range of 1,
    // so a stored 32767 would come back as about 0.99997.
    sf_command(file, SFC_SET_NORM_FLOAT, nullptr, SF_FALSE);
    sf_read_float(file, samples.data(), std::ssize(samples));
    sf_close(file);
    return samples;
}

/// The peak comment without its time; empty if there is none.
std::string peakText()
{
    // The comment is plain text inside the header, so a search of the raw bytes finds it in each
    // header type. The result keeps the opening "[maxamp: " and stops before the first semicolon.
    const std::string bytes = readFile("out");
    const auto start = bytes.find("[maxamp:");
    return start == bytes.npos ? "" : bytes.substr(start, bytes.find(';', start) - start);
}

class FileDevice : public testing::Test {
protected:
    // The print level is static and outlives a test, so it is set anew for each one; a test that
    // wants to see error messages raises it itself.
    FileDevice() { Option::_print = kPrintFatal; }

    /// Adds the file to a running live device, or to none.
    std::unique_ptr<AudioDevice> output(std::unique_ptr<AudioDevice> live = nullptr)
    {
        // Started without callbacks, the live device is running before the file joins it, and the
        // test decides when buffers are sent.
        if (live)
            live->start(nullptr, nullptr);
        // `live` is tested here, before the next statement moves it away.
        auto file = create_audio_file_device(settings, live != nullptr);
        return pairWithLiveDevice(std::move(file.value()), std::move(live));
    }

    TempDir folder;
    OutputFileSettings settings{.path = "out",
                                .headerType = kRiffHeader,
                                .dataFormat = kLittleShort,
                                .channels = 2,
                                .samplingRate = 1000,
                                .bufferFrames = kFrames};
};

TEST_F(FileDevice, ClipsAndRecordsPeaksByItsFormatAndTheHosts)
{
    // Two buffers go out, the first all zeros, so the loud sample of channel 0 lands in frame 3
    // and the quiet one of channel 1 in frame 2. Interleaved, that is four zeros, then 0, quiet,
    // loud, 0.
    constexpr int kNoHost = 0;
    const struct {
        int hostType, headerType, dataFormat;
        bool normalize;
        // Integer files clip and truncate toward zero, so -1.5 is stored as -1, while the peak
        // comment still says 1.5. In 24 bits the values are scaled by 256, giving -384. Normalized
        // floats are divided by 32768, so 65536 becomes 2 and its peak is given on that scale too.
        float loud, quiet;  // what 65536 and -1.5 become
        const char* peaks;
    } cases[] = {
        {VORNIC_FORMAT_INT16, kAiffHeader, kBigShort, false, 32767, -1, "32767 at 3, 1.5 at 2"},
        {VORNIC_FORMAT_FLOAT, kRiffHeader, kLittleShort, true, 32767, -1, "32767 at 3, 1.5 at 2"},
        {VORNIC_FORMAT_FLOAT, kNextHeader, kBigInt24, false, 32767 * 256, -384,
         "32767 at 3, 1.5 at 2"},
        {VORNIC_FORMAT_INT16, kAifcHeader, kBigFloat, false, 65536, -1.5, nullptr},
        {VORNIC_FORMAT_FLOAT, kRiffHeader, kLittleFloat, true, 2, -1.5 / 32768,
         "2 at 3, 4.57763672e-05 at 2"},
        {kNoHost, kIrcamHeader, kBigFloat, false, 65536, -1.5, "65536 at 3, 1.5 at 2"},
    };
    for (const auto& [hostType, headerType, dataFormat, normalize, loud, quiet, peaks] : cases) {
        SCOPED_TRACE(sfl_data_format_name(dataFormat));
        settings.headerType = headerType;
        settings.dataFormat = dataFormat;
        settings.normalizeFloats = normalize;
        auto device = output(hostType == kNoHost ? nullptr : liveDevice(hostType, 2, 2, kFrames));
        EXPECT_EQ(Channels(2, kFrames, 0).sendTo(*device), kFrames);
        EXPECT_EQ((Channels{{0, 65536}, {-1.5, 0}}.sendTo(*device)), kFrames);
        EXPECT_EQ(device->close(), 0);
        // A second close must succeed as well and leave the file as it was.
        EXPECT_EQ(device->close(), 0);
        device.reset();
        EXPECT_THAT(readSamples(), ElementsAre(0, 0, 0, 0, 0, quiet, loud, 0));
        EXPECT_EQ(peakText(), peaks ? std::string("[maxamp: ") + peaks : "");
    }
}

TEST_F(FileDevice, JoinsARunningLiveDeviceThatPlaysOrRecords)
{
    for (const bool play : {true, false}) {
        // `liveDevice` asks for playback in both rounds; only this option decides whether the host
        // hears anything.
        Option::_play = play;
        Option::_record = true;
        auto live = liveDevice(VORNIC_FORMAT_FLOAT, 2, 2, kFrames, true);
        // Ownership moves into the pair below, but the test still has to play the host's part, so
        // it keeps a reference.
        EmbeddedAudioDevice& host = *live;
        auto device = output(std::move(live));

        Samples in = {5, 6, 7, 8}, out(4);
        Channels buses{{1, 2}, {3, 40000}};
        // Without a callback the tick only presents the host's buffers; the calls after it fill
        // `out` and read `in`, so it must come first.
        EXPECT_TRUE(host.run(in.data(), out.data()));
        EXPECT_EQ(buses.sendTo(*device), kFrames);
        // Overwrites the buses that were just sent: channel 1 gets the second sample of each input
        // frame, 6 and 8.
        EXPECT_EQ(device->getFrames(buses.pointers(), kFrames), 0);
        device.reset();

        // The float host receives 40000 unclipped, while the 16-bit file holds 32767. When not
        // playing, the host's buffer keeps its zeros but the file is written all the same.
        EXPECT_EQ(out, (play ? Samples{1, 3, 2, 40000} : Samples(4)));
        EXPECT_THAT(buses[1], ElementsAre(6, 8));
        EXPECT_THAT(readSamples(), ElementsAre(1, 3, 2, 32767));
    }
}

TEST_F(FileDevice, SaysWhyItCannotBeCreated)
{
    // The fixture lets only fatal messages through, which would hide the text expected here.
    Option::_print = kPrintErrors;
    settings.path = "missing/out";
    EXPECT_FALSE(create_audio_file_device(settings, true));
    EXPECT_THAT(takeMessages(), HasSubstr("[rtoutput]: Can't create output for \"missing/out\": "
                                          "AudioDevice: No such file or directory"));
    // A file device cannot record, so duplex is refused, and before a file is created.
    EXPECT_EQ(AudioFileDevice("out", kRiffHeader).open(kDuplex, kLittleShort, 1, 1000), -1);
    EXPECT_FALSE(std::filesystem::exists("out"));
}

TEST_F(FileDevice, ReportsAFullDiskAndKeepsWholeFrames)
{
    auto device = output(liveDevice(VORNIC_FORMAT_INT16, 2, 2, kFrames));
    // The default action of this signal ends the process; ignored, it lets the write past the
    // limit fail with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    // Caps the file at its present size plus `bytes` for a single send. A buffer is 2 frames of 2
    // shorts, 8 bytes, so 0 blocks it, 3 cuts it within a frame and 8 takes it whole. Only the
    // soft limit is lowered, so it can be raised again.
    const auto sendWithRoomFor = [&](int bytes) {
        const rlimit tight = {std::filesystem::file_size("out") + bytes, usual.rlim_max};
        setrlimit(RLIMIT_FSIZE, &tight);
        const int sent = Channels{{1, 3}, {2, 4}}.sendTo(*device);
        setrlimit(RLIMIT_FSIZE, &usual);
        return sent;
    };
    EXPECT_EQ(sendWithRoomFor(0), -1);
    EXPECT_STREQ(device->getLastError(), "AudioDevice: Error writing to file.");
    EXPECT_EQ(sendWithRoomFor(3), -1);
    EXPECT_STREQ(device->getLastError(), "AudioDevice: Incomplete write to file (disk full?)");
    EXPECT_EQ(sendWithRoomFor(8), kFrames);
    device.reset();
    // Only the last buffer remains: the three bytes that fitted before it must not shift its
    // samples.
    EXPECT_THAT(readSamples(), ElementsAre(1, 2, 3, 4));
}

/// Drives a file device from its own thread: buffer n is filled with n.
struct Writer {
    // The stop callback is set before the start, since the thread may finish at once. Both
    // callbacks hold `this`, so the writer must stay in place and outlive the device's thread.
    Writer(AudioDevice& device, int buffers) : limit(buffers)
    {
        device.setStopCallback(
            [](AudioDevice*, void* self) {
                // A promise can be set only once, so a second stop callback would throw here.
                static_cast<Writer*>(self)->stopped.set_value();
                return true;
            },
            this);
        device.start(
            [](AudioDevice* to, void* self) { return static_cast<Writer*>(self)->next(*to); },
            this);
    }

    // Runs on the device's thread; false ends the run. `sent` grows only after a complete send, so
    // it counts buffers written. The modulo keeps the value within 16 bits.
    bool next(AudioDevice& device)
    {
        return Channels(2, kFrames, static_cast<float>(sent % 30000)).sendTo(device) == kFrames &&
               ++sent < limit;
    }

    // Spins until another buffer is written, so it must not be called once the thread has ended.
    void waitForMore() const
    {
        for (const int before = sent; sent == before;)
            std::this_thread::yield();
    }

    const int limit;
    std::atomic<int> sent = 0;
    std::promise<void> stopped;
    // Declared after `stopped`, from which it is initialised.
    std::future<void> ended = stopped.get_future();
};

TEST_F(FileDevice, AloneWritesEveryBufferOnItsOwnThreadAndClosesItself)
{
    constexpr int kBuffers = 5000;
    auto device = output();
    Writer writer(*device, kBuffers);
    writer.ended.wait();
    // Running out of buffers closes the device before the stop callback is called.
    EXPECT_FALSE(device->isOpen());
    device.reset();

    const Samples samples = readSamples();
    ASSERT_EQ(samples.size(), 2u * kFrames * kBuffers);
    // Each buffer fills 4 samples with its own number, so sample 7 must be 1.
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], i / (2 * kFrames));
}

TEST_F(FileDevice, PausesResumesAndStopsItsThread)
{
    auto device = output();
    Writer writer(*device, INT_MAX);
    writer.waitForMore();
    device->pause(true);
    const int atPause = writer.sent;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // One buffer may already be under way when the pause takes hold.
    EXPECT_LE(writer.sent, atPause + 1);

    device->pause(false);
    writer.waitForMore();
    device->pause(true);
    // Stopping must also wake a paused thread, and return only after the stop callback has run.
    // Unlike running out of buffers, it leaves the device open.
    EXPECT_EQ(device->stop(), 0);
    EXPECT_EQ(writer.ended.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_TRUE(device->isOpen() && !device->isRunning());
    device.reset();
    EXPECT_EQ(readSamples().size(), 2u * kFrames * writer.sent);
}

TEST_F(FileDevice, MayBeClosedWhileItsThreadIsFinishing)
{
    for (int round = 0; round < 200; ++round) {
        auto device = output();
        Writer writer(*device, 1);
        // Delays from 0 to 199 microseconds move the close across the thread's start, its one
        // buffer and its end.
        std::this_thread::sleep_for(std::chrono::microseconds(round));
        EXPECT_EQ(device->close(), 0);
        // Destroyed before `writer`, whose address the callbacks hold; at the end of the scope the
        // writer would go first.
        device.reset();
        ASSERT_EQ(readSamples().size(), 2u * kFrames * writer.sent);
    }
}

}  // namespace
}  // namespace vornic::test
