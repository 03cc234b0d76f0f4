#include "engine/NoteHeap.h"

#include "base/growUnlocked.h"

#include <algorithm>
#include <new>

namespace vornic {

NoteHeap::~NoteHeap()
{
    clear();
}

void NoteHeap::insert(Ref<Instrument> note, FrameTime key)
{
    std::scoped_lock lock(_lock);
    // Where there is room, the list's own growth is never reached, and is left out of the code.
    if (_places.size() == _places.capacity())
        appendGrowing();
    else
        _places.emplace_back();
    // The hole rises from the end while the place above it starts later.
    size_t at = (_places.size() - 1) * sizeof(Place);
    while (at != 0) {
        const size_t parent = parentOf(at);
        if (placeAt(parent)->key <= key)
            break;
        *placeAt(at) = *placeAt(parent);
        at = parent;
    }
    *placeAt(at) = {key, note.release()};
}

void NoteHeap::appendGrowing()
{
    std::unique_lock lock(_lock, std::adopt_lock);
    try {
        growUnlocked(lock, _places);
    } catch (...) {
        // No memory, and the lock released: it goes back to the caller held, as it came, for the
        // caller's lock to give back.
        if (!lock.owns_lock())
            lock.lock();
        static_cast<void>(lock.release());
        throw;
    }
    _places.emplace_back();
    static_cast<void>(lock.release());  // held, as it came, for the caller's lock to give back
}

// Taken into deleteMin() and deleteDue(), the ways out of the heap.
[[gnu::always_inline]] inline NoteHeap::Place NoteHeap::popLocked()
{
    // Until the last place has found its own, one place is a hole, whose pointer has moved on and
    // holds nothing; the places are copied into it as they move.
    const Place earliest = _places.front();
    const Place last = _places.back();
    _places.pop_back();
    if (_places.empty())
        return earliest;

    Place* const places = _places.data();
    const size_t size = _places.size();
    const FrameTime lastKey = last.key;
    // Where the last place stays at the top, as it does where notes start together, it goes there
    // at once, as sifting it down would leave it.
    if (size == 1 || std::min(places[1].key, size > 2 ? places[2].key : places[1].key) >= lastKey) {
        places[0] = last;
        return earliest;
    }
    // The hole goes down by the earlier child of each level to the bottom, each child moving up
    // into it, with one comparison a level. The places before `parents` bytes have both children,
    // place i's being 2i + 1 and 2i + 2.
    const size_t parents = (size - 1) / 2 * sizeof(Place);
    size_t at = 0;  // the hole's place, in bytes
    while (at < parents) {
        size_t child = 2 * at + sizeof(Place);
        // Which child is earlier is a toss of a coin: counted, not branched on, it is never
        // guessed wrong.
        child += sizeof(Place) *
                 static_cast<size_t>(placeAt(child + sizeof(Place))->key < placeAt(child)->key);
        *placeAt(at) = *placeAt(child);
        at = child;
    }
    // A hole with one child, the last place, takes it.
    if (const size_t only = 2 * at + sizeof(Place); only + sizeof(Place) == size * sizeof(Place)) {
        *placeAt(at) = *placeAt(only);
        at = only;
    }
    // The keys on that path only grow, and the last place belongs where the first key that is not
    // earlier than its own stood, which is where sifting it down would leave it. It lies near the
    // bottom, as the last place came from there: the hole goes back up to it, giving back their
    // places to the children that moved up for nothing.
    while (at != 0) {
        const size_t parent = parentOf(at);
        if (placeAt(parent)->key < lastKey)
            break;
        *placeAt(at) = *placeAt(parent);
        at = parent;
    }
    *placeAt(at) = last;
    return earliest;
}

NoteHeap::Slot NoteHeap::deleteMin(FrameTime maxKey)
{
    std::scoped_lock lock(_lock);
    if (_places.empty())
        return {};
    if (_places.front().key >= maxKey)
        return {_places.front().key, nullptr};
    const Place earliest = popLocked();
    return {earliest.key, Ref<Instrument>::adopt(earliest.note)};
}

size_t NoteHeap::deleteDue(FrameTime maxKey, std::span<Slot> due)
{
    std::scoped_lock lock(_lock);
    size_t count = 0;
    for (; count < due.size() && !_places.empty() && _places.front().key < maxKey; ++count) {
        const Place earliest = popLocked();
        earliest.note->prefetch();  // while the next one is sifted out
        ::new (&due[count]) Slot{earliest.key, Ref<Instrument>::adopt(earliest.note)};
    }
    return count;
}

std::vector<NoteHeap::Slot> NoteHeap::takeAll()
{
    NoteHeap taken;  // releases the notes, should there be no memory for the list
    {
        std::scoped_lock lock(_lock);
        taken._places.swap(_places);
    }
    std::vector<Slot> slots;
    slots.reserve(taken._places.size());
    for (const Place& place : taken._places)
        slots.push_back({place.key, Ref<Instrument>::adopt(place.note)});
    taken._places.clear();
    return slots;
}

void NoteHeap::clear()
{
    std::scoped_lock lock(_lock);
    for (const Place& place : _places)
        [[maybe_unused]] const auto released = Ref<Instrument>::adopt(place.note);
    _places.clear();
}

bool NoteHeap::empty() const
{
    std::scoped_lock lock(_lock);
    return _places.empty();
}

FrameTime NoteHeap::getTop() const
{
    std::scoped_lock lock(_lock);
    return _places.empty() ? 0 : _places.front().key;
}

void NoteHeap::dump() const
{
    std::scoped_lock lock(_lock);
    const auto print = [this](auto& self, size_t slot, int depth) -> void {
        if (slot >= _places.size())
            return;
        self(self, 2 * slot + 2, depth + 1);
        std::printf("%*s%lld\n", 4 * depth, "", _places[slot].key);
        self(self, 2 * slot + 1, depth + 1);
    };
    print(print, 0, 0);
}

}  // namespace vornic
