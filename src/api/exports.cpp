// The host interface of vornic.h, apart from the callbacks (engine/hostEvents.cpp).
#include "api/VornicMain.h"
#include "audio/EmbeddedAudioDevice.h"
#include "base/Option.h"
#include "base/messages.h"
#include "engine/BusSlot.h"
#include "engine/InputTable.h"
#include "engine/Instrument.h"
#include "engine/dso.h"
#include "fields/inlets.h"
#include "zizo/parser.h"

using namespace vornic;

namespace {

/// Full scale for a host buffer is 1.0.
constexpr float kHostBufferGain = 32767;

/// A plain pointer, so that a host that exits without Vornic_destroy(), perhaps with its audio
/// thread still ticking, does not have the engine taken apart under it.
VornicMain* globalApp = nullptr;

/// Runs the body of a host function, and turns whatever it throws into a status.
int guarded(const char* name, auto body) noexcept
{
    // Callers may be C code, so no exception may pass this point; noexcept would end the process
    // if one did. A thrown VornicStatus is returned as it is, without a message from here, while
    // the other two cases report under the caller's name.
    try {
        return body();
    } catch (VornicStatus status) {
        return status;
    } catch (const std::bad_alloc&) {
        die(name, "%s", statusText(VORNIC_MEMORY_ERROR));
        return VORNIC_MEMORY_ERROR;
    } catch (...) {
        return die(name, "%s", statusText(VORNIC_OTHER_ERROR));
    }
}

/// The same, for a function that needs the engine.
int withEngine(const char* name, auto body) noexcept
{
    // The pointer is null before Vornic_init() and again after Vornic_destroy(), so a call at
    // either time gets a message and VORNIC_CONFIGURATION_ERROR.
    if (globalApp)
        return guarded(name, body);
    die(name, "Call Vornic_init first.");
    return VORNIC_CONFIGURATION_ERROR;
}

Ref<InputFile> bufferNamed(const char* name, const char* asker)
{
    // A null name skips the lookup and ends in the same warning as an unknown one, printed as
    // "(null)" because %s must not be given a null pointer.
    Ref<InputFile> input = name ? inputTable().findInput(name) : nullptr;
    if (!input)
        vornic_warn(asker, "there is no buffer named %s", name ? name : "(null)");
    return input;
}

}  // namespace

int Vornic_init()
{
    clear_print();
    if (globalApp)
        return 0;
    return guarded("Vornic_init", [] {
        // Assigned only once construction has succeeded: if the constructor throws, globalApp
        // stays null and a later call tries again.
        globalApp = std::make_unique<VornicMain>().release();
        globalApp->run();
        return 0;
    });
}

int Vornic_destroy()
{
    // The global is cleared before the destructor runs at the return, so withEngine() already
    // refuses calls made during teardown. A second call finds null and does nothing.
    const std::unique_ptr<VornicMain> app(std::exchange(globalApp, nullptr));
    return 0;
}

void Vornic_setAudioBufferFormat(int format, int channels)
{
    // An unknown format leaves the previous choice in place.
    if (const std::optional<int> word = hostFormatWord(format))
        SetEmbeddedCallbackAudioFormat(*word, channels);
    else
        die("Vornic_setAudioBufferFormat", "Unknown format");
}

int Vornic_setparams(float samplingRate, int channels, int framesPerBuffer, int record, int buses)
{
    return withEngine("Vornic_setparams", [=] {
        // The parameters must be set before audio starts; if this throws, startAudio() is not
        // reached and the caller gets the status.
        Vornic::setparams(samplingRate, channels, framesPerBuffer, record != 0,
                          buses == 0 ? kDefaultBuses : buses);
        return Vornic::startAudio(Vornic::inTraverse, nullptr, globalApp);
    });
}

int Vornic_resetAudio(float samplingRate, int channels, int framesPerBuffer, int record)
{
    return withEngine("Vornic_resetAudio", [=] {
        Vornic::resetparams(samplingRate, channels, framesPerBuffer, record != 0);
        return Vornic::startAudio(Vornic::inTraverse, nullptr, globalApp);
    });
}

int Vornic_runAudio(void* input, void* output, int)
{
    // The third parameter is unnamed because the frame count is ignored. Every non-zero result,
    // positive or negative, becomes -1, so a host can stop at the first value that is not 0.
    return guarded("Vornic_runAudio", [=] { return Vornic::runAudio(input, output); }) == 0 ? 0
                                                                                            : -1;
}

int Vornic_parseScore(const char* text, int length)
{
    return withEngine("Vornic_parseScore", [=] {
        // Notes that have ended are freed here, on the scoring thread, before the new score can
        // add more.
        freeEndedNotes();
        return parseScore(text, length);
    });
}

void Vornic_flushScore()
{
    vornic_advise(nullptr, "Flushing all instrument queues");
    // This only leaves a request for a later tick, and before the audio parameters are set it
    // leaves none, though the advice is printed either way.
    if (rtsetparams_was_called())
        Vornic::run_status = RunStatus::kFlush;
}

int Vornic_setInteractive(int interactive)
{
    // The comparison reduces the argument to 0 or 1, so 5 is stored and returned as 1.
    return Vornic::rtInteractive = interactive != 0;
}

void Vornic_setPrintLevel(int level)
{
    printLevel = level;
}

void Vornic_setPField(int inlet, float value)
{
    // Inlets count from 1 and the upper bound is included: 64 is accepted, while 65 and 0 are
    // refused and set nothing.
    if (inlet > kInlets)
        die("Vornic_setPField", "exceeded max inlet count [%d]", kInlets);
    else if (inlet < 1)
        die("Vornic_setPField", "inlets are numbered from 1");
    else
        setInlet(inlet, value);
}

void pfield_set(int inlet, float value)
{
    Vornic_setPField(inlet, value);
}

int Vornic_setInputBuffer(const char* name, float* samples, int frames, int channels, int modTime)
{
    const auto set = [=] {
        return setInputBuffer(name, {samples, frames, channels}, modTime, kHostBufferGain);
    };
    return guarded("Vornic_setInputBuffer", set) < 0 ? -1 : 0;
}

int Vornic_getBufferFrameCount(const char* name)
{
    const Ref<InputFile> input = bufferNamed(name, "Vornic_getBufferFrameCount");
    return input ? static_cast<int>(input->frames()) : -1;
}

int Vornic_getBufferChannelCount(const char* name)
{
    const Ref<InputFile> input = bufferNamed(name, "Vornic_getBufferChannelCount");
    return input ? input->channels() : -1;
}

int loadinst(const char* path)
{
    // A null path gives 0 without trying to load, a successful load gives 1, and a negative value
    // means a missing engine or an exception.
    const int loaded = withEngine("load", [=] { return int{path && loadInstrumentLibrary(path)}; });
    if (loaded < 0)  // its registration threw half-way
        unloadinst();
    return loaded > 0;
}

void unloadinst()
{
    // The comma supplies the int that guarded() needs from its body; the status is dropped, since
    // this function returns nothing.
    guarded("unloadinst", [] { return unloadInstrumentLibrary(), 0; });
}
