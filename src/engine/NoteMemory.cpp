#include "engine/NoteMemory.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace vornic::noteMemory {
namespace {

/// Blocks are a whole number of these long, and start on one: a cache line.
constexpr size_t kGrain = 64;
/// The largest block; a note that needs more is allocated on its own.
constexpr size_t kLargest = 8192;
constexpr size_t kSizes = kLargest / kGrain;
/// What is asked of the system at a time, a slab; its first grain is its header.
constexpr size_t kSlabBytes = size_t(1) << 16;

/// Under the address sanitizer every note has at least this much poisoned memory after it.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kGuard = 16;
#else
constexpr size_t kGuard = 0;
#endif

/// Which size of block a note of `bytes` takes; kSizes or more for one allocated on its own.
size_t sizeFor(size_t bytes)
{
    return (bytes + kGuard + kGrain - 1) / kGrain - 1;
}

constexpr size_t bytesOf(size_t size)
{
    return (size + 1) * kGrain;
}

void poison(void* from, size_t bytes)
{
    ASAN_POISON_MEMORY_REGION(from, bytes);
}

void unpoison(void* from, size_t bytes)
{
    ASAN_UNPOISON_MEMORY_REGION(from, bytes);
}

/// Hands out memory for a note of `bytes`. Under the address sanitizer it is filled with a pattern
/// first, since a note is built without its memory being zeroed: a member that is left without a
/// value then plays something other than 0, which the tests of sound hear.
void* handOut(void* block, size_t bytes)
{
    unpoison(block, bytes);
#if defined(__SANITIZE_ADDRESS__)
    std::memset(block, 0xA5, bytes);
#endif
    return block;
}

/// A block in the pool, which holds the address of the next one of its size.
struct Block {
    Block* next;
};

/// What is left of a slab that a thread was carving when it ended.
struct Spare {
    Spare* next;
    char* end;
};

/// The link at the start of poisoned memory, read or written with only itself unpoisoned.
template <class Link>
Link read(Link* at)
{
    unpoison(at, sizeof(Link));
    const Link link = *at;
    poison(at, sizeof(Link));
    return link;
}

template <class Link>
void write(Link* at, const Link& link)
{
    unpoison(at, sizeof(Link));
    *at = link;
    poison(at, sizeof(Link));
}

/// What the threads share, under the lock, which no tick takes: the slabs, kept for the life of
/// the process, what the threads that have ended left, and the slab that serves a thread after
/// its end.
struct Shared {
    std::mutex lock;
    char* slabs = nullptr;  // each holds the address of the one made before it in its header
    std::array<Block*, kSizes> orphans{};
    Spare* spares = nullptr;
    std::atomic<bool> anyOrphans = false;
    char* next = nullptr;
    char* end = nullptr;
};

constinit Shared sShared;

/// The calling thread's own: its blocks of each size, and the slab that it carves blocks from.
struct ThisThread {
    std::array<Block*, kSizes> free;
    char* next;
    char* end;
    bool armed;  // its Farewell is arranged
    bool ended;  // its blocks have gone to the others; any it is given go there too
};

constinit thread_local ThisThread tThread = {};

/// Gives the thread's blocks and the rest of its slab to the other threads when it ends.
struct Farewell {
    bool arranged = false;
    ~Farewell();
};

thread_local Farewell tFarewell;

ThisThread& thisThread()
{
    // See InitValues in Instrument.cpp: in a shared library each look-up is a call.
    ThisThread* own = &tThread;
    asm("" : "+r"(own));
    return *own;
}

/// Arranges the Farewell of a thread that holds blocks, the first time it takes or gives one.
[[gnu::noinline]] void arm(ThisThread& own)
{
    tFarewell.arranged = true;
    own.armed = true;
}

void push(std::array<Block*, kSizes>& lists, size_t size, Block* block)
{
    write(&block->next, lists[size]);
    lists[size] = block;
}

Block* pop(std::array<Block*, kSizes>& lists, size_t size)
{
    Block* const block = lists[size];
    if (block)
        lists[size] = read(&block->next);
    return block;
}

Farewell::~Farewell()
{
    ThisThread& own = thisThread();
    const std::scoped_lock hold(sShared.lock);
    own.ended = true;
    own.armed = false;
    for (size_t size = 0; size < kSizes; ++size)
        while (Block* const block = pop(own.free, size))
            push(sShared.orphans, size, block);
    if (own.next != own.end) {
        Spare* const spare = reinterpret_cast<Spare*>(own.next);
        write(spare, Spare{sShared.spares, own.end});
        sShared.spares = spare;
    }
    own.next = own.end = nullptr;
    sShared.anyOrphans = true;
}

/// A new slab, on the list of all of them. Its header is never poisoned, so that the leak checker
/// of the address sanitizer, which ignores what poisoned memory holds, finds every slab.
char* newSlab()
{
    char* const slab = static_cast<char*>(::operator new(kSlabBytes, std::align_val_t(kGrain)));
    poison(slab + kGrain, kSlabBytes - kGrain);
    const std::scoped_lock hold(sShared.lock);
    *reinterpret_cast<char**>(slab) = std::exchange(sShared.slabs, slab);
    return slab;
}

/// Carves from `from` to `to` from now on; what was left before becomes a block of its size.
void restart(char*& next, char*& end, std::array<Block*, kSizes>& lists, char* from, char* to)
{
    if (const size_t left = static_cast<size_t>(end - next); left > 0)
        push(lists, left / kGrain - 1, reinterpret_cast<Block*>(next));
    next = from;
    end = to;
}

void restart(char*& next, char*& end, std::array<Block*, kSizes>& lists, char* slab)
{
    restart(next, end, lists, slab + kGrain, slab + kSlabBytes);
}

/// A block for a thread that has ended: one of those that the threads left, or a new one.
void* takeShared(size_t size, size_t bytes)
{
    for (char* slab = nullptr;; slab = newSlab()) {
        const std::scoped_lock hold(sShared.lock);
        if (slab) {
            restart(sShared.next, sShared.end, sShared.orphans, slab);
            sShared.anyOrphans = true;
        }
        Block* block = pop(sShared.orphans, size);
        if (!block && static_cast<size_t>(sShared.end - sShared.next) >= bytesOf(size))
            block =
                reinterpret_cast<Block*>(std::exchange(sShared.next, sShared.next + bytesOf(size)));
        if (block) {
            return handOut(block, bytes);
        }
    }
}

/// Takes on all the blocks that ended threads left, of every size.
void adoptOrphans(ThisThread& own)
{
    const std::scoped_lock hold(sShared.lock);
    for (size_t size = 0; size < kSizes; ++size)
        while (Block* const block = pop(sShared.orphans, size))
            push(own.free, size, block);
    sShared.anyOrphans = false;
}

/// Carves from the rest of a slab that an ended thread left, if there is one.
void takeSpare(ThisThread& own)
{
    const std::scoped_lock hold(sShared.lock);
    if (Spare* const spare = sShared.spares) {
        const Spare taken = read(spare);
        sShared.spares = taken.next;
        restart(own.next, own.end, own.free, reinterpret_cast<char*>(spare), taken.end);
    }
}

/// take() when the thread has no block of this size at hand.
[[gnu::noinline]] void* takeNew(ThisThread& own, size_t size, size_t bytes)
{
    if (own.ended)
        return takeShared(size, bytes);
    if (!own.armed)
        arm(own);
    if (sShared.anyOrphans.load(std::memory_order_relaxed)) {
        adoptOrphans(own);
        if (Block* const block = pop(own.free, size)) {
            return handOut(block, bytes);
        }
    }
    const size_t blockBytes = bytesOf(size);
    if (static_cast<size_t>(own.end - own.next) < blockBytes)
        takeSpare(own);
    if (static_cast<size_t>(own.end - own.next) < blockBytes)
        restart(own.next, own.end, own.free, newSlab());
    char* const block = std::exchange(own.next, own.next + blockBytes);
    return handOut(block, bytes);
}

}  // namespace

void* take(size_t bytes)
{
    const size_t size = sizeFor(bytes);
    if (size >= kSizes)
        return ::operator new(bytes);
    ThisThread& own = thisThread();
    if (Block* const block = pop(own.free, size)) {
        return handOut(block, bytes);
    }
    // The first notes of a thread are carved from its slab.
    if (own.armed && !sShared.anyOrphans.load(std::memory_order_relaxed) &&
        static_cast<size_t>(own.end - own.next) >= bytesOf(size)) {
        char* const block = std::exchange(own.next, own.next + bytesOf(size));
        return handOut(block, bytes);
    }
    return takeNew(own, size, bytes);
}

void giveBack(void* memory, size_t bytes) noexcept
{
    const size_t size = sizeFor(bytes);
    if (size >= kSizes)
        return ::operator delete(memory, bytes);
    Block* const block = static_cast<Block*>(memory);
    poison(block, bytesOf(size));
    ThisThread& own = thisThread();
    if (own.armed) [[likely]] {
        push(own.free, size, block);
        return;
    }
    if (!own.ended) {
        arm(own);
        push(own.free, size, block);
        return;
    }
    const std::scoped_lock hold(sShared.lock);
    push(sShared.orphans, size, block);
    sShared.anyOrphans = true;
}

size_t blockBytes(size_t bytes)
{
    const size_t size = sizeFor(bytes);
    return size < kSizes ? bytesOf(size) : 0;
}

size_t blocksAtHand()
{
    size_t count = 0;
    for (Block* block : thisThread().free)
        for (; block; block = read(&block->next))
            ++count;
    return count;
}

}  // namespace vornic::noteMemory
