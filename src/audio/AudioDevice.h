#pragma once

#include "audio/audioFormat.h"

namespace vornic {

/// Where the engine's frames go and come from. The order of calls is setFrameFormat, open,
/// setQueueSize, start; then the device runs the callback once per buffer, which sends and gets
/// frames; then stop or close. Destroying a device closes it.
///
/// An operation returns 0, or a negative number with a text for getLastError(). A device takes no
/// locks: one thread uses it at a time.
class AudioDevice {
public:
    /// A run callback returns false to ask the device to stop.
    struct Callback {
        using Function = bool (*)(AudioDevice* device, void* context);

        AudioDevice* device = nullptr;
        Function function = nullptr;
        void* context = nullptr;

        bool call() const { return !function || function(device, context); }
    };

    AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    virtual ~AudioDevice() = default;

    int start(Callback::Function function, void* context)
    {
        return start(Callback{this, function, context});
    }
    int setStopCallback(Callback::Function function, void* context)
    {
        return setStopCallback(Callback{this, function, context});
    }

    /// The format word and channel count of the caller's frames. close() forgets them.
    virtual int setFrameFormat(int format, int channels) = 0;
    /// `mode` is made of AudioOpenMode bits. The rest is a wish, as for setFormat().
    virtual int open(int mode, int format, int channels, double samplingRate) = 0;
    virtual int close() = 0;
    virtual int start(Callback callback) = 0;
    virtual int setStopCallback(Callback callback) = 0;
    virtual int pause(bool paused) = 0;
    virtual int stop() = 0;
    /// Asks for the format that the device itself speaks.
    virtual int setFormat(int format, int channels, double samplingRate) = 0;
    /// Asks for `count` buffers of `frames` frames, and answers in place.
    virtual int setQueueSize(int* frames, int* count) = 0;
    virtual double getSamplingRate() const = 0;

    /// Fills every channel of the frame format. Returns 0. Allocates nothing.
    virtual int getFrames(Frames frames, int frameCount) = 0;
    /// May clip or mute the frames in place. Returns the count sent. Allocates nothing.
    virtual int sendFrames(Frames frames, int frameCount) = 0;

    virtual bool isOpen() const = 0;
    virtual bool isRunning() const = 0;
    virtual bool isPaused() const = 0;

    /// The largest magnitude sent on a channel in the device's life, and its frame.
    virtual double getPeak(int channel, long* location) const = 0;
    /// A buffer is silenced if a sample beyond full scale reaches this magnitude. 0 is off.
    virtual int setMuteThreshold(double threshold) = 0;
    virtual const char* getLastError() const = 0;

    /// Each is false if there is no such callback. The stop callback runs at most once.
    virtual bool runCallback() = 0;
    virtual bool stopCallback() = 0;
};

}  // namespace vornic
