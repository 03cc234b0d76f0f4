// The test programs' allocator, which counts every call that each thread makes: malloc, calloc,
// realloc, the aligned forms and free, and operator new and delete, which go through them. The
// sanitizers bring allocators of their own, which stay; there the calls are counted through the
// hooks that they call on each allocation and each free. The thread sanitizer calls none for the C
// library's aligned forms (memalign, aligned_alloc, posix_memalign), which the engine does not use:
// its aligned allocations go through operator new, which is counted. A realloc counts there as an
// allocation and a free.
#pragma once

namespace vornic::test {

struct AllocatorCalls {
    long allocations = 0;
    long frees = 0;
};

/// What the calling thread has asked of the allocator so far.
AllocatorCalls allocatorCallsSoFar();

/// How many times the calling thread has allocated so far.
inline long allocationsSoFar()
{
    return allocatorCallsSoFar().allocations;
}

/// Counts the calls that the calling thread makes while one of these lives.
class CountAllocatorCalls {
public:
    CountAllocatorCalls() : _before(allocatorCallsSoFar()) {}
    CountAllocatorCalls(const CountAllocatorCalls&) = delete;
    CountAllocatorCalls& operator=(const CountAllocatorCalls&) = delete;

    /// What was counted so far.
    AllocatorCalls calls() const
    {
        const AllocatorCalls now = allocatorCallsSoFar();
        return {now.allocations - _before.allocations, now.frees - _before.frees};
    }

private:
    const AllocatorCalls _before;
};

}  // namespace vornic::test
