/*
 * Replaces the C library's allocation functions and the operators new and delete, so that each
 * thread counts its own calls. The operators call the C functions defined here, which count and
 * then pass the request to the C library's internal names. In a sanitizer build none of these are
 * defined, and two hooks feed the same counters. allocatorCallsSoFar returns a copy of the calling
 * thread's totals, so a caller measures a stretch of code by subtracting two of them.
 */
#include "support/allocator.h"

#include <cerrno>
#include <cstddef>
#include <new>

namespace vornic::test {
namespace {

// Constant-initialised, so that counting needs no allocation, even before main().
constinit thread_local AllocatorCalls tCalls;

void countAllocation()
{
    ++tCalls.allocations;
}

void countFree(const volatile void* memory)
{
    // Freeing null releases nothing, so it must not count against the allocations.
    if (memory)
        ++tCalls.frees;
}

}  // namespace

AllocatorCalls allocatorCallsSoFar()
{
    return tCalls;
}

}  // namespace vornic::test

using vornic::test::countAllocation;
using vornic::test::countFree;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// The sanitizers' allocators must stay, but they call these on each allocation and each free.
extern "C" {
// Default visibility lets the sanitizer's runtime find the hook even if the build hides symbols.
[[gnu::visibility("default")]] void __sanitizer_malloc_hook(const volatile void*, size_t)
{
    countAllocation();
}

[[gnu::visibility("default")]] void __sanitizer_free_hook(const volatile void* memory)
{
    countFree(memory);
}
}

#else

// The C library's own allocator, under the names that it keeps for a program that replaces it.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* memory, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* memory);

void* malloc(size_t size)
{
    // Counted before the attempt, so a request that fails counts too.
    countAllocation();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    countAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* memory, size_t size)
{
    // Counts as one allocation and no free, even if the block moves: malloc, realloc and free in
    // turn give 2 allocations and 1 free.
    countAllocation();
    return __libc_realloc(memory, size);
}

void* memalign(size_t alignment, size_t size)
{
    countAllocation();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    // Goes through memalign above, which does the counting; another count here would double it.
    return memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size)
{
    void* const memory = memalign(alignment, size);
    // The error is the return value, and `out` is left untouched on failure.
    if (!memory)
        return ENOMEM;
    *out = memory;
    return 0;
}

void free(void* memory)
{
    countFree(memory);
    __libc_free(memory);
}
}

void* operator new(size_t size)
{
    // This malloc is the one defined above, so the call is already counted there.
    if (void* memory = malloc(size))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](size_t size)
{
    return operator new(size);
}

void* operator new(size_t size, std::align_val_t alignment)
{
    if (void* memory = memalign(static_cast<size_t>(alignment), size))
        return memory;
    throw std::bad_alloc();
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    // Hands on the null of a failed malloc, as this form must not throw.
    return malloc(size);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return malloc(size);
}

void operator delete(void* memory) noexcept
{
    free(memory);
}

void operator delete[](void* memory) noexcept
{
    free(memory);
}

void operator delete(void* memory, size_t) noexcept
{
    free(memory);
}

void operator delete[](void* memory, size_t) noexcept
{
    free(memory);
}

// The C library's free also takes blocks from memalign, so the alignment is not needed here.
void operator delete(void* memory, std::align_val_t) noexcept
{
    free(memory);
}

void operator delete[](void* memory, std::align_val_t) noexcept
{
    free(memory);
}

void operator delete(void* memory, size_t, std::align_val_t) noexcept
{
    free(memory);
}

void operator delete[](void* memory, size_t, std::align_val_t) noexcept
{
    free(memory);
}

#endif
