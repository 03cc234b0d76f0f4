#include "engine/Devices.h"

#include "base/Option.h"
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

void Devices::close()
{
    _embedded = nullptr;
    _current = nullptr;
    _owned.reset();
}

}  // namespace vornic
