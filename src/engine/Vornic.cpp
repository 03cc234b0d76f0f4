// The engine's life: options, audio set-up and shutdown. The tick is in tick.cpp.
#include "engine/Vornic.h"

#include "base/Option.h"
#include "base/messages.h"
#include "base/numeric.h"
#include "engine/Engine.h"
#include "engine/FunctionTable.h"
#include "engine/InstrumentList.h"

#include <thread>

namespace vornic {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSetup = "rtsetparams";
constexpr const char* kBanner = "--------> %s %s <--------\n";
constexpr const char *kProduct = "Vornic-mm", *kVersion = "5.2.0";
constexpr int kMaxBufferFrames = 1 << 20;

using Observers = std::vector<std::pair<Vornic::Observer, void*>>;

/// Changed only during set-up; the flags may be read by any thread.
struct Setup {
    // Null until setparams() makes one and again after discardEngine(), so code that may run
    // outside that span tests it before calling engine().
    std::unique_ptr<Engine> engine;
    std::atomic<bool> rtsetparams_called = false;
    std::atomic<bool> audio_config = true;  // false from close() to the next set-up
    // Raised by runMainLoop() and lowered by doneTraverse(), or by runMainLoop() itself if the
    // start fails; waitForMainLoop() polls it.
    std::atomic<bool> mainLoopRunning = false;
    // Neither discardEngine() nor free_globals() empties these lists, so an observer stays
    // registered from one engine to the next.
    Observers audioStartCallbacks, audioStopCallbacks;
} setup;

// An observer must not register or unregister on the list being walked, since changing the vector
// invalidates the loop's iterators.
void notify(const Observers& observers)
{
    for (const auto& [observer, context] : observers)
        observer(context);
}

// Function and context must both match. A pair registered twice is called twice and needs two
// removals; an absent pair changes nothing.
void removeFirst(Observers& observers, const Observers::value_type& entry)
{
    if (const auto found = std::ranges::find(observers, entry); found != observers.end())
        observers.erase(found);
}

void require(bool condition, const std::string& complaint, VornicStatus status = VORNIC_PARAM_ERROR)
{
    if (!condition) {
        die(kSetup, "%s", complaint.c_str());
        throw status;
    }
}

void requireRate(float rate)
{
    // NaN fails the first comparison and infinity the second test.
    require(rate > 0 && std::isfinite(rate), "Sampling rate must be greater than 0.");
}

void requireLayout(int channels, int frames, int buses)
{
    require(channels <= buses, formatted("You can only have up to %d output channels.", buses));
    require(channels >= 1, "There must be at least one output channel.");
    require(frames >= 1 && frames <= kMaxBufferFrames,
            formatted("Frames per buffer must be between 1 and %d", kMaxBufferFrames));
}

/// Opens the live device, if one is wanted, and makes the bus buffers to fit it.
void openAudio(float rate, int channels, int frames, bool record)
{
    // open() is handed only the two flags, so the requested values are stored first; storing them
    // afterwards would overwrite whatever the device settled on.
    Vornic::sSamplingRate = rate;
    Vornic::NCHANS = channels;
    Vornic::sBufferFrameCount = frames;
    Engine& parts = engine();
    if (Option::_play || record) {
        vornic_debug(nullptr, "Vornic::setparams creating audio device(s)");
        if (!parts.devices.open(record, Option::_play))
            throw VORNIC_SYSTEM_ERROR;
    }
    // The frame count is read back because opening may change it: if 512 were asked for and
    // adoptDeviceSettings() stored 480, the buffers must be made for 480.
    parts.audioin_buffer = BusBuffers(channels, Vornic::sBufferFrameCount);
    parts.aux_buffer = BusBuffers(parts.busCount, Vornic::sBufferFrameCount);
    parts.out_buffer = BusBuffers(channels, Vornic::sBufferFrameCount);
    // Raised once the buffers exist, because it releases a thread waiting in runMainLoop(). If
    // open() throws, it stays false, as close() left it.
    setup.audio_config = true;
    Vornic::run_status = RunStatus::kRunning;
}

void discardEngine()
{
    // The flag falls before the engine goes, so that rtsetparams_was_called() does not answer yes
    // when engine() has nothing to return.
    setup.rtsetparams_called = false;
    setup.engine.reset();
    inputTable().clear();
    freeEndedNotes();
}

}  // namespace

Engine& engine()
{
    return *setup.engine;
}

int rtsetparams_was_called()
{
    return setup.rtsetparams_called;
}

float SR()
{
    return Vornic::sSamplingRate;
}

void set_SR(float rate)
{
    Vornic::sSamplingRate = rate;
}

bool Vornic::isInputAudioDevice(int index)
{
    const Ref<InputFile> input = inputTable().at(index);
    return input && input->isLive();
}

std::string Vornic::getInputPath(int index)
{
    const Ref<InputFile> input = inputTable().at(index);
    return input ? input->name() : "";
}

// ---- Start-up and shutdown ----

void Vornic::init_options(bool forHost)
{
    vornic_debug(nullptr, "Vornic::init_options entered");
    // Comes first because the rest builds on it: _bufferFrames is read below, and printOff()
    // changes _reportClipping, which a later init() could undo.
    Option::init();
    if (forHost) {
        printLevel = kPrintAll;
        rtInteractive = false;
    } else {
        sSamplingRate = 44100;
        printOff();
    }
    sBufferFrameCount = saturate(Option::_bufferFrames);
}

void Vornic::printBanner()
{
    printMessage(kBanner, kProduct, kVersion);
}

void Vornic::printOn()
{
    printLevel = kPrintCalls;
    Option::_reportClipping = true;
    vornic_advise(nullptr, kBanner, kProduct, kVersion);
}

void Vornic::printOff()
{
    printLevel = kPrintFatal;
    Option::_reportClipping = false;
}

void Vornic::shutDown()
{
    vornic_debug("~Vornic", "shutting down and freeing memory");
    // The request precedes the wait, which otherwise lasts until play ends by itself.
    // waitForMainLoop() also closes the devices, before free_globals() destroys the engine that
    // holds them.
    run_status = RunStatus::kStop;
    waitForMainLoop();
    free_globals();
}

void Vornic::free_globals()
{
    freefuncs();
    clearRtInstList();
    discardEngine();
    setBufTimeOffset(0, false);
    // Undoes the false left by close(); otherwise a later runMainLoop() would wait until the next
    // set-up.
    setup.audio_config = true;
    elapsed = 0;
    run_status = RunStatus::kRunning;
    rtrecord = false;
}

// ---- Audio set-up ----

void Vornic::setparams(float rate, int channels, int frames, bool record, int buses)
{
    Option::_record = record;
    requireRate(rate);
    require(NCHANS <= buses, "Bus count must be >= channel count");
    require(buses >= kMinBuses && buses <= kMaxBuses,
            formatted("Bus count must be between %d and %d", kMinBuses, kMaxBuses + 1));
    busCount = buses;
    requireLayout(channels, frames, buses);

    // The checks stand above this line so that a refused argument leaves an open device alone.
    // close() must precede discardEngine(), as it reaches the devices through the engine.
    close();
    discardEngine();
    setup.engine = std::make_unique<Engine>(buses);
    openAudio(rate, channels, frames, record);
    // If 44100 was asked for and the device took 48000, this throws when _requireSampleRate is
    // set; otherwise 48000 stays in force and is reported.
    if (sSamplingRate != rate) {
        require(!Option::_requireSampleRate,
                "Sample rate could not be set to desired value.\n"
                "Set \"require_sample_rate=false\" to allow alternate rates.",
                VORNIC_SYSTEM_ERROR);
        vornic_advise(kSetup, "Sample rate reset by audio device from %f to %f.", rate,
                      sSamplingRate);
    }
    if (printLevel >= kPrintCalls)
        vornic_advise(kSetup, "Audio set:  %g sampling rate, %d channels\n", sSamplingRate, NCHANS);
    setup.rtsetparams_called = true;
}

void Vornic::resetparams(float rate, int channels, int frames, bool record)
{
    require(rtsetparams_was_called(), "You need to start the audio device before doing this.",
            VORNIC_CONFIGURATION_ERROR);
    requireRate(rate);
    // The engine is kept, so the new channel count must fit the buses it was made with.
    requireLayout(channels, frames, engine().busCount);

    close();
    // These comparisons need the old settings, which openAudio() overwrites.
    if (rate != sSamplingRate)
        vornic_warn(nullptr, "Resetting SR from %.2f to %.2f", sSamplingRate, rate);
    if (channels != NCHANS)
        vornic_warn(nullptr, "Resetting NCHANS from %d to %d", NCHANS, channels);
    if (frames != sBufferFrameCount)
        vornic_warn(nullptr, "Resetting RTBUFSAMPS from %d to %d", sBufferFrameCount, frames);
    Option::_record = record;
    openAudio(rate, channels, frames, record);
    // The kept graph and scheduler are fitted after openAudio(), when sBufferFrameCount holds the
    // size actually in force rather than the one requested.
    engine().graph.dropBeyond(channels);
    engine().scheduler.refit(channels, sBufferFrameCount);
}

void Vornic::adoptDeviceSettings(float rate, int frames)
{
    // Written only if they differ: a score may open a device while other threads read these.
    if (rate != sSamplingRate)
        sSamplingRate = rate;
    if (frames != sBufferFrameCount)
        sBufferFrameCount = frames;
}

int Vornic::startAudio(AudioCallback callback, AudioCallback stopCallback, void* context)
{
    vornic_debug(nullptr, "Vornic::startAudio entered");
    AudioDevice* const device = setup.engine ? engine().devices.current() : nullptr;
    if (!device || !device->isOpen()) {
        vornic_warn(nullptr, "Audio device was NULL or not open");
        return -1;
    }
    // Set before the start, so that a stop soon after it already finds the callback.
    if (stopCallback)
        device->setStopCallback(stopCallback, context);
    notify(setup.audioStartCallbacks);
    if (device->start(callback, context) != 0) {
        vornic_warn(nullptr, "Audio device failed to start: %s", device->getLastError());
        device->close();
        return -1;
    }
    return 0;
}

int Vornic::stopAudio()
{
    // The engine is tested first because engine() dereferences its pointer unchecked. Without an
    // engine or a device the answer is -1.
    return setup.engine && engine().devices.exist() ? engine().devices.current()->stop() : -1;
}

void Vornic::close()
{
    run_status = RunStatus::kStop;
    if (setup.engine)
        engine().devices.close();
    rtfileit = OutputState::kNone;
    setup.audio_config = false;
}

int Vornic::runMainLoop()
{
    vornic_debug(nullptr, "runMainLoop():  entering function");
    if (!setup.audio_config && printLevel != 0)
        postMessage("runMainLoop():  waiting for audio_config . . .\n");
    for (bool configured = false; !configured;) {
        // The flag is read before the sleep, so even a set-up that is already complete costs one
        // pause of 100 ms.
        configured = setup.audio_config;
        std::this_thread::sleep_for(100ms);
    }
    // Raised before the start, because doneTraverse() may lower it as soon as audio runs. Raised
    // afterwards, it could overwrite that and leave waitForMainLoop() waiting for good.
    setup.mainLoopRunning = true;
    if (rtsetparams_was_called() && startAudio(inTraverse, doneTraverse, nullptr) == 0)
        return 0;
    setup.mainLoopRunning = false;
    return -1;
}

bool Vornic::doneTraverse(AudioDevice*, void*)
{
    // The observers finish before the flag falls, since a thread in waitForMainLoop() may then go
    // on to free the engine.
    notify(setup.audioStopCallbacks);
    setup.mainLoopRunning = false;
    return true;
}

void Vornic::waitForMainLoop()
{
    if (setup.mainLoopRunning)
        postMessage("Playing...\n");
    while (setup.mainLoopRunning)
        std::this_thread::sleep_for(10ms);
    close();
}

void Vornic::registerAudioStartCallback(Observer observer, void* context)
{
    setup.audioStartCallbacks.emplace_back(observer, context);
}

void Vornic::registerAudioStopCallback(Observer observer, void* context)
{
    setup.audioStopCallbacks.emplace_back(observer, context);
}

void Vornic::unregisterAudioStartCallback(Observer observer, void* context)
{
    removeFirst(setup.audioStartCallbacks, {observer, context});
}

void Vornic::unregisterAudioStopCallback(Observer observer, void* context)
{
    removeFirst(setup.audioStopCallbacks, {observer, context});
}

// ---- Score functions ----

void Vornic::setBufTimeOffset(float seconds, bool runToIt)
{
    bufTimeOffset = seconds;
    runToOffset = runToIt;
}

double rtsetparams(float[], int, double[])
{
    return 0;
}

double rtoffset(float p[], int n, double[])
{
    if (n < 1 || n > 2) {
        vornic_advise("rtoffset", "Usage: rtoffset(offset_time [, skip_preroll])");
        return 0;
    }
    if (Vornic::rtrecord) {
        vornic_advise("rtoffset", "Cannot skip forward when recording");
        Vornic::setBufTimeOffset(0, false);
        return 0;
    }
    // A second argument of 0 means running through the skipped part: rtoffset(2.5, 0) stores 2.5
    // and true, rtoffset(2.5, 1) stores 2.5 and false.
    Vornic::setBufTimeOffset(p[0], p[1] == 0);
    vornic_advise("rtoffset", "Starting playback at time %.3f %s preroll.", p[0],
                  Vornic::runToOffset ? "with" : "without");
    return p[0];
}

}  // namespace vornic
