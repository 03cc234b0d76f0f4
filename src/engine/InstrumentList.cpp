#include "engine/InstrumentList.h"

#include "base/Option.h"
#include "base/messages.h"
#include "engine/Engine.h"
#include "engine/busConfig.h"

namespace vornic {
namespace {

using Row = InstrumentRow;

/// The field of an argument that is not a plain number; null, after a fatal error, if it cannot be
/// a p-field.
Ref<PField> fieldFor(int index, const Arg& arg, const char* name)
{
    if (arg.isString())
        return makeRef<StringPField>(arg.string() ? arg.string() : "");
    if (arg.isArray())
        return makeRef<TablePField>(Array(arg.array().begin(), arg.array().end()),
                                    TablePField::Interpolate2ndOrder);
    if (PField* given = fieldOf(arg))
        return given;
    if (Instrument* note = noteOf(arg.handle()))
        return makeRef<InstPField>(note);
    die(name, "arg %d: %s", index,
        !arg.isHandle() ? "Illegal argument type!"
        : arg.handle()  ? "Unsupported handle type!"
                        : "NULL handle!");
    return nullptr;
}

/// The most fields that a note's p-fields may visit, one frame with another: a note reads all of
/// them at each control point, and a tick of 256 frames at this many takes some milliseconds.
constexpr double kMostReadsPerFrame = 1024;

/// False, after a fatal error, if reading the fields at every control point, `reads` reads in all,
/// would keep a tick from finishing in time.
bool readable(long long reads, const char* name)
{
    if (reads <= static_cast<long long>(kMostReadsPerFrame))  // the period is a frame at least
        return true;
    const int period = controlPeriod(Vornic::sSamplingRate);
    if (static_cast<double>(reads) / period <= kMostReadsPerFrame)
        return true;
    die(name,
        "Its fields would be read %.0f times a frame, more than the %.0f allowed: use simpler "
        "fields or a lower control rate (reset).",
        static_cast<double>(reads) / period, kMostReadsPerFrame);
    return false;
}

int loadPFieldsAndSetup(const char* name, Instrument& note, Args args)
{
    const int count = static_cast<int>(args.size());
    bool loaded = true;
    long long reads = 0;  // plain numbers are read for nothing; counted whole, as each field's are
    {
        PFieldSet::Filling fields(note.pfieldsToLoad(count));
        for (int i = 0; i < count; ++i) {  // each place filled once, in order
            if (args[i].isNumber()) {
                fields.append(args[i].number());
            } else if (Ref<PField> field = fieldFor(i, args[i], name)) {
                reads += field->reads();
                fields.append(std::move(field));
            } else {
                fields.append(0.0);
                loaded = false;
            }
        }
    }
    loaded = loaded && readable(reads, name);
    return loaded && note.setup() >= 0 ? VORNIC_SUCCESS : VORNIC_PARAM_ERROR;
}

// Taken into its callers: the score's call of an instrument, which makes the usual note, and
// makeinstrument.
[[gnu::always_inline]] inline int createNote(const char* name, const Row& row, Args args,
                                             Ref<Instrument>& note, KnownBusSlot* known = nullptr)
{
    if (!rtsetparams_was_called()) {
        die(name, "You need to start the audio device before doing this.");
        return VORNIC_CONFIGURATION_ERROR;
    }
    {
        const BusSlotFromCaller buses(known);
        note = row.callable();
    }
    if (!note)
        return VORNIC_SYSTEM_ERROR;
    if (row.library)  // what is built in needs none, and a new note holds none
        note->retainLibrary(row.library);
    return loadPFieldsAndSetup(name, *note, args);
}

/// The slot that a note was last found playable on. A slot never changes once a note holds it, and
/// this one is held, so no other can take its address: the notes that follow on it are not asked
/// again. On the score thread.
constinit Ref<const BusSlot> sLastPlayable;

/// Whether the scheduler can play a note on these buses; if not, a fatal error says why.
bool isPlayable(const BusSlot& slot)
{
    if (&slot == sLastPlayable.get())
        return true;
    const std::vector<int>& buses = slot.outputs();
    const auto repeated = [&](int bus) { return std::ranges::count(buses, bus) > 1; };
    if (slot.chainIn > 0 || slot.chainOut > 0)
        die(slot.name.c_str(), "A note with chain buses can only be played by a CHAIN.");
    else if (std::ranges::any_of(buses, repeated))
        die(slot.name.c_str(), "The same output bus is given more than once in bus_config.");
    else {
        sLastPlayable = &slot;
        return true;
    }
    return false;
}

}  // namespace

int mixerr = kNoMixError;

Registry<Factory>& instrumentList()
{
    static Registry<Factory> list;
    return list;
}

int addrtInst(const rt_item* item)
{
    if (instrumentList().add(item->name, item->factory))
        return 0;
    mixerr = kNameDefined;
    return -1;
}

void merror(const char* name)
{
    static constexpr const char* mix_errlist[] = {"Error 0", "This name already defined",
                                                  "No subroutine by that name", "No more memory",
                                                  "Instrument initialization error"};
    const bool known = mixerr >= kNoMixError && mixerr <= kInitFailed;
    if (!name)
        name = "";
    std::fprintf(stderr, "%s%s%s\n", name, *name ? ": " : "",
                 known ? mix_errlist[mixerr] : "Unknown error");
}

void clearRtInstList()
{
    instrumentList().clear();
}

const Row* findInstrument(const char* name)
{
    const Row* const row = instrumentList().find(name);
    return row && row->callable ? row : nullptr;
}

int checkInsts(const char* name, const Row& row, Args args, Arg* result, KnownBusSlot* known)
{
    // A call that makes no note, or throws, answers an empty handle; one that does is given its
    // handle once.
    struct EmptyUnlessGiven {
        Arg* result;
        ~EmptyUnlessGiven()
        {
            if (result)
                *result = Handle();
        }
    } answer{result};

    if (printLevel >= kPrintCalls)  // the usual score prints no calls, and asks only this
        Vornic::printargs(name, args);
    Ref<Instrument> note;
    if (const int status = createNote(name, row, args, note, known))
        return status;
    if (!isPlayable(note->busSlot()))
        return VORNIC_PARAM_ERROR;
    Scheduler& scheduler = engine().scheduler;
    if (Vornic::rtInteractive)
        if (const int status = note->configure(Vornic::sBufferFrameCount, scheduler.noteBuffers()))
            return status < 0 ? status : VORNIC_OTHER_ERROR;

    // A new note has its own handle to give, unless its init() asked for it already. Where the
    // answer is dropped, the handle inside the note stays ungiven, as nothing could tell it was.
    if (result) {
        _handle* const own = note->giveHandle();
        *result = Handle(own ? own : createInstHandle(note.get()));
        answer.result = nullptr;  // given
    }
    note->claim();
    scheduler.schedule(std::move(note));
    return VORNIC_SUCCESS;
}

Handle makeinstrument(Args args)
{
    const char* const name = args.empty() ? nullptr : args[0].string();
    if (args.size() < 4 || !name) {
        die("makeinstrument", "Usage: makeinstrument(\"INSTRUMENTNAME\", p[0], p[1], ...)");
        rtOptionalThrow(VORNIC_PARAM_ERROR);
        return nullptr;
    }
    const Row* const row = findInstrument(name);
    if (!row) {
        vornic_advise("makeinstrument", "\"%s\" is an undefined function or instrument.", name);
        return nullptr;
    }
    Ref<Instrument> note;
    if (const int status = createNote(name, *row, args.subspan(1), note)) {
        if (status != VORNIC_CONFIGURATION_ERROR)  // a note was made, or should have been
            mixerr = kInitFailed;
        rtOptionalThrow(status);
        return nullptr;
    }
    note->configureEndSamp();
    mixerr = kNoMixError;
    return createInstHandle(note.get());
}

}  // namespace vornic
