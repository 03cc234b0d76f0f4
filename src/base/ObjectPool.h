// Memory for the small shared objects that a score makes by the thousand: notes, fields, handles.
#pragma once

#include <vornic/vornic.h>

#include <cstddef>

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

}  // namespace vornic::objectPool
