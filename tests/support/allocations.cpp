#include "support/allocations.h"

#include <cstdlib>
#include <new>

namespace {

thread_local long allocations = 0;

}  // namespace

long vornic::test::allocationsSoFar()
{
    return allocations;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// The sanitizers have operators of their own, which must stay, but they report each allocation.
extern "C" void __sanitizer_malloc_hook(const volatile void*, size_t)
    __attribute__((visibility("default")));
extern "C" void __sanitizer_malloc_hook(const volatile void*, size_t)
{
    ++allocations;
}

#else

void* operator new(size_t size)
{
    ++allocations;
    if (void* memory = std::malloc(size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, size_t) noexcept
{
    std::free(memory);
}

#endif
