#include "engine/NoteBuffers.h"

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

}  // namespace

void NoteBuffers::Unmap::operator()(float* block) const
{
    munmap(block, bytes);
}

NoteBuffers::~NoteBuffers() = default;

NoteBuffers::Shelf::Shelf(size_t floats)
    : floats(floats),
      slot((std::max(floats, kLinkFloats) + kAlignFloats - 1) / kAlignFloats * kAlignFloats)
{
}

NoteBuffers::Shelf* NoteBuffers::find(size_t floats)
{
    const auto shelf = std::ranges::find(_shelves, floats, [](const auto& s) { return s->floats; });
    return shelf == _shelves.end() ? nullptr : shelf->get();
}

void NoteBuffers::reserve(size_t floats)
{
    for (;;) {
        Shelf* shelf = nullptr;
        bool first = false;
        {
            std::scoped_lock lock(_lock);
            shelf = find(floats);
            if (shelf && shelf->available > shelf->promised) {
                ++shelf->promised;
                return;
            }
            first = shelf && shelf->blocks.empty();
        }
        if (!shelf) {
            auto added = std::make_unique<Shelf>(floats);
            std::scoped_lock lock(_lock);
            if (!find(floats))
                _shelves.push_back(std::move(added));
            continue;
        }
        // A shelf, once made, stays where it is, and its slot is constant.
        const size_t count = std::max<size_t>(1, kBlockBytes / sizeof(float) / shelf->slot);
        // Straight from the system, which gives zeros and maps no page until it is written. From
        // the heap, memory that was freed comes back, and is written over to clear it.
        const size_t bytes = count * shelf->slot * sizeof(float);
        void* const memory =
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw std::bad_alloc();
        std::unique_ptr<float, Unmap> block(static_cast<float*>(memory), {bytes});
        const std::span<float> stretch(block.get(), count * shelf->slot);
        // The first block is written here, so that the notes of an ordinary score never meet a
        // page in their tick that the system has yet to map.
        if (first)
            std::ranges::fill(stretch, 0.0f);
        std::scoped_lock lock(_lock);
        shelf->blocks.push_back(std::move(block));
        shelf->neverLent.push_back(stretch);
        shelf->available += count;
    }
}

void NoteBuffers::cancel(size_t floats)
{
    std::scoped_lock lock(_lock);
    --find(floats)->promised;
}

std::span<float> NoteBuffers::lend(size_t floats)
{
    float* buffer = nullptr;
    bool used = false;
    {
        std::scoped_lock lock(_lock);
        Shelf& shelf = *find(floats);
        --shelf.promised;
        --shelf.available;
        if ((used = shelf.returned)) {
            buffer = shelf.returned;
            std::memcpy(&shelf.returned, buffer, sizeof buffer);
        } else {
            std::span<float>& stretch = shelf.neverLent.back();
            buffer = stretch.data();
            stretch = stretch.subspan(shelf.slot);
            if (stretch.empty())
                shelf.neverLent.pop_back();
        }
    }
    const std::span<float> lent(buffer, floats);
    if (used)
        std::ranges::fill(lent, 0.0f);  // one never lent is zero already
    return lent;
}

void NoteBuffers::giveBack(std::span<float> buffer)
{
    std::scoped_lock lock(_lock);
    Shelf& shelf = *find(buffer.size());
    std::memcpy(buffer.data(), &shelf.returned, sizeof shelf.returned);
    shelf.returned = buffer.data();
    ++shelf.available;
}

}  // namespace vornic
