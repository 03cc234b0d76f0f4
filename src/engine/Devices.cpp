/*
 * Opens, replaces and closes the devices while a tick may be running on another thread. Ownership
 * sits in the unique pointers, and the atomic pointers publish what a tick may use.
 */
#include "engine/Devices.h"

#include "base/Option.h"
#include "base/messages.h"
#include "engine/Vornic.h"

namespace vornic {

bool Devices::open(bool record, bool play)
{
    float rate = Vornic::sSamplingRate;
    int frames = Vornic::sBufferFrameCount;
    auto live =
        create_audio_devices(record, play, Vornic::NCHANS, &rate, &frames, Option::_bufferCount);
    if (!live)
        return false;
    Vornic::adoptDeviceSettings(rate, frames);
    _recording = record;
    _current = live.get();
    _embedded = live.get();
    _owned = std::move(live);
    return true;
}

bool Devices::addFile(const OutputFileSettings& settings)
{
    std::optional<OutputFile> file = create_audio_file_device(settings, exist());
    if (!file)
        return false;
    if (file->pairing == OutputFile::Pairing::kAlone) {
        _embedded = nullptr;
        _recording = false;
        // Kept rather than destroyed, as a tick may still be using it. This also leaves _owned
        // null, so the file is paired with no live device.
        _retired = std::move(_owned);
    }
    // Pairing leaves the live device untouched, so a tick in progress finishes with it alone.
    _owned = pairWithLiveDevice(std::move(*file), std::move(_owned));
    _current = _owned.get();
    return true;
}

void Devices::close()
{
    // Unpublished before anything is destroyed. The device must outlive close(), since the error
    // text comes from it.
    _embedded = nullptr;
    _current = nullptr;
    if (_owned && _owned->close() < 0)
        rterror("rtoutput", "%s", _owned->getLastError());
    _owned.reset();
    _retired.reset();
}

}  // namespace vornic
