#pragma once

#include "base/RefCounted.h"

#include <atomic>
#include <memory>
#include <span>
#include <vector>

namespace vornic {

/// Lends note buffers to the notes that the scheduler plays, from their start to their end, so
/// that a note waiting for its start holds no buffer of its own. Sizes are counts of floats.
///
/// A note reserves its buffer when it is scheduled, and the reservation is always there to take:
/// lend() and giveBack() never allocate, so a tick allocates nothing. The buffers that come back
/// are lent again first, and beyond the first block of each size, buffers not yet lent are memory
/// that nobody has touched, which the system maps only when a note first writes it. So the memory
/// in use follows the notes that sound at once, not the notes that wait.
///
/// Any thread: a lock guards the lists. It is never held while the system maps a block or a list
/// grows, so a tick's lend() never waits for memory; and a reservation where a buffer is spare
/// takes no lock at all.
class VORNIC_API NoteBuffers final : public RefCounted {
public:
    NoteBuffers() = default;
    ~NoteBuffers() override;

    /// Sets aside a buffer for a note that starts later; allocates if need be.
    void reserve(size_t floats)
    {
        // The usual reservation takes a spare buffer of the size reserved last, with no lock and
        // no call.
        if (Shelf* const last = _lastReserved.load(std::memory_order_acquire);
            !last || last->floats != floats || !takeSpare(*last))
            reserveOnShelf(floats);
    }

    /// Gives up a reservation that was never taken.
    void cancel(size_t floats);

    /// A zeroed buffer from a reservation.
    std::span<float> lend(size_t floats);

    /// What one note asks of lend(): `floats` of a reservation, into `*buffer`.
    struct Loan {
        size_t floats = 0;
        std::span<float>* buffer = nullptr;  // where the buffer lent goes, the note's own place
        bool used = false;                   // whether it was written before, and must be cleared
    };

    /// lend() for several reservations at once, with one taking of the lock.
    void lend(std::span<Loan> loans);

    /// Takes back a buffer that lend() gave, for the next note of its size. One that its note
    /// never `written` is still zero, and is lent again without being cleared.
    void giveBack(std::span<float> buffer, bool written = true);

    /// What one note gives back to giveBack().
    struct Return {
        std::span<float> buffer;
        bool written = true;
    };

    /// giveBack() for several buffers at once, with one taking of the lock.
    void giveBack(std::span<const Return> returns);

private:
    /// Returns a block to the system.
    struct Unmap {
        size_t bytes;
        void operator()(float* block) const;
    };

    /// The buffers of one size.
    struct Shelf {
        explicit Shelf(size_t floats);

        const size_t floats;
        const size_t slot;  // floats from one buffer to the next, room for a link included
        // Buffers on the lists or never lent, less those reserved and not yet lent. The lists are
        // under the lock; a reservation only counts, so it takes one without the lock.
        std::atomic<size_t> spare = 0;
        float* returned = nullptr;       // buffers given back, each holding the address of the next
        float* returnedClean = nullptr;  // the same, of buffers zero but for that address
        std::vector<std::span<float>> neverLent;  // the stretches of blocks not yet lent
        std::vector<std::unique_ptr<float, Unmap>> blocks;
    };

    Shelf* find(size_t floats);
    /// reserve() where the shelf reserved last has no spare buffer of the size: finds or makes
    /// the shelf, and maps a block for it if it has none to spare.
    void reserveOnShelf(size_t floats);
    /// The next buffer of a shelf, with the lock held; whether it was written before.
    static float* take(Shelf& shelf, bool& used);
    /// Counts one spare buffer of a shelf as reserved, if there is one.
    static bool takeSpare(Shelf& shelf)
    {
        size_t spare = shelf.spare.load(std::memory_order_acquire);
        while (spare > 0)
            if (shelf.spare.compare_exchange_weak(spare, spare - 1, std::memory_order_acq_rel))
                return true;
        return false;
    }
    /// A new block of buffers for a shelf, zeroed if it is the first.
    static std::unique_ptr<float, Unmap> map(const Shelf& shelf, bool first);

    Lockable _lock;
    std::vector<std::unique_ptr<Shelf>> _shelves;  // each where it was made, until the end
    std::atomic<Shelf*> _lastReserved = nullptr;   // the shelf that reserve() found last
};

}  // namespace vornic
