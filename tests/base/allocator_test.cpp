// The tests' counting allocator, which every test of allocations rests on, counts each kind of call
// that the engine may make, whichever allocator does the work.
#include "support/allocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace vornic::test {
namespace {

void* volatile kept;

#ifdef __SANITIZE_THREAD__
constexpr long kAlignedFormsCounted = 0;  // see allocator.h
#else
constexpr long kAlignedFormsCounted = 1;
#endif

/// Keeps what was allocated where the compiler cannot see it, so that no call is optimised away.
template <typename T>
T* keep(T* memory)
{
    kept = memory;
    return memory;
}

TEST(CountingAllocator, CountsEveryAllocationAndEveryFreeOfSomething)
{
    const AllocatorCalls before = allocatorCallsSoFar();
    const CountAllocatorCalls counting;
    void* const bytes = keep(std::malloc(24));
    void* const zeroed = keep(std::calloc(3, 8));
    void* aligned = nullptr;
    const int status = posix_memalign(&aligned, 64, 100);
    keep(aligned);
    int* const one = keep(new int(1));
    float* const many = keep(new float[300]);
    void* const wide = keep(::operator new(256, std::align_val_t(64)));
    std::free(bytes);
    std::free(zeroed);
    std::free(aligned);
    std::free(nullptr);  // frees nothing
    delete one;
    delete[] many;
    ::operator delete(wide, std::align_val_t(64));
    const AllocatorCalls calls = counting.calls(), after = allocatorCallsSoFar();
    const long allocations = allocationsSoFar();

    ASSERT_EQ(status, 0);
    EXPECT_EQ(calls.allocations, 5 + kAlignedFormsCounted);
    EXPECT_EQ(calls.frees, 6);
    EXPECT_EQ(after.allocations - before.allocations, calls.allocations);
    EXPECT_EQ(allocations, after.allocations);
}

}  // namespace
}  // namespace vornic::test
