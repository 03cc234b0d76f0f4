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
        for (int bus : order[phase]) {
            RTQueue& queue = _queues[phase][bus];
            if (queue.empty())
                continue;
            const std::span<float> buffer = phase == kToOut ? out[bus] : aux[bus];
            for (Ref<Instrument>& note : queue)
                if (note && !note->exec(bus, buffer, bufferStart))
                    note = nullptr;
            _queued -= std::erase(queue, nullptr);
        }
    }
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
