// Memory for the small shared objects that a score makes by the thousand: notes, fields, handles.
#pragma once

#include <vornic/vornic.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace vornic::objectPool {

/// The largest object that the pool serves; a larger one comes from the global operator new.
inline constexpr size_t kLargest = 2048;

/// A block of at least `bytes`, aligned as the global operator new aligns. Throws std::bad_alloc.
///
/// Blocks of one size, rounded up to 16 bytes, are kept on free lists: a thread takes them from a
/// list of its own, and refills it at once with all the blocks that any thread has given back
/// since. It carves new ones from chunks that it asks the system for 64 KB at a time. Memory is
/// kept for the next objects of its size, so what the pool holds is the most that lived at once.
VORNIC_API void* allocate(size_t bytes);

/// The same, or null.
VORNIC_API void* tryAllocate(size_t bytes) noexcept;

/// Gives back a block from allocate() with the size that it was asked for. Any thread may give back
/// a block that another took; this never allocates and never waits for a lock.
VORNIC_API void release(void* block, size_t bytes) noexcept;

/// How many blocks the calling thread has taken, so that a test can count them as allocations.
VORNIC_API long blocksTaken() noexcept;

/// An allocator for a standard container that a score makes with each note, such as its p-fields.
template <class T>
struct Allocator {
    static_assert(alignof(T) <= alignof(std::max_align_t));
    using value_type = T;

    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        if (count > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(objectPool::allocate(count * sizeof(T)));
    }
    void deallocate(T* elements, size_t count) noexcept { release(elements, count * sizeof(T)); }

    friend bool operator==(const Allocator&, const Allocator&) { return true; }
};

}  // namespace vornic::objectPool
