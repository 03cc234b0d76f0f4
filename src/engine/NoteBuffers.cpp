#include "engine/NoteBuffers.h"

#include "base/growUnlocked.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace vornic {
namespace {

/// About this much memory is asked for at a time.
constexpr size_t kBlockBytes = size_t(1) << 20;

/// A buffer given back holds the address of the next one in its first floats.
constexpr size_t kLinkFloats = sizeof(std::uintptr_t) / sizeof(float);

/// Buffers start 16 bytes apart, as the vector loops that fill them like.
constexpr size_t kAlignFloats = 4;

/// Under the address sanitizer, what lies between two buffers, and every buffer that is not lent,
/// is poisoned, so that a note that writes past its buffer is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kGuardFloats = 16;
#else
constexpr size_t kGuardFloats = 0;
#endif

void poison(float* from, float* to)
{
    ASAN_POISON_MEMORY_REGION(from, (to - from) * sizeof(float));
}

void unpoison(float* from, float* to)
{
    ASAN_UNPOISON_MEMORY_REGION(from, (to - from) * sizeof(float));
}

/// The floats from one buffer of this size to the next, room for a link included.
size_t slotFor(size_t floats)
{
    return (std::max(floats, kLinkFloats) + kGuardFloats + kAlignFloats - 1) / kAlignFloats *
           kAlignFloats;
}

}  // namespace

void NoteBuffers::Unmap::operator()(float* block) const
{
    unpoison(block, block + bytes / sizeof(float));
    munmap(block, bytes);
}

NoteBuffers::~NoteBuffers() = default;

NoteBuffers::Shelf::Shelf(size_t floats) : floats(floats), slot(slotFor(floats)) {}

NoteBuffers::Shelf* NoteBuffers::find(size_t floats)
{
    const auto shelf = std::ranges::find(_shelves, floats, [](const auto& s) { return s->floats; });
    return shelf == _shelves.end() ? nullptr : shelf->get();
}

void NoteBuffers::reserveOnShelf(size_t floats)
{
    std::unique_ptr<Shelf> added;  // made, and if unused freed, with the lock released
    std::unique_lock lock(_lock);
    for (;;) {
        Shelf* const shelf = find(floats);
        if (!shelf) {
            lock.unlock();
            added = std::make_unique<Shelf>(floats);
            lock.lock();
            growUnlocked(lock, _shelves);
            if (!find(floats))
                _shelves.push_back(std::move(added));
            continue;
        }
        _lastReserved.store(shelf, std::memory_order_release);
        if (takeSpare(*shelf))
            return;
        const bool first = shelf->blocks.empty();
        lock.unlock();
        std::unique_ptr<float, Unmap> block = map(*shelf, first);
        lock.lock();
        while (shelf->blocks.size() == shelf->blocks.capacity() ||
               shelf->neverLent.size() == shelf->neverLent.capacity()) {
            growUnlocked(lock, shelf->blocks);
            growUnlocked(lock, shelf->neverLent);
        }
        const size_t count = block.get_deleter().bytes / sizeof(float) / shelf->slot;
        shelf->neverLent.emplace_back(block.get(), count * shelf->slot);
        shelf->blocks.push_back(std::move(block));
        shelf->spare.fetch_add(count, std::memory_order_release);
    }
}

std::unique_ptr<float, NoteBuffers::Unmap> NoteBuffers::map(const Shelf& shelf, bool first)
{
    // A shelf, once made, stays where it is, and its slot is constant.
    const size_t count = std::max<size_t>(1, kBlockBytes / sizeof(float) / shelf.slot);
    // Straight from the system, which gives zeros and maps no page until it is written. From the
    // heap, memory that was freed comes back, and is written over to clear it.
    const size_t bytes = count * shelf.slot * sizeof(float);
    void* const memory =
        mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    std::unique_ptr<float, Unmap> block(static_cast<float*>(memory), {bytes});
    // The first block is written here, so that the notes of an ordinary score never meet a page
    // in their tick that the system has yet to map.
    if (first)
        std::fill_n(block.get(), count * shelf.slot, 0.0f);
    poison(block.get(), block.get() + count * shelf.slot);
    return block;
}

void NoteBuffers::cancel(size_t floats)
{
    std::scoped_lock lock(_lock);
    find(floats)->spare.fetch_add(1, std::memory_order_release);
}

// Taken into lend(), the way of every buffer that is lent.
[[gnu::always_inline]] inline float* NoteBuffers::take(Shelf& shelf, bool& used)
{
    // One buffer fewer, and one reservation fewer: the spare ones stay as many.
    // One that was never written goes first: only its link needs clearing.
    float*& list = shelf.returnedClean ? shelf.returnedClean : shelf.returned;
    float* buffer = list;
    if (buffer) {
        unpoison(buffer, buffer + kLinkFloats);
        std::memcpy(&list, buffer, sizeof buffer);
        used = &list == &shelf.returned;
        if (!used)
            std::fill_n(buffer, kLinkFloats, 0.0f);
        return buffer;
    }
    used = false;
    std::span<float>& stretch = shelf.neverLent.back();
    buffer = stretch.data();
    stretch = stretch.subspan(shelf.slot);
    if (stretch.empty())
        shelf.neverLent.pop_back();
    return buffer;
}

std::span<float> NoteBuffers::lend(size_t floats)
{
    std::span<float> buffer;
    Loan loan{floats, &buffer, false};
    lend(std::span(&loan, 1));
    return buffer;
}

void NoteBuffers::lend(std::span<Loan> loans)
{
    {
        std::scoped_lock lock(_lock);
        Shelf* shelf = nullptr;
        for (Loan& loan : loans) {
            if (!shelf || shelf->floats != loan.floats)
                shelf = find(loan.floats);
            *loan.buffer = {take(*shelf, loan.used), loan.floats};
        }
    }
    for (const Loan& loan : loans) {
        const std::span<float> lent = *loan.buffer;
        unpoison(lent.data(), lent.data() + lent.size());
        poison(lent.data() + lent.size(), lent.data() + slotFor(lent.size()));
        if (loan.used)
            std::ranges::fill(lent, 0.0f);  // one never lent is zero already
    }
}

void NoteBuffers::giveBack(std::span<float> buffer, bool written)
{
    const Return back{buffer, written};
    giveBack(std::span(&back, 1));
}

void NoteBuffers::giveBack(std::span<const Return> returns)
{
    std::scoped_lock lock(_lock);
    // The buffers of one size that come back together are counted spare together, once all of
    // them are on the lists.
    Shelf* shelf = nullptr;
    size_t spare = 0;
    for (const auto& [buffer, written] : returns) {
        if (!shelf || shelf->floats != buffer.size()) {
            if (shelf)
                shelf->spare.fetch_add(spare, std::memory_order_release);
            shelf = find(buffer.size());
            spare = 0;
        }
        float*& list = written ? shelf->returned : shelf->returnedClean;
        // The link too is poisoned: a note that writes its first frame after its end is caught,
        // and cannot break the list.
        unpoison(buffer.data(), buffer.data() + kLinkFloats);
        std::memcpy(buffer.data(), &list, sizeof list);
        poison(buffer.data(), buffer.data() + shelf->slot);
        list = buffer.data();
        ++spare;
    }
    if (shelf)
        shelf->spare.fetch_add(spare, std::memory_order_release);
}

}  // namespace vornic
