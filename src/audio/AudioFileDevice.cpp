/*
 * Writes the engine's sound to a file behind the interface of a live device, and settles how the
 * two work together. create_audio_file_device() derives the format word and the mode from the
 * settings and options, opens the device and sets its queue; pairWithLiveDevice() then joins it to
 * a live device if there is one. run() drives the device by repeating the run callback until that
 * or waitUntilResumed() returns false. doSendFrames() counts the frames written, and doClose()
 * needs that count to complete the file.
 */
#include "audio/AudioFileDevice.h"

#include "audio/compositeDevices.h"
#include "base/Option.h"
#include "base/messages.h"
#include "base/numeric.h"
#include "sfile/PeakComment.h"
#include "sfile/support.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vornic {

// Both calls belong here and not in a base class, whose destructor could no longer reach this
// class's hooks.
AudioFileDevice::~AudioFileDevice()
{
    stop();
    close();
}

int AudioFileDevice::open(int mode, int format, int channels, double samplingRate)
{
    if (mode & kRecord)
        return error("Record from file device not supported");
    if (isOpen())
        return 0;
    // The last run() may have closed the device itself and still be in its stop callback, so it
    // must end before the members are set anew.
    waitForThread();
    _deviceFormat = (format & ~kLayoutBits) | kInterleaved;
    // Set before openClosedDevice(), because doOpen() creates the file from these values, ahead of
    // setFormat().
    _deviceChannels = channels;
    _samplingRate = samplingRate;
    return openClosedDevice(mode, format, channels, samplingRate);
}

int AudioFileDevice::doOpen(int mode)
{
    _mode = mode;
    _frameCount = 0;
    const int descriptor = sfile_create(_path.c_str(), _headerType, sampleCodeOf(_deviceFormat),
                                        saturate(_samplingRate), _deviceChannels);
    if (descriptor < 0)
        return error(std::strerror(errno));
    // This deleter serves a descriptor that is dropped without doClose(); it passes false and
    // zeros where doClose() passes true and the real totals.
    _device = Descriptor(descriptor, [](int fd) { return sfile_close(fd, false, 0, 0, 0); });
    return 0;
}

int AudioFileDevice::doClose()
{
    if (!_device)
        return 0;
    if (_mode & kCheckPeaks) {
        // Makes sure that there is an entry per channel, as first() below requires.
        trackPeaksOf(_deviceChannels);
        // Peaks are kept in the engine's scale, but a normalized file has full scale at 1.
        if (_deviceFormat & kNormalized)
            for (float& peak : std::span(_peaks).first(_deviceChannels))
                peak /= kFullScale;
        // A file that has no room for them is complete without its peaks.
        sfile_put_header_comment(_device.get(), _peaks, _peakLocations);
    }
    // release() gives up the descriptor, so that the deleter cannot close it a second time. The
    // total is in samples: 1000 stereo frames give 2000.
    const int status = sfile_close(_device.release(), true, _headerType,
                                   sampleCodeOf(_deviceFormat), _frameCount * _deviceChannels);
    return status == 0 ? 0 : error("Error writing to file.");
}

int AudioFileDevice::doGetFrames(Blocks, int)
{
    return error("Reading from file device not yet supported");
}

int AudioFileDevice::doSendFrames(Blocks blocks, int frameCount)
{
    const auto bytes = static_cast<ssize_t>(frameCount * getDeviceBytesPerFrame());
    ssize_t written = 0;
    // A signal may interrupt the write before anything is written; it is then simply repeated.
    do
        written = write(_device.get(), blocks[0], bytes);
    while (written < 0 && errno == EINTR);

    if (written < 0)
        return error("Error writing to file.");
    if (written < bytes) {
        // Take the fragment back, so that a later buffer starts on a whole frame.
        const off_t end = lseek(_device.get(), -written, SEEK_CUR);
        [[maybe_unused]] const int ignored = ftruncate(_device.get(), end);
        return error("Incomplete write to file (disk full?)");
    }
    // Reached by complete buffers alone, so the count matches what the file holds.
    _frameCount += frameCount;
    return frameCount;
}

void AudioFileDevice::run()
{
    while (waitUntilResumed() && runCallback()) {
    }
    // Here the callback ended the run, so the thread completes the file itself. During a stop,
    // closing is left to the thread that asked for it.
    if (!isStopping())
        close();
    // Comes after close(), so that the callback runs once the file has been completed.
    stopCallback();
}

namespace {

void announce(const OutputFileSettings& file)
{
    std::printf("Output file set for writing:\n"
                "      name:  %s\n      type:  %s\n    format:  %s\n     srate:  %g\n"
                "     chans:  %d\n",
                file.path.c_str(), sfl_header_type_name(file.headerType),
                sfl_data_format_name(file.dataFormat), file.samplingRate, file.channels);
}

}  // namespace

std::optional<OutputFile> create_audio_file_device(const OutputFileSettings& settings,
                                                   bool haveLiveDevice)
{
    const bool play = haveLiveDevice && Option::_play, record = haveLiveDevice && Option::_record;
    const bool floats = isFloatFormat(settings.dataFormat);
    const int format = formatWord(settings.dataFormat, kInterleaved) |
                       (floats && settings.normalizeFloats ? kNormalized : 0);

    int mode = kPlayback;
    // With a live device the file is passive, which also lets setQueueSize() work while it runs.
    if (play || record)
        mode |= kPassive;
    if (!hasHeadroom(format) || (settings.checkPeaks && !play))
        mode |= kCheckPeaks;
    if (Option::_reportClipping && !play)
        mode |= kReportClipping;

    // Clipping is left to the live device. Not every host has it clip, though, and integers would
    // then wrap around.
    auto device = std::make_unique<AudioFileDevice>(settings.path, settings.headerType);
    device->setFrameFormat(kEngineFormat | (play && floats ? kClipped : 0), settings.channels);
    if (device->open(mode, format, settings.channels, settings.samplingRate) != 0) {
        rterror("rtoutput", "Can't create output for \"%s\": %s", settings.path.c_str(),
                device->getLastError());
        return std::nullopt;
    }
    int frames = settings.bufferFrames, count = 1;
    if (device->setQueueSize(&frames, &count) != 0) {
        rterror("rtoutput", "Failed to set queue size on file device:  %s", device->getLastError());
        return std::nullopt;
    }
    if (printLevel != 0)
        announce(settings);

    using enum OutputFile::Pairing;
    // A file with headroom takes the frames before the live device can clip them in place. Any
    // other file comes after it and receives the limited frames. Playing takes precedence if
    // recording is on too.
    if (play)
        return OutputFile{std::move(device), hasHeadroom(format) ? kBeforeLive : kAfterLive};
    return OutputFile{std::move(device), record ? kRecording : kAlone};
}

std::unique_ptr<AudioDevice> pairWithLiveDevice(OutputFile file, std::unique_ptr<AudioDevice> live)
{
    using enum OutputFile::Pairing;
    // Without a live device the file is returned by itself, whatever pairing was chosen.
    if (file.pairing == kAlone || !live)
        return std::move(file.device);
    if (file.pairing == kRecording)
        return std::make_unique<AudioIODevice>(std::move(live), std::move(file.device), true);
    return std::make_unique<DualOutputAudioDevice>(std::move(live), std::move(file.device),
                                                   file.pairing == kAfterLive);
}

}  // namespace vornic
