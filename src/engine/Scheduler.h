#pragma once

#include "engine/BusBuffers.h"
#include "engine/BusGraph.h"
#include "engine/NoteHeap.h"

namespace vornic {

/// Carries notes from their creation to their end: on the heap until they are due, then on the
/// queue of every bus that they write. Any thread may schedule; the rest is the audio thread's.
class Scheduler {
public:
    explicit Scheduler(int busCount);
    /// Releases the notes on the queues, whose links they hold themselves.
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void schedule(Ref<Instrument> note)
    {
        note->makeQueueLinks();
        const FrameTime start = note->configureEndSamp();
        _heap.insert(std::move(note), start);
    }

    /// Moves the notes that start before the end of this buffer onto their queues.
    void admit(FrameTime bufferStart, int frames);

    /// Runs the queued notes for one buffer. Returns whether there were any.
    bool play(const PlayOrder& order, BusBuffers& aux, BusBuffers& out, FrameTime bufferStart);

    /// Drops the notes that start before `frame`. Returns whether any of them was playing.
    bool discardUntil(FrameTime frame);

    /// Drops every note.
    void resetHeapAndQueue();

    /// After a change of the audio settings: drops the notes whose output channels are gone, and
    /// makes room in the others.
    void refit(int channels, int frames);

    bool idle() const { return _queued == 0 && _heap.empty(); }

    /// Where the notes that wait on the heap find their note buffers when they start.
    NoteBuffers& noteBuffers() { return *_noteBuffers; }

private:
    /// Puts a note that is due on the queues of its buses; returns whether it went on any. One that
    /// did and reserved a note buffer here is left to admit() to lend it, by `loan` (of no floats
    /// if not). `alike` is as joined() keeps it, for the notes that admit() puts on the queues in
    /// one call.
    bool enqueue(Ref<Instrument> note, FrameTime start, FrameTime bufferStart, int frames,
                 NoteBuffers::Loan& loan, const BusSlot*& alike);
    void playBusByBus(Phase phase, const PlayList& order, BusBuffers& buffers,
                      FrameTime bufferStart);
    /// Plays the phase with each note mixing into all of its buses at once, if that sounds the
    /// same; returns whether it did.
    bool playTogether(Phase phase, const PlayList& order, BusBuffers& buffers,
                      FrameTime bufferStart);

    /// Keeps what playTogether() found of a phase after a note of `slot` has joined the queues of
    /// its buses, if they stay alike; else forgets it. `alike` is the last slot found to keep them
    /// so, or null: its notes are on the queues, so it lives, and another note of it, whose buses
    /// are the same, is not checked again while what was found stays.
    void joined(Phase phase, const BusSlot& slot, const BusSlot*& alike);

    /// Forgets what playTogether() found of every phase, after a change of its queues that it
    /// did not make itself.
    void queuesChanged()
    {
        for (Together& found : _together)
            found.count = 0;
    }

    /// The buses of a phase, in the order they play, whose queues playTogether() found to hold the
    /// same notes, each writing these buses from its channels in order and no other bus, and that
    /// it has changed only alike since; none where `count` is 0. A bus of a phase has one queue all
    /// the scheduler's life.
    struct Together {
        std::array<int, kMaxBuses> buses{};
        size_t count = 0;
    };

    const Ref<NoteBuffers> _noteBuffers = makeRef<NoteBuffers>();
    NoteHeap _heap;
    std::array<std::vector<NoteQueue>, kPhases> _queues;  // by bus; arrival is start order
    std::array<Together, kPhases> _together;
    size_t _queued = 0;  // entries in all queues
};

}  // namespace vornic
