#include "engine/NoteHeap.h"

#include "base/growUnlocked.h"

#include <cstdint>

namespace vornic {
namespace {

/// Moves a slot into the hole that sifting leaves, and leaves the hole where the slot was. The hole
/// holds no note, so nothing is released, and the count of the note that moves stays as it is.
void fill(NoteHeap::Slot& hole, NoteHeap::Slot& slot)
{
    hole.key = slot.key;
    swap(hole.note, slot.note);
}

}  // namespace

void NoteHeap::insert(Ref<Instrument> note, FrameTime key)
{
    std::unique_lock lock(_lock);
    growUnlocked(lock, _slots);
    size_t hole = _slots.size();
    _slots.emplace_back();
    for (; hole > 0 && _slots[(hole - 1) / 2].key > key; hole = (hole - 1) / 2)
        fill(_slots[hole], _slots[(hole - 1) / 2]);
    _slots[hole].key = key;
    swap(_slots[hole].note, note);
}

NoteHeap::Slot NoteHeap::deleteMin(FrameTime maxKey)
{
    std::scoped_lock lock(_lock);
    if (_slots.empty())
        return {};
    if (_slots.front().key >= maxKey)
        return {_slots.front().key, nullptr};
    return popLocked();
}

size_t NoteHeap::deleteDue(FrameTime maxKey, std::span<Slot> due)
{
    std::scoped_lock lock(_lock);
    size_t count = 0;
    for (; count < due.size() && !_slots.empty() && _slots.front().key < maxKey; ++count)
        due[count] = popLocked();
    return count;
}

NoteHeap::Slot NoteHeap::popLocked()
{
    Slot earliest = std::move(_slots.front());
    Slot last = std::move(_slots.back());
    _slots.pop_back();
    if (_slots.empty())
        return earliest;

    // A large heap lies beyond the caches, so the children of the next level are fetched while
    // this one is compared; a fetch is only a hint, and one past the end does no harm.
    Slot* const slots = _slots.data();
    const auto address = reinterpret_cast<std::uintptr_t>(slots);
    const size_t size = _slots.size();
    const FrameTime lastKey = last.key;
    // Each parent but perhaps the last has both of its children.
    const auto holeForLast = [&] {
        Slot* hole = slots;
        size_t child = 1;
        for (; child + 1 < size; child = 2 * child + 1) {
            __builtin_prefetch(
                reinterpret_cast<const void*>(address + (2 * child + 1) * sizeof(Slot)), 1);
            Slot* earlier = slots + child;
            if (earlier[1].key < earlier[0].key) {
                ++earlier;
                ++child;
            }
            if (earlier->key >= lastKey)
                return hole;
            fill(*hole, *earlier);
            hole = earlier;
        }
        if (child + 1 == size && slots[child].key < lastKey) {
            fill(*hole, slots[child]);
            hole = slots + child;
        }
        return hole;
    };
    fill(*holeForLast(), last);
    return earliest;
}

std::vector<NoteHeap::Slot> NoteHeap::takeAll()
{
    std::scoped_lock lock(_lock);
    return std::exchange(_slots, {});
}

void NoteHeap::clear()
{
    std::scoped_lock lock(_lock);
    _slots.clear();
}

bool NoteHeap::empty() const
{
    std::scoped_lock lock(_lock);
    return _slots.empty();
}

FrameTime NoteHeap::getTop() const
{
    std::scoped_lock lock(_lock);
    return _slots.empty() ? 0 : _slots.front().key;
}

void NoteHeap::dump() const
{
    std::scoped_lock lock(_lock);
    const auto print = [this](auto& self, size_t slot, int depth) -> void {
        if (slot >= _slots.size())
            return;
        self(self, 2 * slot + 2, depth + 1);
        std::printf("%*s%lld\n", 4 * depth, "", _slots[slot].key);
        self(self, 2 * slot + 1, depth + 1);
    };
    print(print, 0, 0);
}

}  // namespace vornic
