/*
 * Supplies the audio tests with sample buffers and devices. Channels keeps one vector per channel
 * and hands out the pointer array that devices send from and record into. A live device takes its
 * host format from a setting made just before it is created, while the fake device accepts any
 * format and lets a test choose its answers.
 */
#pragma once

#include "audio/AudioDeviceImpl.h"
#include "audio/EmbeddedAudioDevice.h"

#include <vornic/vornic.h>

#include <functional>
#include <vector>

namespace vornic::test {

using Samples = std::vector<float>;

/// Frames as the engine holds them.
class Channels {
public:
    Channels(std::initializer_list<Samples> samples) : _samples(samples) {}
    Channels(int channels, int frames, float value) : _samples(channels, Samples(frames, value)) {}

    Samples& operator[](int channel) { return _samples[channel]; }
    int count() const { return static_cast<int>(_samples.size()); }
    // Takes the length from channel 0, so there must be at least one channel and all must be
    // equally long.
    int frames() const { return static_cast<int>(_samples[0].size()); }

    // Rebuilds the array on each call, so an earlier result should not be kept. The pointers lead
    // to the samples themselves, so recording through them changes this object.
    Frames pointers()
    {
        _pointers.clear();
        for (Samples& channel : _samples)
            _pointers.push_back(channel.data());
        return _pointers.data();
    }

    int sendTo(AudioDevice& device) { return device.sendFrames(pointers(), frames()); }

private:
    std::vector<Samples> _samples;
    std::vector<float*> _pointers;
};

/// A live device at 1000 Hz, as the engine makes it.
inline std::unique_ptr<EmbeddedAudioDevice> liveDevice(int hostType, int hostChannels, int channels,
                                                       int frames, bool record = false)
{
    // Must precede the creation, which reads this format. A type without a format word becomes 0,
    // so that tests can see it refused.
    SetEmbeddedCallbackAudioFormat(hostFormatWord(hostType).value_or(0), hostChannels);
    float rate = 1000;
    return create_audio_devices(record, true, channels, &rate, &frames, 2);
}

/// Speaks whatever format it is asked to, and shows what happens to it.
class FakeDevice final : public AudioDeviceImpl {
public:
    // Closes while this class still exists; from the base destructor, the overrides below could no
    // longer be reached.
    ~FakeDevice() override { close(); }
    int mode() const { return _mode; }

    std::function<int(int)> answerSize = [](int frames) { return frames; };  ///< 0 refuses
    int closeStatus = 0;
    bool failsToSend = false;
    long sent = 0;

private:
    int doOpen(int) override { return 0; }
    int doClose() override { return closeStatus; }
    int doStart() override { return 0; }
    int doPause(bool) override { return 0; }
    int doStop() override { return 0; }
    long doGetFrameCount() const override { return sent; }
    int doGetFrames(Blocks, int) override { return 0; }
    // Writes the granted size back to the caller and returns 1 as the failure status when it is 0.
    int doSetQueueSize(int* frames, int*) override { return (*frames = answerSize(*frames)) == 0; }

    int doSetFormat(int format, int channels, double samplingRate) override
    {
        _deviceFormat = format;
        _deviceChannels = channels;
        _samplingRate = samplingRate;
        return 0;
    }

    int doSendFrames(Blocks, int count) override
    {
        // Fails before counting, so `sent` covers successful sends only.
        if (failsToSend)
            return error("broken");
        sent += count;
        return count;
    }
};

}  // namespace vornic::test
