#include "engine/NoteHeap.h"

#include "base/growUnlocked.h"

#include <algorithm>
#include <cstdint>

namespace vornic {
namespace {

/// Moves a slot into the hole that sifting leaves, and leaves the hole where the slot was. The hole
/// holds no note, so nothing is released, and the count of the note that moves stays as it is.
void fill(NoteHeap::Slot& hole, NoteHeap::Slot& slot)
{
    if (hole.note)
        __builtin_unreachable();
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
    const size_t size = _slots.size();
    const FrameTime lastKey = last.key;
    // Where the last slot stays at the top, as it does where notes start together, it goes there
    // at once, as sifting it down would leave it.
    if (size == 1 || std::min(slots[1].key, size > 2 ? slots[2].key : slots[1].key) >= lastKey) {
        fill(slots[0], last);
        return earliest;
    }
    // The hole goes down by the earlier child of each level to the bottom, each child moving up
    // into it, with one comparison a level. The slots before `parents` have both children, slot
    // i's being 2i + 1 and 2i + 2. Places are counted in bytes, in which a slot's first child lies
    // at twice its own place and one slot more.
    auto* const bytes = reinterpret_cast<std::byte*>(slots);
    const auto address = reinterpret_cast<std::uintptr_t>(slots);
    const auto slotAt = [bytes](size_t place) { return reinterpret_cast<Slot*>(bytes + place); };
    const size_t parents = (size - 1) / 2 * sizeof(Slot);
    Slot* hole = slots;
    for (size_t place = 0; place < parents;) {
        place = 2 * place + sizeof(Slot);
        Slot* child = slotAt(place);
        __builtin_prefetch(reinterpret_cast<const void*>(address + 2 * place + sizeof(Slot)), 1);
        if (child[1].key < child[0].key) {
            ++child;
            place += sizeof(Slot);
        }
        fill(*hole, *child);
        hole = child;
    }
    if (const size_t only = 2 * static_cast<size_t>(hole - slots) + 1; only + 1 == size) {
        fill(*hole, slots[only]);
        hole = slots + only;
    }
    // The keys on that path only grow, and the last slot belongs where the first key that is not
    // earlier than its own stood, which is where sifting it down would leave it. It lies near the
    // bottom, as the last slot came from there: the hole goes back up to it, giving back their
    // places to the children that moved up for nothing.
    while (hole != slots) {
        Slot* const parent = slots + (hole - slots - 1) / 2;
        if (parent->key < lastKey)
            break;
        fill(*hole, *parent);
        hole = parent;
    }
    fill(*hole, last);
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
