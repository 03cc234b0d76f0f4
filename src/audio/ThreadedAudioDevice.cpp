/*
 * Manages the life of the thread that executes a device's run(): starting, pausing, stopping and
 * joining it. Two atomic flags carry requests to that thread, which sees them in
 * waitUntilResumed() and waitForDevice(). A thread-local pointer marks the device's own thread, so
 * that a stop made from inside its callback does not try to join itself.
 */
#include "audio/ThreadedAudioDevice.h"

#include "base/numeric.h"

#include <poll.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdio>

namespace vornic {
namespace {

constexpr int kHighestPriority = -20;

/// The device whose thread this is.
thread_local const ThreadedAudioDevice* threadOwner = nullptr;

}  // namespace

ThreadedAudioDevice::~ThreadedAudioDevice()
{
    if (_thread)  // destroyed by its own stop callback
        pthread_detach(*_thread);
}

int ThreadedAudioDevice::startThread()
{
    // An earlier thread must be gone before the flag is cleared, or it could miss its order to
    // stop and run on beside the new one.
    waitForThread();
    _stopping = false;
    if (_mode & kPassive)
        return 0;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (pthread_attr_setschedpolicy(&attributes, SCHED_RR) != 0)
        std::fputs("startThread: Failed to set scheduling policy\n", stderr);
    const int status = pthread_create(&_thread.emplace(), &attributes, _runProcess, this);
    pthread_attr_destroy(&attributes);
    if (status == 0)
        return 0;
    // The id was emplaced before creation was known to succeed. It must be emptied, or a later
    // wait would join a thread that never existed.
    _thread.reset();
    return error("Failed to create thread");
}

void* ThreadedAudioDevice::_runProcess(void* device)
{
    setpriority(PRIO_PROCESS, 0, kHighestPriority);  // granted to privileged processes only
    auto* const self = static_cast<ThreadedAudioDevice*>(device);
    threadOwner = self;
    self->run();
    return nullptr;
}

void ThreadedAudioDevice::waitForThread()
{
    // The exchange empties _thread before joining, so a second call finds nothing to join; joining
    // a thread twice is undefined.
    if (threadOwner != this && _thread)
        pthread_join(*std::exchange(_thread, std::nullopt), nullptr);
}

// The thread may be closing the device, and so no longer count as running. It must be gone before
// anything else is touched.
int ThreadedAudioDevice::stop()
{
    doStop();
    return AudioDeviceImpl::stop();
}

int ThreadedAudioDevice::doStop()
{
    // The flag is set before the pause is lifted, so that a paused thread wakes to find it is
    // stopping. Without lifting the pause, the join would wait for ever.
    _stopping = true;
    doPause(false);
    waitForThread();
    return 0;
}

int ThreadedAudioDevice::doPause(bool paused)
{
    _paused = paused;
    _paused.notify_all();
    return 0;
}

bool ThreadedAudioDevice::waitUntilResumed()
{
    if (!_stopping)
        _paused.wait(true);
    return !_stopping;
}

int ThreadedAudioDevice::waitForDevice(unsigned milliseconds)
{
    if (_stopping)
        return 1;
    pollfd request = {_device.get(), static_cast<short>(_mode & kRecord ? POLLIN : POLLOUT), 0};
    // poll() takes a negative time as no limit, so 0 becomes -1. A duplex device waits for input,
    // since kRecord alone decides the event.
    const int ready = poll(&request, 1, milliseconds == 0 ? -1 : saturate(milliseconds));
    if (ready > 0)
        return 0;
    if (ready == 0 || errno != EINTR)
        std::fprintf(stderr, "ThreadedAudioDevice::waitForDevice: select %s\n",
                     ready == 0 ? "timed out" : "returned error");
    return -1;
}

}  // namespace vornic
