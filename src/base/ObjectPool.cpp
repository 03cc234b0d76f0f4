#include "base/ObjectPool.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

// The address sanitizer finds leaks and stale pointers only in memory that it hands out itself.
#if defined(__SANITIZE_ADDRESS__)
#define VORNIC_POOL_BYPASSED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORNIC_POOL_BYPASSED 1
#endif
#endif

namespace vornic::objectPool {

#ifdef VORNIC_POOL_BYPASSED

void* allocate(size_t bytes)
{
    return ::operator new(bytes);
}

void* tryAllocate(size_t bytes) noexcept
{
    return ::operator new(bytes, std::nothrow);
}

void release(void* block, size_t) noexcept
{
    ::operator delete(block);
}

long blocksTaken() noexcept
{
    return 0;  // the sanitizer counts them
}

#else

namespace {

constexpr size_t kGrain = alignof(std::max_align_t);
constexpr size_t kSizes = kLargest / kGrain;
constexpr size_t kChunkBytes = size_t(64) << 10;
constexpr size_t kBatch = 8, kBatchBytes = 2048;  // the most blocks carved at once, and their size

/// The free list of size `size` holds blocks of (size + 1) * kGrain bytes.
constexpr size_t sizeOf(size_t bytes)
{
    return (std::max<size_t>(bytes, 1) + kGrain - 1) / kGrain - 1;
}

constexpr size_t blockBytes(size_t size)
{
    return (size + 1) * kGrain;
}

struct Block {
    Block* next;
};

/// The blocks given back, one stack for each size. Any thread pushes; a thread that takes, takes a
/// whole stack at once, so no block can be taken twice.
constinit std::atomic<Block*> sReturned[kSizes] = {};

void giveBack(size_t size, Block* first, Block* last) noexcept
{
    std::atomic<Block*>& top = sReturned[size];
    Block* next = top.load(std::memory_order_relaxed);
    do
        last->next = next;
    while (!top.compare_exchange_weak(next, first, std::memory_order_release,
                                      std::memory_order_relaxed));
}

/// What threads that have ended left of their chunks, for the next thread that needs one.
struct Leftovers {
    std::mutex lock;
    std::vector<std::pair<char*, char*>> stretches;
};

Leftovers& leftovers()
{
    static Leftovers* const spare = new Leftovers;  // outlives every thread that gives to it
    return *spare;
}

/// A thread's own blocks, and the chunk that it carves new ones from.
struct Cache {
    Block* free[kSizes];
    char* next;  // the rest of the chunk
    char* end;
    long taken;
    bool watched;  // whether the thread gives its blocks back when it ends
    bool closed;   // whether it has done so
};

constinit thread_local Cache tCache = {};

/// Puts a stretch of memory too short for the block at hand on the free list it fits.
void keepRest(char* rest, char* end) noexcept
{
    const size_t bytes = static_cast<size_t>(end - rest);
    if (bytes < kGrain)
        return;
    const size_t size = std::min(bytes / kGrain, kSizes) - 1;
    auto* const block = reinterpret_cast<Block*>(rest);
    giveBack(size, block, block);
}

struct Farewell {
    Farewell() = default;
    Farewell(const Farewell&) = delete;
    Farewell& operator=(const Farewell&) = delete;

    ~Farewell()
    {
        Cache& cache = tCache;
        for (size_t size = 0; size < kSizes; ++size) {
            Block* const first = std::exchange(cache.free[size], nullptr);
            if (!first)
                continue;
            Block* last = first;
            while (last->next)
                last = last->next;
            giveBack(size, first, last);
        }
        if (cache.next != cache.end) {
            try {
                const std::scoped_lock lock(leftovers().lock);
                leftovers().stretches.emplace_back(cache.next, cache.end);
            } catch (...) {
                keepRest(cache.next, cache.end);
            }
        }
        cache.next = cache.end = nullptr;
        cache.closed = true;
    }
};

void watch(Cache& cache)
{
    cache.watched = true;
    static thread_local Farewell farewell;
}

bool newChunk(Cache& cache) noexcept
{
    keepRest(cache.next, cache.end);
    cache.next = cache.end = nullptr;
    try {
        const std::scoped_lock lock(leftovers().lock);
        if (!leftovers().stretches.empty()) {
            std::tie(cache.next, cache.end) = leftovers().stretches.back();
            leftovers().stretches.pop_back();
            return true;
        }
    } catch (const std::system_error&) {
    }
    cache.next = static_cast<char*>(::operator new(kChunkBytes, std::nothrow));
    cache.end = cache.next ? cache.next + kChunkBytes : nullptr;
    return cache.next;
}

/// A block for a free list that is empty: one given back, else a new one. Null if the system
/// refuses.
Block* refill(Cache& cache, size_t size) noexcept
{
    if (cache.closed) {  // during the thread's end, after its farewell
        auto* const block = static_cast<Block*>(::operator new(blockBytes(size), std::nothrow));
        if (block)
            block->next = nullptr;
        return block;
    }
    if (!cache.watched)
        watch(cache);
    if (sReturned[size].load(std::memory_order_relaxed))
        if (Block* const given = sReturned[size].exchange(nullptr, std::memory_order_acquire))
            return given;
    const size_t bytes = blockBytes(size);
    if (static_cast<size_t>(cache.end - cache.next) < bytes && !newChunk(cache))
        return nullptr;
    // A thread that carves is making many objects at once, so it carves a few in one go.
    const size_t room = static_cast<size_t>(cache.end - cache.next) / bytes;
    const size_t count = std::min({room, kBatch, std::max<size_t>(kBatchBytes / bytes, 1)});
    auto* const first = reinterpret_cast<Block*>(cache.next);
    Block* block = first;
    for (size_t i = 1; i < count; ++i)
        block = block->next = reinterpret_cast<Block*>(reinterpret_cast<char*>(block) + bytes);
    block->next = nullptr;
    cache.next += count * bytes;
    return first;
}

Block* take(Cache& cache, size_t size, Block* block) noexcept
{
    cache.free[size] = block->next;
    ++cache.taken;
    return block;
}

/// What tryAllocate() does when the thread's list is empty; apart, so that the usual way is short,
/// and handed the cache, whose address costs a call to find.
[[gnu::noipa]] void* takeNew(Cache& cache, size_t size) noexcept
{
    Block* const block = refill(cache, size);
    return block ? take(cache, size, block) : nullptr;
}

}  // namespace

void* tryAllocate(size_t bytes) noexcept
{
    if (bytes > kLargest)
        return ::operator new(bytes, std::nothrow);
    const size_t size = sizeOf(bytes);
    Cache& cache = tCache;
    Block* const block = cache.free[size];
    return block ? take(cache, size, block) : takeNew(cache, size);
}

void* allocate(size_t bytes)
{
    if (void* const block = tryAllocate(bytes))
        return block;
    throw std::bad_alloc();
}

void release(void* block, size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes > kLargest) {
        ::operator delete(block);
        return;
    }
    auto* const given = static_cast<Block*>(block);
    giveBack(sizeOf(bytes), given, given);
}

long blocksTaken() noexcept
{
    return tCache.taken;
}

#endif

}  // namespace vornic::objectPool
