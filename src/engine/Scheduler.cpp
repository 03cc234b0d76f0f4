#include "engine/Scheduler.h"

#include "base/messages.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace vornic {
namespace {

bool configured(Instrument& note, int frames)
{
    if (note.configured())  // as every note is that waits in interactive mode
        return true;
    try {
        return note.configure(frames) == 0;
    } catch (const std::exception&) {
        die(note.name(), "%s", statusText(VORNIC_MEMORY_ERROR));
        return false;
    }
}

}  // namespace

Scheduler::Scheduler(int busCount)
{
    for (std::vector<NoteQueue>& queues : _queues)
        queues.resize(busCount);
}

Scheduler::~Scheduler()
{
    discardUntil(LLONG_MIN);
}

void Scheduler::admit(FrameTime bufferStart, int frames)
{
    // The due notes leave the heap a few at a time, so that the heap's lock is taken once for
    // them and is never held while a note is configured; and so are their note buffers lent.
    constexpr size_t kBatch = 32;
    std::array<NoteHeap::Slot, kBatch> due;
    // The loans are made only for the notes that take a buffer, not all of them on each call.
    union Loans {
        Loans() {}
        NoteBuffers::Loan at[kBatch];
    } loans;
    const BusSlot* alike = nullptr;  // as joined() keeps it, for this call
    for (size_t count; (count = _heap.deleteDue(bufferStart + frames, due)) > 0;) {
        // Each loan takes its buffer to its note, which the queues that it is on hold.
        size_t lending = 0;
        for (NoteHeap::Slot& slot : std::span(due).first(count)) {
            NoteBuffers::Loan loan;
            if (enqueue(std::move(slot.note), slot.key, bufferStart, frames, loan, alike) &&
                loan.floats)
                std::construct_at(&loans.at[lending++], loan);
        }
        _noteBuffers->lend(std::span(loans.at).first(lending));
    }
}

// Taken into admit(), the way of every note that the scheduler plays.
[[gnu::always_inline]] inline bool Scheduler::enqueue(Ref<Instrument> note, FrameTime start,
                                                      FrameTime bufferStart, int frames,
                                                      NoteBuffers::Loan& loan,
                                                      const BusSlot*& alike)
{
    if (!configured(*note, frames))
        return false;
    loan = note->loanToTake(*_noteBuffers);
    if (!loan.floats)
        note->startBuffer();  // a reservation elsewhere, if any
    if (start < bufferStart)
        note->postponeTo(bufferStart);
    const BusSlot& slot = note->busSlot();
    const std::span<const int> channels(slot.outputs());
    if (channels.empty()) {
        rterror("intraverse", "unknown bus_class");
        return false;
    }
    // Found once: a push changes neither the slot nor the queues of the phase.
    const Phase phase = slot.phase();
    auto& queues = _queues[phase];
    // Each link holds a reference: the first link the one that this call was handed, and each
    // other link one more.
    Instrument* const held = note.release();
    for (size_t channel = 0; channel < channels.size(); ++channel) {
        if (channel > 0)
            held->ref();
        queues[channels[channel]].push(held->queueLink(channel), Ref<Instrument>::adopt(held));
    }
    _queued += channels.size();
    joined(phase, slot, alike);
    return true;
}

void Scheduler::joined(Phase phase, const BusSlot& slot, const BusSlot*& alike)
{
    // A note that joins the end of every queue that playTogether() found alike, and no other,
    // leaves them alike and their notes writing no other bus. The usual note writes its buses in
    // the order in which they play; one that writes them in another order is not worth the search.
    Together& found = _together[phase];
    const size_t count = found.count;
    if (count == 0 || &slot == alike)
        return;
    const std::vector<int>& buses = slot.outputs();
    bool same = buses.size() == count;
    for (size_t k = 0; same && k < count; ++k)
        same = found.buses[k] == buses[k];
    if (same)
        alike = &slot;
    else
        found.count = 0;
}

bool Scheduler::play(const PlayOrder& order, BusBuffers& aux, BusBuffers& out,
                     FrameTime bufferStart)
{
    if (_queued == 0)
        return false;
    for (Phase phase : {kToAux, kAuxToAux, kToOut}) {
        BusBuffers& buffers = phase == kToOut ? out : aux;
        if (!playTogether(phase, order[phase], buffers, bufferStart))
            playBusByBus(phase, order[phase], buffers, bufferStart);
    }
    return true;
}

void Scheduler::playBusByBus(Phase phase, const PlayList& order, BusBuffers& buffers,
                             FrameTime bufferStart)
{
    _together[phase].count = 0;
    for (int bus : order) {
        const std::span<float> buffer = buffers[bus];
        _queued -= _queues[phase][bus].keepIf(
            [&](Instrument& note) { return note.exec(bus, buffer, bufferStart); });
    }
}

// Bus by bus, each bus sums its notes in the order of its queue. When every bus of the phase has
// the same queue, and its notes write no other bus, a note that adds to all of its buses as it
// runs keeps that order. A note that reads an aux bus written in the same phase would hear the
// difference, so the phase between aux buses always plays bus by bus.
bool Scheduler::playTogether(Phase phase, const PlayList& order, BusBuffers& buffers,
                             FrameTime bufferStart)
{
    if (phase == kAuxToAux)
        return false;
    std::array<NoteQueue*, kMaxBuses> queues;
    std::array<int, kMaxBuses> buses;
    size_t count = 0;
    for (int bus : order)
        if (!_queues[phase][bus].empty()) {
            buses[count] = bus;
            queues[count++] = &_queues[phase][bus];
        }
    if (count == 0)
        return true;
    NoteQueue& lead = *queues[0];
    // What was found last holds while the queues are the same ones and have changed only alike,
    // so the notes are walked for it only after a change.
    Together& found = _together[phase];
    if (found.count != count ||
        !std::equal(buses.begin(), buses.begin() + count, found.buses.begin())) {
        found.count = 0;
        for (size_t k = 1; k < count; ++k)
            if (*queues[k] != lead)
                return false;
        // Each note writes exactly these buses, channel by channel in the order in which they
        // play, so that its link on the queue of each is the one of that channel.
        bool alone = true;
        const std::span<const int> played(buses.data(), count);
        lead.keepIf([&](const Instrument& note) {
            alone = alone && std::ranges::equal(note.busSlot().outputs(), played);
            return true;
        });
        if (!alone)
            return false;
        std::copy_n(buses.begin(), count, found.buses.begin());
        found.count = count;
    }

    // Every queue holds the same notes, and an ended one leaves them all at once, which keeps
    // them alike.
    const std::span<NoteQueue* const> others = std::span(queues).subspan(1, count - 1);
    const auto linkOf = [](Instrument& note, size_t k) -> NoteQueue::Link& {
        return note.queueLink(k + 1);  // the others are the buses after the lead's
    };
    _queued -= count * lead.keepIfAlike(others, linkOf, [&](Instrument& note) {
        return note.play(buffers, bufferStart);
    });
    return true;
}

bool Scheduler::discardUntil(FrameTime frame)
{
    while (_heap.deleteMin(frame).note) {
    }
    for (std::vector<NoteQueue>& queues : _queues)
        for (NoteQueue& queue : queues)
            queue.clear();
    queuesChanged();
    return std::exchange(_queued, 0) > 0;
}

void Scheduler::resetHeapAndQueue()
{
    _heap.clear();
    discardUntil(LLONG_MIN);
}

void Scheduler::refit(int channels, int frames)
{
    const auto homeless = [=](const Instrument& note) {
        return std::ranges::any_of(note.busSlot().out, [=](int bus) { return bus >= channels; });
    };
    // Put back in the order of the array, an unchanged heap is rebuilt as it was.
    for (NoteHeap::Slot& slot : _heap.takeAll()) {
        if (homeless(*slot.note))
            continue;
        slot.note->makeRoom(frames);
        _heap.insert(std::move(slot.note), slot.key);
    }
    queuesChanged();
    for (std::vector<NoteQueue>& queues : _queues)
        for (NoteQueue& queue : queues)
            _queued -= queue.keepIf([&](Instrument& note) {
                if (homeless(note))
                    return false;
                note.makeRoom(frames);
                return true;
            });
}

}  // namespace vornic
