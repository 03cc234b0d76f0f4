#include "engine/Scheduler.h"

#include "base/messages.h"

#include <climits>

namespace vornic {
namespace {

/// Enough that ordinary play allocates nothing in a tick.
constexpr size_t kQueueReserve = 64;

bool configured(Instrument& note, int frames)
{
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
    for (std::vector<RTQueue>& queues : _queues) {
        queues.resize(busCount);
        for (RTQueue& queue : queues)
            queue.reserve(kQueueReserve);
    }
}

void Scheduler::schedule(Ref<Instrument> note)
{
    const FrameTime start = note->configureEndSamp();
    _heap.insert(std::move(note), start);
}

void Scheduler::admit(FrameTime bufferStart, int frames)
{
    for (;;) {
        const auto [start, note] = _heap.deleteMin(bufferStart + frames);
        if (!note)
            return;
        if (!configured(*note, frames))
            continue;
        note->startBuffer();
        if (start < bufferStart)
            note->postponeTo(bufferStart);
        const BusSlot& slot = note->busSlot();
        if (slot.outputs().empty())
            rterror("intraverse", "unknown bus_class");
        for (int bus : slot.outputs()) {
            _queues[slot.phase()][bus].push_back(note);
            ++_queued;
        }
    }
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
    for (int bus : order) {
        RTQueue& queue = _queues[phase][bus];
        for (Ref<Instrument>& note : queue)
            if (note && !note->exec(bus, buffers[bus], bufferStart))
                note = nullptr;
        _queued -= std::erase(queue, nullptr);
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
    std::array<RTQueue*, kMaxBuses> queues;
    size_t count = 0;
    for (int bus : order)
        if (!_queues[phase][bus].empty())
            queues[count++] = &_queues[phase][bus];
    if (count == 0)
        return true;
    RTQueue& lead = *queues[0];
    const auto alone = [&](const Ref<Instrument>& note) {
        return note->busSlot().outputs().size() == count;
    };
    for (size_t k = 1; k < count; ++k)
        if (*queues[k] != lead)
            return false;
    if (!std::ranges::all_of(lead, alone))
        return false;

    for (size_t i = 0; i < lead.size(); ++i)
        if (!lead[i]->play(buffers, bufferStart))
            for (size_t k = 0; k < count; ++k)
                (*queues[k])[i] = nullptr;
    for (size_t k = 0; k < count; ++k)
        _queued -= std::erase(*queues[k], nullptr);
    return true;
}

bool Scheduler::discardUntil(FrameTime frame)
{
    while (_heap.deleteMin(frame).note) {
    }
    for (std::vector<RTQueue>& queues : _queues)
        for (RTQueue& queue : queues)
            queue.clear();
    return std::exchange(_queued, 0) > 0;
}

void Scheduler::resetHeapAndQueue()
{
    _heap.takeAll();
    discardUntil(LLONG_MIN);
}

void Scheduler::refit(int channels, int frames)
{
    const auto homeless = [=](const Ref<Instrument>& note) {
        return std::ranges::any_of(note->busSlot().out, [=](int bus) { return bus >= channels; });
    };
    // Put back in the order of the array, an unchanged heap is rebuilt as it was.
    for (NoteHeap::Slot& slot : _heap.takeAll()) {
        if (homeless(slot.note))
            continue;
        slot.note->makeRoom(frames);
        _heap.insert(std::move(slot.note), slot.key);
    }
    for (std::vector<RTQueue>& queues : _queues) {
        for (RTQueue& queue : queues) {
            _queued -= std::erase_if(queue, homeless);
            for (const Ref<Instrument>& note : queue)
                note->makeRoom(frames);
        }
    }
}

}  // namespace vornic
