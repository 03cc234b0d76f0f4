#pragma once

#include "engine/BusSlot.h"
#include "engine/NoteBuffers.h"
#include "engine/NoteMemory.h"
#include "engine/NoteQueue.h"
#include "fields/PFieldSet.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace vornic {

class BusBuffers;
class HandBackEndedNotes;
class InputFile;

/// A frame's number on the engine's clock, which starts with the first tick.
using FrameTime = long long;

/// The base of all instruments; an object of one is a note.
///
/// The parsing thread makes a note and calls init(). configure() follows once, before the first
/// run(): at once in interactive mode, otherwise on the audio thread when the note is due. Then the
/// audio thread calls run() for each buffer in which the note sounds, and mixes what it wrote into
/// the note's buses. Samples are floats, interleaved, with full scale at 32768.
///
/// The engine never takes the note's own lock: it is there for an instrument that shares its state
/// with another thread.
class VORNIC_API Instrument : public RefCounted, public Lockable {
public:
    // The engine's settings when the note was made.
    const float SR;
    const int NCHANS;
    const int RTBUFSAMPS;  // the most frames that one run() is asked for

    // A note's memory is cut from the notes' slabs (see noteMemory), on whichever thread makes or
    // frees it; one of a greater alignment than usual is the system's.
    static void* operator new(size_t bytes) { return noteMemory::take(bytes); }
    static void operator delete(void* memory, size_t bytes) noexcept
    {
        noteMemory::giveBack(memory, bytes);
    }
    static void* operator new(size_t bytes, std::align_val_t alignment)
    {
        return ::operator new(bytes, alignment);
    }
    static void operator delete(void* memory, size_t, std::align_val_t alignment) noexcept
    {
        ::operator delete(memory, alignment);
    }

    // ---- What an instrument asks about itself ----

    const char* name() const { return _busSlot ? _busSlot->name.c_str() : nullptr; }
    int inputChannels() const { return _inputChannels; }
    int outputChannels() const { return _outputChannels; }
    float start() const { return _start; }
    float dur() const { return _dur; }
    /// The note's length in frames.
    int nSamps() const { return _nSamps; }
    /// How many frames it has rendered.
    int currentFrame() const { return _currentFrame; }
    int framesToRun() const { return _framesToRun; }
    /// The frames between control points, from 1 to the note's length; set after init().
    int skip() const { return _skip; }
    FrameTime endSamp() const { return _endSamp; }

    // ---- P-fields. One that the score did not give reads 0. ----

    int pfieldCount() const { return _pfields.size(); }

    /// Reads the first `n` p-fields at the note's present position, or only those whose bit is set
    /// in `mask` (bit i % 32 for p-field i).
    void update(double* p, int n, unsigned mask = 0)
    {
        const int given = std::min(n, _pfields.size());
        readPlaces(p, given, mask);
        std::fill(p + given, p + n, 0.0);
    }

    /// Reads one p-field, spread over `totalFrames` (0: the note), at `frame` (negative: now).
    double update(int index, int totalFrames = 0, int frame = -1);

    /// The field itself; null for a plain number.
    PField* getPField(int index) const { return _pfields.field(index); }

    /// What reads p-field `index` as fieldAt() does, found once; good for the note's life.
    PFieldSet::Reader pfieldReader(int index) const { return _pfields.reader(index); }

    /// The array of a table p-field, good for the note's life; empty for any other p-field.
    std::span<double> getPFieldTable(int index) const
    {
        PField* const field = getPField(index);
        if (!field)
            return {};
        // A table's own array is found in place, where asking any other field takes a call.
        return field->shape() == PField::Shape::kTable ? static_cast<TablePField&>(*field).table()
                                                       : field->table();
    }

    /// The text of a string p-field, or null. It reads no field, so none advances.
    const char* getPFieldString(int index) const;

    // ---- Input ----

    /// Fills `samples` floats with interleaved input, RTBUFSAMPS frames at most. A file or a host
    /// buffer is read on from call to call. Buses and chains give this run's frames from their
    /// beginning each time, and silence after them. Returns `samples`, or -1.
    int rtgetin(float* in, int samples);
    /// What rtgetin() reads from a file or a host buffer, without a copy of the note's own: the
    /// notes that read the same frames in a tick read them once. Good until the next read of any
    /// note. Empty, having read nothing, for any other input or a read that the input cannot share.
    std::span<const float> shareInput(int samples);

    /// Moves the read position in a file or a host buffer; `whence` is SEEK_SET or SEEK_CUR.
    /// Returns 0, or a negative number after a warning.
    int rtinrepos(int frames, int whence);

    /// Whether the input is a file or a host buffer, which can be read at the note's own pace.
    bool hasSeekableInput() const;
    /// The rate of the source that rtsetinput() attached; 0 for aux buses and chains.
    double inputRate() const;
    /// The frames from the input skip to the end of a seekable input; 0 for any other.
    int framesLeft() const { return _framesLeft; }

    // ---- What the engine, or a CHAIN, does with a note ----

    void set_bus_config(const char* instrumentName);
    const BusSlot& busSlot() const { return *_busSlot; }

    /// Keeps the library that holds the note's code loaded while the note lives.
    void retainLibrary(std::shared_ptr<void> library) { _library = std::move(library); }

    /// Takes the p-fields and calls init() with their first values. Negative if it refuses them.
    int setup(PFieldSet fields)
    {
        _pfields = std::move(fields);
        return setup();
    }
    /// The note's own p-fields, emptied with room for `count` places, which the caller appends in
    /// order, each once.
    PFieldSet& pfieldsToLoad(int count)
    {
        _pfields.openToAppend(count);
        return _pfields;
    }
    /// What setup(fields) does, for the p-fields loaded into pfieldsToLoad().
    int setup();

    /// Makes the note buffer and calls configure(); 0 on success. Later calls do nothing.
    int configure(int frames);
    bool configured() const { return _configured; }
    /// The same for a note that waits to be played: its note buffer is reserved in `lender`, and
    /// lent by startBuffer() when it starts. It goes back when the note is let go of.
    int configure(int frames, NoteBuffers& lender)
    {
        const size_t floats = static_cast<size_t>(frames) * _outputChannels;
        if (_configured || floats == 0)
            return configure(frames);
        lender.reserve(floats);
        _configured = true;
        _lender = &lender;
        _lentFloats = floats;
        return configure();
    }
    /// Takes the note buffer that configure() reserved, if it has not yet done so.
    void startBuffer()
    {
        if (_lender && _buffer.empty())
            _buffer = _lender->lend(_lentFloats);
    }
    /// The same for a player that lends to several notes at once: the loan that takes the note
    /// buffer reserved in `lender` straight to the note, or one of no floats if there is none to
    /// take there.
    NoteBuffers::Loan loanToTake(const NoteBuffers& lender)
    {
        return {_lender.get() == &lender && _buffer.empty() ? _lentFloats : 0, &_buffer, false};
    }

    /// Asks the caches for what every note has, to be written: a note that has waited long for
    /// its start has left them, and the tick that starts it would otherwise wait for its lines one
    /// after another, where asked for together they come together. What the instrument adds lies
    /// after them, and is read line after line as it runs, which the processor sees coming. They
    /// are asked for two at a time, the second of the last two perhaps the instrument's own.
    void prefetch() const
    {
        constexpr std::uintptr_t kLine = 64;
        const auto first = reinterpret_cast<std::uintptr_t>(this) & ~(kLine - 1);
        const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(this) + sizeof(Instrument);
        for (std::uintptr_t line = first; line < end; line += 2 * kLine) {
            __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
            __builtin_prefetch(reinterpret_cast<const void*>(line + kLine), 1);
        }
    }

    /// Enlarges the note buffer, if there is one, for a host whose buffers have grown.
    void makeRoom(int frames);

    /// Fixes the note's place on the clock, and returns its first frame.
    FrameTime configureEndSamp();
    /// Moves a note that is late, so that it plays in full.
    void postponeTo(FrameTime frame) { _endSamp = frame + _nSamps; }

    /// The handle inside the note, the first time it is asked for, which names the note as any
    /// handle does and needs no allocation of its own; null after that.
    _handle* giveHandle()
    {
        if (std::exchange(_handleGiven, true))
            return nullptr;
        return ::new (static_cast<void*>(_ownHandle))
            _handle(HandleKind::kNote, *this, _handle::Inside{});
    }

    /// Each note has one player, the scheduler or a chain. False if this one is taken.
    bool claim() { return !std::exchange(_claimed, true); }
    bool claimed() const { return _claimed; }

    /// Does what the note's end asks (released(), and its input and note buffer given back) now,
    /// for a note that its player ends while still holding it. Its memory goes when its last holder
    /// lets go. Runs once, however often it is asked.
    void letGo();

    /// Renders `frames` frames into the note buffer; they belong at `offset` in the buses.
    void runChunk(int offset, int frames);

    /// Mixes the note's channel for a bus into `buffer`, that bus's sound from `bufferStart` on.
    /// The first of its buses in a tick makes it run. Returns whether it goes on after this tick.
    bool exec(int bus, std::span<float> buffer, FrameTime bufferStart);

    /// What exec() does for all of the note's buses in `buffers` at once, in one pass: a run may
    /// add its frames to the buses as it makes them. Returns whether the note goes on.
    bool play(BusBuffers& buffers, FrameTime bufferStart);

    std::span<float> noteBuffer()
    {
        _bufferWritten = true;  // for all that is known
        return _buffer;
    }

    /// What puts the note on the queue of the bus of output `channel`. The scheduler makes them,
    /// with makeQueueLinks(), before the note is due.
    NoteQueue::Link& queueLink(size_t channel)
    {
        return channel < _links.size() ? _links[channel] : _moreLinks[channel - _links.size()];
    }
    void makeQueueLinks()
    {
        // The usual note needs no more than its own links, and no call into the vector for them.
        // Its slot never changes, so no links that it made before are ever too many.
        const size_t channels = _busSlot->outputs().size();
        if (channels > _links.size())
            _moreLinks.resize(channels - _links.size());
    }

    /// Makes another note's buffer this one's input. 0, or -1 after a fatal error.
    int setChainedInputBuffer(const float* buffer, int channels);

protected:
    Instrument();
    ~Instrument() override;

    /// The frames between control points at the control rate when the note was made, not limited
    /// to the note as skip() is, and known in init().
    int controlPeriod() const { return _period; }

    /// Checks the `n` p-fields and prepares the note. `p` has kMaxArguments values, zero from `n`
    /// on; init() may change the first `n`, and no other. Returns nSamps(), or -1 after a fatal
    /// error.
    virtual int init(double* p, int n);

    /// Allocates what run() needs. Returns 0, or anything else to drop the note.
    virtual int configure() { return 0; }

    /// Called once, on the thread that lets go of the note last, before its memory is freed,
    /// which may be later and on another thread. Whatever must be said or done when the note ends
    /// belongs here, not in a destructor. It must not free memory.
    virtual void released() {}

    /// Writes framesToRun() frames, counts them with increment(), and returns their number. That
    /// may be 0: a note of no length runs once.
    virtual int run() = 0;

    /// Sets the note's start and duration in seconds. 0, or -1 after a fatal error.
    int rtsetoutput(float start, float dur);

    /// Attaches the current input, `inskip` seconds in. A file or a host buffer brings its own
    /// channel count. 0, or -1 after a fatal error.
    int rtsetinput(float inskip);

    /// Lets go of the input.
    void gone()
    {
        if (_input)
            releaseInput();
    }

    /// Append one frame, or several interleaved ones, to this run's output.
    int rtaddout(const float* frame) { return rtbaddout(frame, 1); }
    int rtbaddout(const float* frames, int count)
    {
        _bufferWritten = true;
        _outPtr = std::copy_n(frames, count * _outputChannels, _outPtr);
        return count * _outputChannels;
    }

    /// This run's output, for an instrument that writes it in place.
    std::span<float> outbuf()
    {
        _bufferWritten = true;  // for all that is known
        return {_outbuf, size_t(_framesToRun) * _outputChannels};
    }

    void increment(int frames = 1) { _currentFrame += frames; }

    /// In a run that play() makes, of a note with one or two output channels: the bus of channel
    /// 0 or 1 from the run's first frame on; else null. A run may add its frames to the buses
    /// itself, from its first frame on and in order, as long as it counts them with
    /// mixedDirectly(); the rest are mixed from the note buffer when it returns.
    float* directBus(int channel) const { return _directBuses[channel]; }
    void mixedDirectly(int frames) { _framesMixed += frames; }
    int framesMixed() const { return _framesMixed; }

    /// Where in the buses this run's first frame belongs.
    int outputOffset() const { return _chunkOffset + _chunkDone; }

    // ---- The parts of update(), for a note that reads a fixed set of p-fields ----

    /// The share of the note that has passed, at which p-fields are read now.
    double fieldPosition() const
    {
        return _currentFrame == 0 ? 0 : double(_currentFrame) / _nSamps;
    }
    /// Reads p-field `index` at `percent`; 0 if the score did not give it.
    double fieldAt(int index, double percent) const
    {
        return index < _pfields.size() ? _pfields.value(index, percent) : 0;
    }
    /// What update() reads: the first `n` places of the set, no more than it holds, or only those
    /// that `mask` asks for.
    void readPlaces(double* p, int n, unsigned mask = 0)
    {
        readPlaces(fieldPosition(), p, n, mask);
    }
    /// The same at `percent`: setup() reads the first values, at 0.
    void readPlaces(double percent, double* p, int n, unsigned mask = 0)
    {
        const PFieldSet::Places places = _pfields.places();
        for (int i = 0; i < n; ++i)
            if (mask == 0 || (mask >> (i % 32) & 1))
                p[i] = places.value(i, percent);
        endReading();
    }
    /// What follows a reading of p-fields: the note ends if its p-field bus says so.
    void endReading()
    {
        if (_pfbusIndex >= 0)
            followLink();
    }
    /// Whether a p-field bus may end the note, which a reading of p-fields finds out.
    bool endsByPFieldBus() const { return _pfbusIndex >= 0; }

private:
    void dispose() const override;
    void freeMemory();
    /// letGo(), with the note buffer given back by `later` if there is one.
    void letGo(HandBackEndedNotes* later);
    void stopLending(HandBackEndedNotes* later = nullptr);
    void releaseInput();
    void followLink();
    void readBuses(std::span<float> in, int frames) const;
    // What runs a note in a tick stays within the library, so that play() and exec() can take it
    // in, with no call between them and the note's run().
    [[gnu::visibility("hidden")]] void runBuffer(FrameTime bufferStart, FrameTime bufferEnd,
                                                 BusBuffers* mixInto);
    [[gnu::visibility("hidden")]] void runRuns(int offset, int frames, BusBuffers* mixInto);
    [[gnu::visibility("hidden")]] void findDirectBuses(const BusBuffers& mixInto);
    void mixRestOfRun(const BusBuffers& mixInto);

    PFieldSet _pfields;
    Ref<BusSlot> _busSlot;
    int _inputChannels = 0, _outputChannels = 0;
    int _currentFrame = 0, _nSamps = 0, _framesToRun = 0, _skip = 0;
    const int _pfbusIndex;  // the p-field bus that may end the note, or -1
    const int _period;      // the control period when the note was made, before its length

    std::span<float> _buffer;       // the note buffer: _ownBuffer, or one lent
    std::vector<float> _ownBuffer;  // for a note that does not wait to be played
    Ref<NoteBuffers> _lender;       // for one that does
    size_t _lentFloats = 0;         // the size it reserved there
    bool _bufferWritten = false;    // whether anything may have written the note buffer
    float* _outbuf = nullptr;       // where this run's frames begin
    float* _outPtr = nullptr;       // where rtaddout() writes next

    float _start = 0, _dur = 0;
    FrameTime _endSamp = 0;
    int _chunkOffset = 0, _chunkFrames = 0;  // the stretch of this tick that the note covers
    int _chunkDone = 0;                      // how much of it earlier runs have rendered
    int _busesToMix = 0;                     // in this tick
    std::array<float*, 2> _directBuses{};    // for this run, from play(); none for another run
    int _framesMixed = 0;                    // of this run, by the run itself
    bool _configured = false, _claimed = false, _letGo = false;
    bool _handleGiven = false;  // whether _ownHandle has been made

    int _framesLeft = 0;
    Ref<InputFile> _input;
    FrameTime _inputFrame = 0;
    const float* _chainedInput = nullptr;

    std::array<NoteQueue::Link, 2> _links;    // for the usual note, of one or two channels
    std::vector<NoteQueue::Link> _moreLinks;  // for the channels after those
    Instrument* _nextEnded = nullptr;         // on the list of notes whose memory waits to go
    // The first handle that names the note, made only if one is asked for: most notes are never
    // named, and then neither make nor end one.
    alignas(_handle) std::byte _ownHandle[sizeof(_handle)];

    mutable std::shared_ptr<void> _library;

    friend class EndedNotes;
};

/// While one of these lives on a thread, a note whose last reference goes there does what its end
/// asks at once, and hands its memory to the thread that makes notes, on a list that takes no
/// lock: a tick that ends notes asks nothing of the system allocator. Their note buffers go back
/// together, with one taking of the lender's lock for many notes, when the outermost of these
/// ends or has gathered a batch.
class VORNIC_API HandBackEndedNotes {
public:
    HandBackEndedNotes();
    ~HandBackEndedNotes();
    HandBackEndedNotes(const HandBackEndedNotes&) = delete;
    HandBackEndedNotes& operator=(const HandBackEndedNotes&) = delete;

private:
    friend class Instrument;

    /// Keeps a buffer to give back to `lender` with the others, and lets go of `lender`.
    void giveBackLater(Ref<NoteBuffers>& lender, std::span<float> buffer, bool written)
    {
        if (_count == kBatch || (_count > 0 && lender != _lender))
            giveBackAll();
        if (_count == 0)
            _lender = std::move(lender);
        else  // the same as _lender: its reference goes with the batch's, in one step
            static_cast<void>(lender.release());
        ::new (static_cast<void*>(returns() + _count++)) NoteBuffers::Return{buffer, written};
    }
    void giveBackAll();

    NoteBuffers::Return* returns()
    {
        return std::launder(reinterpret_cast<NoteBuffers::Return*>(_returns));
    }

    static constexpr size_t kBatch = 64;
    const bool _outer;
    // Of the buffers kept, all of them lent by _lender: the notes of all but the first handed their
    // references to it over to the batch, which lets go of them with its own.
    size_t _count = 0;
    Ref<NoteBuffers> _lender;
    // One of these is made in every tick, and only the first _count are ever read, so they are
    // left as they are until then.
    alignas(NoteBuffers::Return) std::byte _returns[kBatch * sizeof(NoteBuffers::Return)];
    static_assert(std::is_trivially_destructible_v<NoteBuffers::Return>);
};

/// Frees the memory of the notes handed back so far. On the thread that makes notes.
VORNIC_API void freeEndedNotes();

/// The frames between a note's control points: the sampling rate over the control rate, truncated,
/// and 1 if that is below 1; otherwise no more than a note of `noteFrames` frames, which may be 0.
VORNIC_API int controlPeriod(float samplingRate, int noteFrames = INT_MAX);

/// What an instrument's factory does: a new note, with the buses configured for `name`.
template <class Note>
Instrument* makeNote(const char* name)
{
    // Each member initialises itself, so the memory is not zeroed first.
    auto note = std::make_unique_for_overwrite<Note>();
    note->set_bus_config(name);
    return note.release();
}

/// A note as a p-field of another note. It reads 0.
class VORNIC_API InstPField final : public SingleValuePField {
public:
    explicit InstPField(Ref<Instrument> note) : SingleValuePField(0), _note(std::move(note)) {}
    Instrument& instrument() const { return *_note; }
    int print(FILE* file) override;

private:
    const Ref<Instrument> _note;
};

/// A new handle, which keeps the note alive.
extern "C" VORNIC_API _handle* createInstHandle(Instrument* note);

/// The note that a handle names, or null.
VORNIC_API Instrument* noteOf(const _handle* handle);

}  // namespace vornic
