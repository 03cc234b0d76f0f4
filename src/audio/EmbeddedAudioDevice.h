#pragma once

#include "audio/AudioDeviceImpl.h"

#include <memory>

namespace vornic {

/// The format word for one of the host's VornicSampleFormats; nothing for any other number.
std::optional<int> hostFormatWord(int sampleFormat);

/// Sets the format word and channel count of the host's buffers, for devices opened afterwards.
int SetEmbeddedCallbackAudioFormat(int format, int channels);

/// The live device. It has no thread and no queue: the host's tick is its clock, and the host's
/// buffers, in the host's format, are its input and output.
class EmbeddedAudioDevice final : public AudioDeviceImpl {
public:
    ~EmbeddedAudioDevice() override { close(); }

    /// The host owns the hardware, so every name means this device.
    static bool recognize(const char* /*name*/) { return true; }
    static std::unique_ptr<EmbeddedAudioDevice> create(const char* inputName,
                                                       const char* outputName, int mode);

    /// One tick: runs the run callback and returns its verdict. The buffers must hold as many
    /// frames as the callback moves. A null input reads as silence; a null output is not written.
    bool run(const void* input, void* output, int /*frames*/ = 0)
    {
        _input = input;
        _output = output;
        return runCallback();
    }

private:
    int doOpen(int mode) override;
    int doClose() override { return doStop(); }
    int doStart() override { return 0; }
    int doPause(bool) override { return error("This audio device cannot be paused"); }
    int doStop() override;
    int doSetFormat(int format, int channels, double samplingRate) override;
    int doSetQueueSize(int*, int*) override { return 0; }
    long doGetFrameCount() const override { return _frameCount; }
    int doGetFrames(Blocks blocks, int frameCount) override;
    int doSendFrames(Blocks blocks, int frameCount) override;

    const void* _input = nullptr;
    void* _output = nullptr;
    long _frameCount = 0;  ///< sent since the device was opened or last stopped
};

/// A closed live device; null if it is to neither record nor play.
std::unique_ptr<EmbeddedAudioDevice>
createAudioDevice(const char* inputName, const char* outputName, bool record, bool play);

/// The engine's live device, set up by the options and ready to start: it takes `channels` arrays
/// in kEngineFormat. The rate and buffer length are answered in place. Null after a fatal error.
std::unique_ptr<EmbeddedAudioDevice> create_audio_devices(bool record, bool play, int channels,
                                                          float* samplingRate, int* bufferFrames,
                                                          int bufferCount);

}  // namespace vornic
