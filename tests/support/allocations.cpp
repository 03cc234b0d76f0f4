#include "support/allocations.h"

#include <cstddef>

namespace {

thread_local long allocations = 0;

}  // namespace

long vornic::test::allocationsSoFar()
{
    return allocations;
}

void vornic::test::countAllocation()
{
    ++allocations;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// The sanitizers have operators of their own, which must stay, but they report each allocation.
extern "C" void __sanitizer_malloc_hook(const volatile void*, size_t)
    __attribute__((visibility("default")));
extern "C" void __sanitizer_malloc_hook(const volatile void*, size_t)
{
    ++allocations;
}

#endif
