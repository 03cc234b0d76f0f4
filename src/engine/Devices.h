#pragma once

#include "audio/AudioFileDevice.h"
#include "audio/EmbeddedAudioDevice.h"

#include <atomic>
#include <memory>

namespace vornic {

/// The engine's audio devices: the live one that the host ticks, and perhaps an output file.
///
/// A score may add a device while another thread ticks. So no device is destroyed before close(),
/// and a tick finds the ones in force through atomic pointers.
class Devices {
public:
    /// Opens the live device with the engine's settings, which it may adjust. False after a fatal
    /// error.
    bool open(bool record, bool play);

    /// Opens an output file, which gets every buffer from now on. False after an error, with the
    /// live device playing as before.
    bool addFile(const OutputFileSettings& settings);

    /// Closes every device, and with that finishes the output file. No tick may be in progress.
    void close();

    bool exist() const { return current() != nullptr; }
    bool recording() const { return _recording; }

    /// The device that takes the host's buffers, or null.
    EmbeddedAudioDevice* embedded() const { return _embedded; }

    /// The device to send to and to read from: the live one, or its pair with the file.
    AudioDevice* current() const { return _current; }

private:
    std::unique_ptr<AudioDevice> _owned;
    std::unique_ptr<AudioDevice> _retired;  // a live device that a file has replaced
    std::atomic<EmbeddedAudioDevice*> _embedded = nullptr;
    std::atomic<AudioDevice*> _current = nullptr;
    std::atomic<bool> _recording = false;
};

}  // namespace vornic
