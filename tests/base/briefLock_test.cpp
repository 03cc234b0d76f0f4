#include "base/BriefLock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace vornic {
namespace {

TEST(BriefLock, LetsOneThreadInAtATime)
{
    // Counts made under the lock by threads that contend for it all the time, so that they
    // sleep on it as well as take it free; a lost count is two threads in at once.
    constexpr int kThreads = 4, kCounts = 200000;
    BriefLock lock;
    long count = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kCounts; ++i) {
                std::scoped_lock held(lock);
                ++count;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(count, long(kThreads) * kCounts);
}

TEST(BriefLock, WakesAThreadThatWaitsForIt)
{
    BriefLock lock;
    std::atomic<bool> in = false;
    lock.lock();
    std::thread waiter([&] {
        std::scoped_lock held(lock);
        in = true;
    });
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    EXPECT_FALSE(in);
    lock.unlock();
    waiter.join();
    EXPECT_TRUE(in);
}

}  // namespace
}  // namespace vornic
