// A lock for what two threads touch only briefly.
#pragma once

#include <atomic>

namespace vornic {

/// Guards a list that one thread adds to and another takes from, each for a moment. Taking it and
/// giving it back, when no other thread wants it, is one atomic instruction each and no call into
/// the system; a thread that finds it taken sleeps until it is given back.
class BriefLock {
public:
    void lock()
    {
        int free = kFree;
        if (!_state.compare_exchange_strong(free, kTaken, std::memory_order_acquire,
                                            std::memory_order_relaxed))
            waitForIt();
    }

    void unlock()
    {
        if (_state.exchange(kFree, std::memory_order_release) == kWaitedFor)
            _state.notify_one();
    }

private:
    enum : int { kFree, kTaken, kWaitedFor };

    /// Marks the lock as waited for, so that whoever gives it back wakes a sleeper, and sleeps
    /// until it is free. The lock is then held, still marked: a wake-up too many does no harm.
    [[gnu::noinline]] void waitForIt()
    {
        while (_state.exchange(kWaitedFor, std::memory_order_acquire) != kFree)
            _state.wait(kWaitedFor, std::memory_order_relaxed);
    }

    std::atomic<int> _state = kFree;
};

}  // namespace vornic
