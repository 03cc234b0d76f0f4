#pragma once

#include <vornic/vornic.h>

#include <cstddef>

namespace vornic::noteMemory {

/// The memory of notes, from a pool rather than from the system allocator: blocks of a few sizes,
/// kept on lists that belong to the thread that gives them back, and taken again by the next notes
/// made on it. Neither taking nor giving back takes a lock, so after the first notes making and
/// freeing one asks nothing of the system. A block goes back to the pool, never to the system;
/// the blocks of a thread that ends go to the other threads. A note larger than the largest size
/// is allocated on its own.
///
/// Under the address sanitizer a block in the pool, and what lies past a note at the end of its
/// block, are poisoned, so that a use after free or an overrun is reported.

/// `bytes` of memory for a note, aligned for any object of the usual alignment.
VORNIC_API void* take(size_t bytes);

/// Gives back what take(bytes) gave, to the pool of the calling thread.
VORNIC_API void giveBack(void* memory, size_t bytes) noexcept;

/// How many bytes a note of `bytes` takes from the pool; 0 for one allocated on its own.
VORNIC_API size_t blockBytes(size_t bytes);

/// How many blocks the calling thread has at hand, given back and not yet taken again.
VORNIC_API size_t blocksAtHand();

}  // namespace vornic::noteMemory
