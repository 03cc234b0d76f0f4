/*
 * Carries audio between the host's buffers and the engine inside the host's own tick, with no
 * queue in between. The host's format is noted first in a file-wide record, and a device copies it
 * when its format is set. On each tick run() stores the two buffer pointers, and the frame hooks
 * copy from and to them while the callback runs. create_audio_devices() ties this together: it
 * makes the device, sets frame format and mute threshold, opens it, then settles the buffer
 * length.
 */
#include "audio/EmbeddedAudioDevice.h"

#include "base/Option.h"
#include "base/messages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vornic {
namespace {

/// The host's buffers; owned by the thread that sets up audio.
struct HostFormat {
    int format = 0;
    int channels = 0;
} hostFormat;

/// The device has no queue, so more buffers than this would only take up memory.
constexpr int kMostBuffers = 16;

constexpr const char* kNotInterleaved = "Non-interleaved audio not yet handled";

int directionOf(bool record, bool play)
{
    return (record ? kRecord : 0) | (play ? kPlayback : 0);
}

// The specific option wins over Option::_device, and null means that both are empty.
const char* deviceName(const OptionText& ownName)
{
    const OptionText& name = ownName.empty() ? Option::_device : ownName;
    return name.empty() ? nullptr : name.c_str();
}

}  // namespace

std::optional<int> hostFormatWord(int sampleFormat)
{
    switch (sampleFormat) {
    case VORNIC_FORMAT_INT16:
        return formatWord(kLittleShort, kInterleaved);
    case VORNIC_FORMAT_INT24:
        return formatWord(kLittleInt24, kInterleaved);
    case VORNIC_FORMAT_INT32:
        return formatWord(kLittleInt, kInterleaved);
    // The two float cases differ only in kNormalized, which makes findConverters() choose the
    // codec that rescales samples for a full scale of 1.0.
    case VORNIC_FORMAT_FLOAT_NORMALIZED:
        return formatWord(kLittleFloat, kInterleaved | kNormalized);
    case VORNIC_FORMAT_FLOAT:
        return formatWord(kLittleFloat, kInterleaved);
    default:
        return std::nullopt;
    }
}

int SetEmbeddedCallbackAudioFormat(int format, int channels)
{
    // Nothing is checked here. A sample format that the device cannot take is refused later, by
    // doSetFormat().
    hostFormat = {format, channels};
    return 0;
}

std::unique_ptr<EmbeddedAudioDevice> EmbeddedAudioDevice::create(const char*, const char*, int)
{
    return std::make_unique<EmbeddedAudioDevice>();
}

int EmbeddedAudioDevice::doOpen(int mode)
{
    // The mask drops flags such as kCheckPeaks, so 0x102 becomes 2, plain playback. It lets values
    // up to 15 through, hence the second test against kDuplex, which is 3.
    const int direction = mode & kDirectionBits;
    return direction == 0 || direction > kDuplex ? error("AudioDevice: Illegal open mode.") : 0;
}

int EmbeddedAudioDevice::doStop()
{
    _frameCount = 0;
    return 0;
}

int EmbeddedAudioDevice::doSetFormat(int, int, double samplingRate)
{
    // The requested format and channel count are ignored, because the host dictates what its
    // buffers hold. Only the sampling rate is taken from the caller.
    const int code = sampleCodeOf(hostFormat.format);
    if (!isPlayableFormat(code) || isBigEndianFormat(code))
        return error("Unknown audio format for external buffers");
    _deviceFormat = hostFormat.format;
    _deviceChannels = hostFormat.channels;
    _samplingRate = samplingRate;
    return 0;
}

int EmbeddedAudioDevice::doGetFrames(Blocks blocks, int frameCount)
{
    // Zero frames, not an error: a tick without input is legal, and `blocks` is left unwritten.
    if (!_input)
        return 0;
    // In a non-interleaved layout blocks[0] would be a single channel, so the one copy below could
    // not move whole frames.
    if (!isInterleaved(_deviceFormat))
        return error(kNotInterleaved);
    std::memcpy(blocks[0], _input, frameCount * getDeviceBytesPerFrame());
    return frameCount;
}

int EmbeddedAudioDevice::doSendFrames(Blocks blocks, int frameCount)
{
    if (!isInterleaved(_deviceFormat))
        return error(kNotInterleaved);
    // Frames count as sent even when there is no output buffer, so the frame count keeps pace with
    // the callback.
    if (_output)
        std::memcpy(_output, blocks[0], frameCount * getDeviceBytesPerFrame());
    _frameCount += frameCount;
    return frameCount;
}

std::unique_ptr<EmbeddedAudioDevice>
createAudioDevice(const char* inputName, const char* outputName, bool record, bool play)
{
    if (!record && !play) {
        std::fputs("Device must be set to record and/or play\n", stderr);
        return nullptr;
    }
    return EmbeddedAudioDevice::create(record ? inputName : nullptr, play ? outputName : nullptr,
                                       directionOf(record, play));
}

std::unique_ptr<EmbeddedAudioDevice> create_audio_devices(bool record, bool play, int channels,
                                                          float* samplingRate, int* bufferFrames,
                                                          int bufferCount)
{
    constexpr const char* kName = "rtsetparams";
    auto device = createAudioDevice(deviceName(Option::_inDevice),
                                    deviceName(Option::_outDevice[0]), record, play);
    // Returning nullptr lets each failure be reported and returned in one statement. The text goes
    // through "%s" so that a percent sign in a device's message is not read as a format.
    const auto fail = [](const char* text) {
        die(kName, "%s", text);
        return nullptr;
    };
    if (!device)
        return fail("Failed to create audio device.");

    device->setFrameFormat(kEngineFormat, channels);
    if (const double threshold = Option::_muteThreshold; threshold > 0)
        device->setMuteThreshold(threshold);
    const int mode = directionOf(record, play) | (Option::_checkPeaks ? kCheckPeaks : 0) |
                     (Option::_reportClipping ? kReportClipping : 0);
    if (device->open(mode, kEngineFormat, channels, *samplingRate) != 0)
        return fail(device->getLastError());
    *samplingRate = static_cast<float>(device->getSamplingRate());

    bufferCount = std::clamp(bufferCount, 1, kMostBuffers);
    // Copies are passed, so the caller's buffer length stays as it was if the device refuses, and
    // the advice below can still quote it.
    int frames = *bufferFrames, count = bufferCount;
    if (device->setQueueSize(&frames, &count) < 0)
        return fail(device->getLastError());
    // With the count answered as asked, the length is simply the device's answer: 4 * 512 / 4 =
    // 512, and no advice is given.
    frames = bufferCount * frames / count;
    if (frames != *bufferFrames)
        vornic_advise(kName, "Buffer size reset by audio device from %d to %d frames.",
                      *bufferFrames, frames);
    *bufferFrames = frames;
    return device;
}

}  // namespace vornic
