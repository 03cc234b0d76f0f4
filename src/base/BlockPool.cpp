#include "base/BlockPool.h"

#include <sanitizer/asan_interface.h>

#include <array>
#include <atomic>
#include <thread>

namespace vornic::blockPool {
namespace {

constexpr size_t kGrain = 32;  // the step between sizes, and the alignment of every block
constexpr size_t kSizes = kLargestBlock / kGrain;
constexpr size_t kChunkBytes = 64 * 1024;
// Under the address sanitizer a poisoned grain follows each block, so that an overrun of one
// object into the next is reported as it would be between allocations of the system's.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kRedZone = kGrain;
#else
constexpr size_t kRedZone = 0;
#endif

struct FreeBlock {
    FreeBlock* next;
};

/// The blocks of one size.
struct SizeClass {
    std::atomic<FreeBlock*> returned = nullptr;  // given back by any thread, with no lock
    FreeBlock* ready = nullptr;                  // taken from `returned`, to be handed out
    std::byte* carved = nullptr;                 // the part of the newest chunk never handed out
    std::byte* end = nullptr;
};

/// The pool, for the whole process. The threads that take blocks share `taking`, which guards
/// everything but the lists of returned blocks; it is never held while the system allocates.
/// Chunks are never freed, so a block may be given back on any thread at any time.
struct Pool {
    std::atomic_flag taking;
    std::array<SizeClass, kSizes> sizes;
    FreeBlock* chunks = nullptr;  // every chunk, through its first block's link, for leak checkers
};

Pool& pool()
{
    static constinit Pool thePool;
    return thePool;
}

class Taking {
public:
    explicit Taking(std::atomic_flag& flag) : _flag(flag) { lock(); }
    ~Taking() { unlock(); }
    void lock()
    {
        if (_flag.test_and_set(std::memory_order_acquire))
            wait();
    }
    void unlock() { _flag.clear(std::memory_order_release); }

private:
    /// Apart from lock(), so that taking a pool that nobody holds saves no registers.
    [[gnu::noinline]] void wait()
    {
        do
            std::this_thread::yield();
        while (_flag.test_and_set(std::memory_order_acquire));
    }

    std::atomic_flag& _flag;
};

size_t classOf(size_t bytes)
{
    return bytes == 0 ? 0 : (bytes - 1) / kGrain;
}

/// A block that was given back, of `size` bytes from `sizes`, of which `bytes` are used, with the
/// pool taken; or null.
FreeBlock* takeReturned(SizeClass& sizes, size_t size, size_t bytes)
{
    if (!sizes.ready)
        sizes.ready = sizes.returned.exchange(nullptr, std::memory_order_acquire);
    FreeBlock* const block = sizes.ready;
    if (block) {
        ASAN_UNPOISON_MEMORY_REGION(block, sizeof(FreeBlock));
        sizes.ready = block->next;
        ASAN_POISON_MEMORY_REGION(block, size);
        ASAN_UNPOISON_MEMORY_REGION(block, bytes);
    }
    return block;
}

/// A block never handed out, from the newest chunk of `sizes`, with the pool taken; or null.
void* carve(SizeClass& sizes, size_t size, size_t bytes)
{
    if (static_cast<size_t>(sizes.end - sizes.carved) < size + kRedZone)
        return nullptr;
    void* const block = sizes.carved;
    sizes.carved += size + kRedZone;
    ASAN_UNPOISON_MEMORY_REGION(block, bytes);
    return block;
}

/// Either, from a new chunk if need be. Apart from the usual ways of allocate(), so that those
/// save and restore few registers.
[[gnu::noinline]] void* take(SizeClass& sizes, size_t size, size_t bytes, Taking& taking)
{
    for (;;) {
        if (FreeBlock* block = takeReturned(sizes, size, bytes))
            return block;
        if (void* block = carve(sizes, size, bytes))
            return block;
        taking.unlock();
        auto* const chunk =
            static_cast<std::byte*>(::operator new(kChunkBytes, std::align_val_t(kGrain)));
        ASAN_POISON_MEMORY_REGION(chunk, kChunkBytes);
        taking.lock();
        // The chunk's first grain links it to the others, and the rest holds blocks of this size.
        ASAN_UNPOISON_MEMORY_REGION(chunk, sizeof(FreeBlock));
        reinterpret_cast<FreeBlock*>(chunk)->next = pool().chunks;
        pool().chunks = reinterpret_cast<FreeBlock*>(chunk);
        // Whatever was left of the chunk before is abandoned: less than one block.
        sizes.carved = chunk + kGrain;
        sizes.end = chunk + kChunkBytes;
    }
}

}  // namespace

void* allocate(size_t bytes)
{
    if (bytes > kLargestBlock)
        return ::operator new(bytes);
    const size_t index = classOf(bytes);
    SizeClass& sizes = pool().sizes[index];
    const size_t size = (index + 1) * kGrain;
    Taking taking(pool().taking);
    if (FreeBlock* block = takeReturned(sizes, size, bytes))
        return block;
    if (void* block = carve(sizes, size, bytes))
        return block;
    return take(sizes, size, bytes, taking);
}

void release(void* block, size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes > kLargestBlock)
        return ::operator delete(block);
    const size_t index = classOf(bytes);
    SizeClass& sizes = pool().sizes[index];
    auto* const freed = static_cast<FreeBlock*>(block);
    FreeBlock* head = sizes.returned.load(std::memory_order_relaxed);
    do {
        // Poisoned before it is on the list: once it is there, another thread may take it.
        ASAN_UNPOISON_MEMORY_REGION(freed, sizeof(FreeBlock));
        freed->next = head;
        ASAN_POISON_MEMORY_REGION(freed, (index + 1) * kGrain);
    } while (!sizes.returned.compare_exchange_weak(head, freed, std::memory_order_release,
                                                   std::memory_order_relaxed));
}

}  // namespace vornic::blockPool
