// One tick, on the host's audio thread.
#include "base/Option.h"
#include "base/messages.h"
#include "engine/Engine.h"
#include "engine/FlushDenormals.h"

namespace vornic {
namespace {

/// Hands the output buses to the device, and clears them.
bool send(const char* reporter)
{
    Engine& parts = engine();
    AudioDevice& device = *parts.devices.current();
    const int frames = Vornic::sBufferFrameCount;
    const bool sent = device.sendFrames(parts.out_buffer.pointers(), frames) == frames;
    if (!sent)
        vornic_warn(reporter, "%s\n", device.getLastError());
    parts.out_buffer.clear();
    return sent;
}

void rtsendzeros()
{
    if (Option::_play)
        send("rtsendzeros error");
}

bool rtsendsamps()
{
    if (!Option::_play && Vornic::rtfileit != OutputState::kNone && printLevel != 0)
        std::fputs(".", stdout);  // nothing is heard, so show progress
    return send("rtsendsamps error");
}

void rtgetsamps()
{
    AudioDevice& device = *engine().devices.current();
    if (device.getFrames(engine().audioin_buffer.pointers(), Vornic::sBufferFrameCount) < 0)
        vornic_warn("rtgetsamps", "%s\n", device.getLastError());
}

/// Fills the output buses. Returns whether any note played.
bool playNotes(FrameTime start)
{
    const FlushDenormals mode;
    Engine& parts = engine();
    parts.scheduler.admit(start, Vornic::sBufferFrameCount);
    // Taken after the notes, the order has the buses of them all.
    const PlayOrder order = parts.graph.playOrder();
    for (int bus : order[kToAux])
        parts.aux_buffer.clear(bus);
    return parts.scheduler.play(order, parts.aux_buffer, parts.out_buffer, start);
}

/// Unless another request has come in meanwhile.
void resumeFrom(RunStatus status)
{
    Vornic::run_status.compare_exchange_strong(status, RunStatus::kRunning);
}

}  // namespace

int Vornic::runAudio(void* input, void* output)
{
    EmbeddedAudioDevice* const live =
        rtsetparams_was_called() ? engine().devices.embedded() : nullptr;
    return live && live->run(input, output) ? 0 : -1;
}

bool Vornic::inTraverse(AudioDevice*, void*)
{
    const HandBackEndedNotes handBack;
    Scheduler& scheduler = engine().scheduler;
    const FrameTime start = elapsed, end = start + sBufferFrameCount;
    const bool interactive = rtInteractive;
    const RunStatus request = interactive ? run_status.load() : RunStatus::kRunning;
    const bool panicking = request == RunStatus::kPanic;

    if (request == RunStatus::kFlush) {
        resumeFrom(RunStatus::kFlush);
        scheduler.resetHeapAndQueue();
        rtsendzeros();
        notifyIsFinished(end);
        return true;
    }

    const bool played = panicking ? scheduler.discardUntil(end) : playNotes(start);
    checkForBang();
    checkForVals();
    checkForPrint();

    if (panicking)
        rtsendzeros();
    else if (!rtsendsamps())
        return false;
    elapsed = end;
    if (engine().devices.recording() && !panicking)
        rtgetsamps();

    const bool allDone = scheduler.idle();
    if (played && allDone)
        notifyIsFinished(end + sBufferFrameCount);  // one buffer late, as hosts expect it
    if (panicking && allDone)
        resumeFrom(RunStatus::kPanic);
    const RunStatus status = run_status;
    return status != RunStatus::kStop && status != RunStatus::kError && (interactive || !allDone);
}

}  // namespace vornic
