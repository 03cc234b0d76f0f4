#pragma once

#include "audio/AudioDevice.h"
#include "audio/converters.h"

#include <array>
#include <atomic>
#include <optional>
#include <vector>

namespace vornic {

/// What all single devices share: the states, the conversion between the caller's frames and the
/// device's samples, and clipping, peaks and muting on the way out. A device supplies the `do`
/// hooks, and calls close() in its destructor.
class AudioDeviceImpl : public AudioDevice {
public:
    using AudioDevice::setStopCallback;
    using AudioDevice::start;

    int setFrameFormat(int format, int channels) override;
    int open(int mode, int format, int channels, double samplingRate) override;
    int close() override;
    int start(Callback callback) override;
    int setStopCallback(Callback callback) override;
    int pause(bool paused) override;
    int stop() override;
    int setFormat(int format, int channels, double samplingRate) override;
    int setQueueSize(int* frames, int* count) override;
    double getSamplingRate() const override { return _samplingRate; }
    int getFrames(Frames frames, int frameCount) override;
    int sendFrames(Frames frames, int frameCount) override;
    bool isOpen() const override { return _state != State::kClosed; }
    bool isRunning() const override { return _state >= State::kRunning; }
    bool isPaused() const override { return _state == State::kPaused; }
    double getPeak(int channel, long* location) const override;
    int setMuteThreshold(double threshold) override;
    const char* getLastError() const override { return _lastError.data(); }
    bool runCallback() override { return _runCallback && _runCallback->call(); }
    bool stopCallback() override;

    // The format that the device speaks, as each direction sees it. A single device speaks one
    // format both ways; "clipped" means that it cannot carry values beyond full scale, so that
    // what is sent to it must be limited first.
    virtual int getRecordDeviceChannels() const { return _deviceChannels; }
    virtual int getRecordDeviceFormat() const { return sampleCodeOf(_deviceFormat); }
    virtual bool isRecordDeviceInterleaved() const { return isInterleaved(_deviceFormat); }
    virtual bool isRecordDeviceFmtNormalized() const { return _deviceFormat & kNormalized; }
    virtual bool isRecordDeviceFmtClipped() const { return !hasHeadroom(_deviceFormat); }
    virtual int getPlaybackDeviceChannels() const { return _deviceChannels; }
    virtual int getPlaybackDeviceFormat() const { return sampleCodeOf(_deviceFormat); }
    virtual bool isPlaybackDeviceInterleaved() const { return isInterleaved(_deviceFormat); }
    virtual bool isPlaybackDeviceFmtNormalized() const { return _deviceFormat & kNormalized; }
    virtual bool isPlaybackDeviceFmtClipped() const { return !hasHeadroom(_deviceFormat); }

protected:
    enum class State { kClosed, kOpen, kConfigured, kRunning, kPaused };

    /// Samples in the device's format: a block per channel, or a single interleaved block.
    using Blocks = uint8_t* const*;

    virtual int doOpen(int mode) = 0;
    virtual int doClose() = 0;
    virtual int doStart() = 0;
    virtual int doPause(bool paused) = 0;
    virtual int doStop() = 0;
    /// Must see that _deviceFormat, _deviceChannels and _samplingRate are set.
    virtual int doSetFormat(int format, int channels, double samplingRate) = 0;
    virtual int doSetQueueSize(int* frames, int* count) = 0;
    /// The frames sent since the device's count last restarted.
    virtual long doGetFrameCount() const = 0;
    virtual int doGetFrames(Blocks blocks, int frameCount) = 0;
    virtual int doSendFrames(Blocks blocks, int frameCount) = 0;

    /// Keeps the text for getLastError(), and returns -1.
    int error(const char* message, const char* detail = nullptr);
    /// The second half of open(): doOpen(), then setFormat().
    int openClosedDevice(int mode, int format, int channels, double samplingRate);
    /// Makes room in _peaks and _peakLocations.
    void trackPeaksOf(int channels);
    std::size_t getDeviceBytesPerFrame() const;
    /// Makes the conversion buffer and chooses the converters, for the current formats and mode.
    int resetFormatConversion();

    int _mode = 0;
    std::atomic<State> _state = State::kClosed;  ///< a writer thread may close its own device
    int _deviceFormat = -1;
    int _deviceChannels = 0;
    double _samplingRate = 0;
    std::vector<float> _peaks;  ///< by channel, in the engine's scale
    std::vector<int64_t> _peakLocations;

private:
    /// What one buffer held beyond full scale.
    struct Overload {
        int count = 0;
        float largest = 0;
    };

    int createConvertBuffer();
    void destroyConvertBuffer();
    int setConvertFunctions();
    int checkTransfer(Frames frames, int frameCount);
    FrameStream frameStream(Frames frames) const;
    DeviceStream deviceStream() const;
    void limitFrame(FrameStream frames, int frameCount);
    void limitChannel(FrameStream frames, int channel, int frameCount, bool limit, Overload& over);
    void reportOverload(Overload over, bool muted, int frameCount) const;

    int _frameFormat = -1;
    int _frameChannels = 0;
    int64_t _bufferFrames = 0;  ///< what the conversion buffer holds
    std::optional<Callback> _runCallback, _stopCallback;
    std::vector<uint8_t> _convertBuffer;
    std::vector<uint8_t*> _convertBlocks;
    Converters _converters;
    double _muteThreshold = 0;
    std::array<char, 128> _lastError{};
};

}  // namespace vornic
