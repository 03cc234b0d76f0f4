#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <mutex>
#include <vector>

namespace vornic {

/// Makes room for `count` more elements in a list that `lock` guards, asking the system for the
/// memory while the lock is released, so that a thread waiting for the lock never waits for the
/// allocator. Called and returns with the lock held; the list may have changed in between.
template <class T, class Mutex>
[[gnu::noinline]] void growListUnlocked(std::unique_lock<Mutex>& lock, std::vector<T>& list,
                                        size_t count)
{
    while (list.capacity() - list.size() < count) {
        const size_t wanted = std::max(2 * list.capacity(), list.size() + count);
        lock.unlock();
        {
            std::vector<T> larger;
            larger.reserve(wanted);
            lock.lock();
            // Unless another thread has made room meanwhile, or has added more than it holds.
            if (list.capacity() - list.size() < count && larger.capacity() >= list.size() + count) {
                // In one piece, with no check of room for each element.
                larger.insert(larger.end(), std::make_move_iterator(list.begin()),
                              std::make_move_iterator(list.end()));
                list.swap(larger);
            }
            lock.unlock();
        }  // the old storage, or the unused new one, goes with the lock released
        lock.lock();
    }
}

template <class T, class Mutex>
void growUnlocked(std::unique_lock<Mutex>& lock, std::vector<T>& list, size_t count = 1)
{
    if (list.capacity() - list.size() < count)
        growListUnlocked(lock, list, count);
}

}  // namespace vornic
