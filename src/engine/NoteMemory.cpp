#include "engine/NoteMemory.h"

#include <sanitizer/asan_interface.h>

#include <atomic>
#include <cstdint>
#include <new>

namespace vornic::noteMemory {
namespace {

/// What is asked of the system at a time.
constexpr size_t kSlabBytes = size_t(1) << 16;

/// Every block starts on one of these, and is a whole number of them long.
constexpr size_t kGrain = alignof(std::max_align_t);

/// Under the address sanitizer every note has at least this much poisoned memory after it.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kGuard = kGrain;
#else
constexpr size_t kGuard = 0;
#endif

/// More blocks than any slab holds.
constexpr size_t kOpen = SIZE_MAX / 2;

/// The start of a slab. While the slab is cut, `owed` is kOpen less the blocks given back; once it
/// is closed, the blocks cut less those given back, so that whoever takes it to 0 frees the slab.
struct Slab {
    std::atomic<size_t> owed = kOpen;
};

/// What comes just before each note: its slab, or null for a note too large for one. A note
/// starts on a grain, so a block is its header, the note and what rounds them up to a grain, as
/// the system's own allocator lays them out.
struct Header {
    Slab* slab;
};

/// Where the first block, and so its header, starts: the note after it on the second grain.
constexpr size_t kFirstBlock = kGrain - sizeof(Header);
static_assert(sizeof(Slab) <= kFirstBlock);

/// The bytes that a note of `bytes` takes from its slab, its header and guard among them.
constexpr size_t blockBytes(size_t bytes)
{
    return (sizeof(Header) + bytes + kGuard + kGrain - 1) / kGrain * kGrain;
}

void poison(const void* from, size_t bytes)
{
    ASAN_POISON_MEMORY_REGION(from, bytes);
}

void unpoison(const void* from, size_t bytes)
{
    ASAN_UNPOISON_MEMORY_REGION(from, bytes);
}

/// The slab being cut, and how much of it, which only taking touches, under `busy`.
struct Cutting {
    std::atomic_flag busy;
    std::byte* slab = nullptr;
    size_t used = kSlabBytes;  // bytes, its start among them
    size_t cut = 0;            // blocks
};

constinit Cutting sCutting;
constinit std::atomic<size_t> sSlabs = 0;

Slab& slabAt(std::byte* start)
{
    return *std::launder(reinterpret_cast<Slab*>(start));
}

/// Lets go of `blocks` that a slab is owed, and frees it if it is owed no more.
void settle(Slab& slab, size_t blocks)
{
    if (slab.owed.fetch_sub(blocks, std::memory_order_acq_rel) != blocks)
        return;
    slab.~Slab();
    unpoison(&slab, kSlabBytes);
    ::operator delete(static_cast<void*>(&slab));
    sSlabs.fetch_sub(1, std::memory_order_relaxed);
}

class Taking {
public:
    Taking()
    {
        while (sCutting.busy.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Taking() { sCutting.busy.clear(std::memory_order_release); }
    Taking(const Taking&) = delete;
    Taking& operator=(const Taking&) = delete;
};

/// Closes the slab being cut, if there is one, and opens a new one.
[[gnu::noinline]] void openSlab()
{
    auto* const fresh = static_cast<std::byte*>(::operator new(kSlabBytes));
    sSlabs.fetch_add(1, std::memory_order_relaxed);
    ::new (static_cast<void*>(fresh)) Slab;
    poison(fresh + kFirstBlock, kSlabBytes - kFirstBlock);
    if (sCutting.slab)
        settle(slabAt(sCutting.slab), kOpen - sCutting.cut);
    sCutting.slab = fresh;
    sCutting.used = kFirstBlock;
    sCutting.cut = 0;
}

}  // namespace

void* take(size_t bytes)
{
    const size_t block = blockBytes(bytes);
    std::byte* at = nullptr;  // the header
    Slab* slab = nullptr;
    if (block <= kSlabBytes - kFirstBlock) {
        const Taking taking;
        if (block > kSlabBytes - sCutting.used)
            openSlab();
        at = sCutting.slab + sCutting.used;
        slab = &slabAt(sCutting.slab);
        sCutting.used += block;
        ++sCutting.cut;
    } else {
        at = static_cast<std::byte*>(::operator new(kGrain + bytes)) + kFirstBlock;
    }
    unpoison(at, sizeof(Header));
    ::new (static_cast<void*>(at)) Header{slab};
    poison(at, sizeof(Header));
    unpoison(at + sizeof(Header), bytes);
    return at + sizeof(Header);
}

void giveBack(void* memory, size_t bytes) noexcept
{
    std::byte* const at = static_cast<std::byte*>(memory) - sizeof(Header);
    unpoison(at, sizeof(Header));
    Slab* const slab = std::launder(reinterpret_cast<Header*>(at))->slab;
    if (!slab)
        return ::operator delete(static_cast<void*>(at - kFirstBlock));
    poison(at, blockBytes(bytes));
    settle(*slab, 1);
}

size_t slabsHeld()
{
    return sSlabs.load(std::memory_order_relaxed);
}

}  // namespace vornic::noteMemory
