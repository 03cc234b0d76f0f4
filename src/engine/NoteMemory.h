#pragma once

#include <vornic/vornic.h>

#include <cstddef>

namespace vornic::noteMemory {

/// The memory of notes. A score makes its notes one after another, so each is cut from a slab
/// after the one made before it, and a slab goes back to the system whole once every note cut
/// from it has been freed. No block is ever handed out twice: the notes made together lie
/// together in the order they were made, as the system lays out a run of allocations, and not
/// in the order in which earlier notes happened to end. A note that is kept holds its slab.
///
/// Taking takes a lock that only taking takes, for a few instructions; giving back takes none.
/// Neither happens in a tick: the notes that end there are handed back, and freed later.
///
/// Under the address sanitizer, what lies between two notes and what has been given back are
/// poisoned, so that an overrun from one note into the next, or a use after free, is reported.

/// `bytes` of memory for a note, aligned for any object of the usual alignment.
VORNIC_API void* take(size_t bytes);

/// Gives back what take(bytes) gave.
VORNIC_API void giveBack(void* memory, size_t bytes) noexcept;

/// How many slabs are held now, the one being cut among them.
VORNIC_API size_t slabsHeld();

}  // namespace vornic::noteMemory
