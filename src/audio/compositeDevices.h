// Devices made of other devices, which may already be open and running when they are joined.
#pragma once

#include "audio/AudioDevice.h"

#include <memory>
#include <vector>

namespace vornic {

/// Owns its members. The first is the active one, which keeps time and runs the callbacks; the
/// others are passive.
class CompositeAudioDevice : public AudioDevice {
public:
    using Member = std::unique_ptr<AudioDevice>;
    using AudioDevice::setStopCallback;
    using AudioDevice::start;

    ~CompositeAudioDevice() override;

    int close() override { return windDown(&AudioDevice::close); }
    int stop() override { return windDown(&AudioDevice::stop); }
    int start(Callback callback) override;
    int setStopCallback(Callback callback) override { return active().setStopCallback(callback); }
    int pause(bool paused) override { return active().pause(paused); }
    bool isOpen() const override;
    bool isRunning() const override { return active().isRunning(); }
    bool isPaused() const override { return active().isPaused(); }
    const char* getLastError() const override;
    bool runCallback() override { return false; }
    bool stopCallback() override { return false; }

protected:
    AudioDevice& active() const { return *_members.front(); }
    /// The mode bit that a member adds to the composite's when it is opened.
    int roleOf(const AudioDevice& member) const { return &member == &active() ? 0 : kPassive; }

    /// Calls `operation` on each member, in their order, up to the first result that is not 0,
    /// and returns that result.
    template <class Members, class Operation>
    static int inTurn(const Members& members, Operation operation)
    {
        for (const auto& member : members)
            if (const int status = operation(*member))
                return status;
        return 0;
    }

    std::vector<Member> _members;

private:
    int windDown(int (AudioDevice::*operation)());
};

/// Records from one device and plays to another.
class AudioIODevice final : public CompositeAudioDevice {
public:
    AudioIODevice(Member input, Member output, bool outputPassive);

    int setFrameFormat(int format, int channels) override;
    int open(int mode, int format, int channels, double samplingRate) override;
    int setFormat(int format, int channels, double samplingRate) override;
    int setQueueSize(int* frames, int* count) override;
    double getSamplingRate() const override { return _output.getSamplingRate(); }
    int getFrames(Frames frames, int count) override { return _input.getFrames(frames, count); }
    int sendFrames(Frames frames, int count) override { return _output.sendFrames(frames, count); }
    double getPeak(int channel, long* at) const override { return _output.getPeak(channel, at); }
    int setMuteThreshold(double threshold) override { return _output.setMuteThreshold(threshold); }

private:
    AudioDevice& _input;
    AudioDevice& _output;
};

/// Plays to two or three devices, in their order.
class AudioOutputGroupDevice : public CompositeAudioDevice {
public:
    AudioOutputGroupDevice(Member first, Member second, Member third = nullptr);

    int setFrameFormat(int format, int channels) override;
    int open(int mode, int format, int channels, double samplingRate) override;
    int setFormat(int format, int channels, double samplingRate) override;
    int setQueueSize(int* frames, int* count) override;
    double getSamplingRate() const override { return active().getSamplingRate(); }
    int getFrames(Frames frames, int count) override { return active().getFrames(frames, count); }
    int sendFrames(Frames frames, int count) override;
    double getPeak(int channel, long* location) const override;
    int setMuteThreshold(double threshold) override;
};

/// The live device and a file. Whichever is served first gets the frames before the other has
/// clipped them; the peaks are those of the other.
class DualOutputAudioDevice final : public AudioOutputGroupDevice {
public:
    DualOutputAudioDevice(Member live, Member file, bool liveFirst);

    int sendFrames(Frames frames, int count) override;
    double getPeak(int channel, long* at) const override { return _second.getPeak(channel, at); }

private:
    AudioDevice& _first;
    AudioDevice& _second;
};

}  // namespace vornic
