#pragma once

#include "audio/ThreadedAudioDevice.h"

#include <memory>
#include <string>

namespace vornic {

/// Writes what it is sent to a new sound file, at once and on the sender's thread, so nothing is
/// dropped however fast the buffers come. close() completes the header, with the peaks if the mode
/// has kCheckPeaks; only an explicit close() can tell of a failure in that.
class AudioFileDevice final : public ThreadedAudioDevice {
public:
    AudioFileDevice(std::string path, int headerType)
        : _path(std::move(path)), _headerType(headerType)
    {
    }
    ~AudioFileDevice() override;

    /// Creates the file, or empties it. Does nothing on an open device.
    int open(int mode, int format, int channels, double samplingRate) override;

private:
    int doOpen(int mode) override;
    int doClose() override;
    int doStart() override { return startThread(); }
    int doSetFormat(int, int, double) override { return 0; }
    int doSetQueueSize(int*, int*) override { return 0; }
    int doGetFrames(Blocks, int) override;
    int doSendFrames(Blocks blocks, int frameCount) override;
    void run() override;

    const std::string _path;
    const int _headerType;
};

struct OutputFileSettings {
    std::string path;
    int headerType = kAiffHeader;
    int dataFormat = kBigShort;
    bool normalizeFloats = false;
    bool checkPeaks = true;  ///< matters only for a plain float file, when nothing is played
    int channels = 0;
    float samplingRate = 0;
    int bufferFrames = 0;
};

/// An open file device that has yet to join the live device.
struct OutputFile {
    enum class Pairing {
        kAlone,       ///< neither play nor record is on
        kRecording,   ///< the live device records, and the file takes the output
        kAfterLive,   ///< both take the output
        kBeforeLive,  ///< the same, but the file gets the frames before they are clipped
    };

    std::unique_ptr<AudioFileDevice> device;
    Pairing pairing;
};

/// The first step of adding an output file, which does all the I/O and leaves the live device
/// alone, so that ticks may run meanwhile. The options play and record choose the pairing; without
/// a live device both count as off. Nothing is returned after an error of "rtoutput".
std::optional<OutputFile> create_audio_file_device(const OutputFileSettings& settings,
                                                   bool haveLiveDevice);

/// The second step, between two ticks: it is brief, does no I/O and does not fail. Returns the
/// engine's new device. `live` goes on running inside it, at the same address; or, with
/// Pairing::kAlone, is destroyed.
std::unique_ptr<AudioDevice> pairWithLiveDevice(OutputFile file, std::unique_ptr<AudioDevice> live);

}  // namespace vornic
