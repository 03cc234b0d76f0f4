// An allocator that counts every call made on a thread while it is asked to: malloc, calloc,
// realloc, the aligned forms and free, and operator new and delete, which go through them.
#pragma once

namespace vornic::test {

struct AllocatorCalls {
    long allocations = 0;
    long frees = 0;
};

/// Counts the calls that the calling thread makes while one of these lives.
class CountAllocatorCalls {
public:
    CountAllocatorCalls();
    ~CountAllocatorCalls();
    CountAllocatorCalls(const CountAllocatorCalls&) = delete;
    CountAllocatorCalls& operator=(const CountAllocatorCalls&) = delete;

    /// What was counted so far.
    AllocatorCalls calls() const;

private:
    const AllocatorCalls _before;
};

}  // namespace vornic::test
