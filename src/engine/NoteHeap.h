#pragma once

#include "base/BriefLock.h"
#include "engine/Instrument.h"

#include <cstddef>
#include <span>

namespace vornic {

/// The notes that wait for their start, earliest first. Any thread.
///
/// Notes with equal starts leave in the order that this very sifting gives (X, Y, Z leave as X, Z,
/// Y), and that decides who draws which random numbers; so the standard heap will not do.
class NoteHeap {
public:
    struct Slot {
        FrameTime key = 0;
        Ref<Instrument> note;
    };

    NoteHeap() = default;
    /// Releases the notes that still wait.
    ~NoteHeap();
    NoteHeap(const NoteHeap&) = delete;
    NoteHeap& operator=(const NoteHeap&) = delete;

    void insert(Ref<Instrument> note, FrameTime key);

    /// Removes the earliest note if it starts before `maxKey`. Otherwise the slot has no note, and
    /// its key is the earliest start, or 0 when the heap is empty.
    Slot deleteMin(FrameTime maxKey);

    /// Removes the notes that start before `maxKey`, earliest first, as many as `due` holds, with
    /// one taking of the lock; they leave in the order that deleteMin() would give them one by
    /// one. Returns how many. The slots that it fills hold no note before, as those do whose notes
    /// were moved on: they are written over as they are.
    size_t deleteDue(FrameTime maxKey, std::span<Slot> due);

    /// Empties the heap. The caller releases the notes, with no lock held.
    std::vector<Slot> takeAll();

    /// Empties the heap and keeps its memory, releasing the notes in order with the lock held: for
    /// the audio thread, where a released note only hands its memory back.
    void clear();

    bool empty() const;

    /// The earliest start, or 0.
    FrameTime getTop() const;

    /// For debugging: prints the tree of starts on standard output, lying on its left side.
    void dump() const;

private:
    /// A slot as the heap keeps it: the note's pointer holds the reference that its Ref let go of,
    /// so that sifting copies places, with no count to keep and no pointer to clear behind it.
    struct Place {
        FrameTime key = 0;
        Instrument* note = nullptr;
    };

    /// Appends an empty place to a list that has no room for it, with the lock held, which it
    /// releases while memory is asked for; out of line, as the usual insertion finds room.
    [[gnu::noinline]] void appendGrowing();

    /// Removes the earliest of the notes, of which there is at least one, with the lock held. The
    /// caller adopts the reference that its place holds.
    Place popLocked();

    /// Places are counted in bytes, in which a place's children lie at twice its own and one or
    /// two places more, so that no index is scaled on the way. The place `at` bytes in:
    Place* placeAt(size_t at)
    {
        return reinterpret_cast<Place*>(reinterpret_cast<std::byte*>(_places.data()) + at);
    }
    /// The parent of the place at `at`, which is not the first.
    static size_t parentOf(size_t at)
    {
        return (at - sizeof(Place)) / (2 * sizeof(Place)) * sizeof(Place);
    }

    mutable BriefLock _lock;     // never held while memory is asked for
    std::vector<Place> _places;  // the children of place i are 2i + 1 and 2i + 2
};

}  // namespace vornic
