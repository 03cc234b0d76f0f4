#pragma once

#include "audio/AudioDeviceImpl.h"
#include "base/Descriptor.h"

#include <pthread.h>

namespace vornic {

/// A device on a descriptor that, unless it is opened with kPassive, runs the callback on a thread
/// of its own. One other thread may pause, stop and close it meanwhile. A derived class calls
/// stop() in its destructor.
class ThreadedAudioDevice : public AudioDeviceImpl {
public:
    ~ThreadedAudioDevice() override;

    int stop() override;

    /// Waits for the device's thread to end, unless it is the caller.
    void waitForThread();

protected:
    virtual int startThread();
    /// The body of the thread.
    virtual void run() = 0;
    /// Waits until the descriptor is ready, for ever if `milliseconds` is 0. Returns 0 when it is,
    /// 1 if the device is stopping, and -1 on a time-out or an error.
    virtual int waitForDevice(unsigned milliseconds);

    int doPause(bool paused) override;
    int doStop() override;
    long doGetFrameCount() const override { return _frameCount; }

    /// Blocks while the device is paused. False when it is stopping.
    bool waitUntilResumed();
    bool isStopping() const { return _stopping; }

    Descriptor _device;
    long _frameCount = 0;  ///< since the device was opened

private:
    static void* _runProcess(void* device);

    std::optional<pthread_t> _thread;
    std::atomic<bool> _paused = false, _stopping = false;
};

}  // namespace vornic
