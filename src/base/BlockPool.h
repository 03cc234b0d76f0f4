// Memory for the small objects that every note is made of.
#pragma once

#include <vornic/vornic.h>

#include <cstddef>
#include <new>

namespace vornic::blockPool {

/// The largest object that the pool holds; a larger one comes from the system.
inline constexpr size_t kLargestBlock = 2048;

/// A block of at least `bytes`, aligned to 32 bytes when it comes from the pool. Blocks of a size
/// come from large chunks and go back to a list of their size, so that a program that makes and
/// ends notes at a steady rate stops asking the system for memory, and a thread that gives a
/// block back never waits for one that takes one. Any thread. Throws std::bad_alloc.
VORNIC_API void* allocate(size_t bytes);

/// Gives back a block that allocate() made with the same `bytes`. Any thread, with no lock.
VORNIC_API void release(void* block, size_t bytes) noexcept;

/// The allocator of a standard container whose storage comes from the pool.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept
    {
    }
    T* allocate(size_t count) { return static_cast<T*>(blockPool::allocate(count * sizeof(T))); }
    void deallocate(T* block, size_t count) noexcept { release(block, count * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept
    {
        return true;
    }
};

}  // namespace vornic::blockPool

/// Declares, in a class, the operators that make its objects in the pool. An over-aligned object
/// comes from the system.
#define VORNIC_POOLED_OBJECTS                                                                      \
    static void* operator new(size_t bytes)                                                        \
    {                                                                                              \
        return ::vornic::blockPool::allocate(bytes);                                               \
    }                                                                                              \
    static void* operator new(size_t bytes, const std::nothrow_t&) noexcept                        \
    {                                                                                              \
        try {                                                                                      \
            return ::vornic::blockPool::allocate(bytes);                                           \
        } catch (...) {                                                                            \
            return nullptr;                                                                        \
        }                                                                                          \
    }                                                                                              \
    static void* operator new(size_t bytes, std::align_val_t alignment)                            \
    {                                                                                              \
        return ::operator new(bytes, alignment);                                                   \
    }                                                                                              \
    static void operator delete(void* block, size_t bytes) noexcept                                \
    {                                                                                              \
        ::vornic::blockPool::release(block, bytes);                                                \
    }                                                                                              \
    static void operator delete(void* block, size_t, std::align_val_t alignment) noexcept          \
    {                                                                                              \
        ::operator delete(block, alignment);                                                       \
    }
