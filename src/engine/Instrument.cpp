#include "engine/Instrument.h"

#include "base/Option.h"
#include "base/messages.h"
#include "base/numeric.h"
#include "engine/BusBuffers.h"
#include "engine/Engine.h"
#include "engine/busConfig.h"
#include "fields/PFBusData.h"

#include <array>
#include <atomic>
#include <climits>

namespace vornic {
namespace {

/// Far enough below the largest FrameTime that a length and the clock can be added.
constexpr double kLatestStart = 0x1p62;

/// The nearest frame to a time. The product is a float: scores are tuned to its rounding.
double nearestFrame(float seconds, float rate)
{
    return static_cast<double>(seconds * rate) + 0.5;
}

/// The kMaxArguments values that setup() hands to init(), zero beyond the note's own. Zeroing all
/// of them took longer than the rest of a short note's set-up, so the engine keeps one array that
/// is zero between notes, and a note clears the values it filled in, however init() returns. A
/// setup() that finds it taken, within another's init() or on another thread, has an array of its
/// own. Taking it is one atomic exchange, where a thread's own array cost a call to find in a
/// shared library.
struct ZeroedValues {
    std::array<double, kMaxArguments> values;
    std::atomic<bool> inUse;
};

constinit ZeroedValues sZeroed = {};

class InitValues {
public:
    explicit InitValues(int count) : _count(count)
    {
        if (sZeroed.inUse.exchange(true, std::memory_order_acquire))
            _own = std::make_unique<double[]>(kMaxArguments);
    }
    ~InitValues()
    {
        if (_own)
            return;
        // The usual note's few are cleared in a handful of stores of a fixed length: those after
        // its own are zero.
        if (_count <= kFew)
            std::fill_n(sZeroed.values.begin(), kFew, 0.0);
        else
            std::fill_n(sZeroed.values.begin(), _count, 0.0);
        sZeroed.inUse.store(false, std::memory_order_release);
    }
    InitValues(const InitValues&) = delete;
    InitValues& operator=(const InitValues&) = delete;

    double* values() { return _own ? _own.get() : sZeroed.values.data(); }

private:
    static constexpr int kFew = 8;
    const int _count;
    std::unique_ptr<double[]> _own;  // zeroed, where the engine's array is taken
};

/// What controlPeriod() answers for a note of any length, worked out in place for each new note.
[[gnu::always_inline]] inline int periodAt(float samplingRate)
{
    const int period = saturate(samplingRate / static_cast<float>(resetval));
    return period < 1 ? 1 : period;
}

}  // namespace

/// The notes whose memory waits to be freed, each linked to the next. Any thread pushes a note;
/// only the thread that makes notes takes them, and it takes the whole list at once, so a note
/// that it has freed can never be mistaken for the head.
class EndedNotes {
public:
    static void push(Instrument& note)
    {
        note._nextEnded = sList.load(std::memory_order_relaxed);
        while (!sList.compare_exchange_weak(note._nextEnded, &note, std::memory_order_release,
                                            std::memory_order_relaxed)) {
        }
    }

    static void freeAll()
    {
        if (!sList.load(std::memory_order_relaxed))
            return;
        for (Instrument* note = sList.exchange(nullptr, std::memory_order_acquire); note;)
            std::exchange(note, note->_nextEnded)->freeMemory();
    }

    /// The outermost of this thread's HandBackEndedNotes, if it hands the notes that end on it
    /// back.
    static inline constinit thread_local HandBackEndedNotes* tHandingBack = nullptr;

private:
    static inline constinit std::atomic<Instrument*> sList = nullptr;
};

HandBackEndedNotes::HandBackEndedNotes() : _outer(!EndedNotes::tHandingBack)
{
    if (_outer)
        EndedNotes::tHandingBack = this;
}

HandBackEndedNotes::~HandBackEndedNotes()
{
    if (!_outer)
        return;
    giveBackAll();
    EndedNotes::tHandingBack = nullptr;
}

void HandBackEndedNotes::giveBackAll()
{
    if (_count == 0)
        return;
    const size_t count = std::exchange(_count, 0);
    _lender->giveBack(std::span(returns(), count));
    _lender.release()->unref(static_cast<int>(count));  // the first note's and those handed over
}

void freeEndedNotes()
{
    EndedNotes::freeAll();
}

Instrument::Instrument()
    : SR(Vornic::sSamplingRate), NCHANS(Vornic::NCHANS), RTBUFSAMPS(Vornic::sBufferFrameCount),
      _pfbusIndex(PFBusData::takeLink()), _period(periodAt(SR))
{
}

Instrument::~Instrument()
{
    if (_handleGiven)
        std::destroy_at(std::launder(reinterpret_cast<_handle*>(_ownHandle)));
}

// Taken into dispose(), the way that every note that a tick ends goes.
[[gnu::always_inline]] inline void Instrument::letGo(HandBackEndedNotes* later)
{
    if (std::exchange(_letGo, true))
        return;
    gone();
    stopLending(later);
    released();
}

void Instrument::dispose() const
{
    Instrument& note = const_cast<Instrument&>(*this);  // nobody else can reach it now
    HandBackEndedNotes* const handBack = EndedNotes::tHandingBack;
    note.letGo(handBack);
    if (handBack)
        EndedNotes::push(note);
    else
        note.freeMemory();
}

void Instrument::letGo()
{
    letGo(nullptr);
}

void Instrument::freeMemory()
{
    if (!_library)  // anything built in
        return RefCounted::dispose();
    // The library may close only when its destructor has returned.
    const std::shared_ptr<void> library = std::move(_library);
    RefCounted::dispose();
}

void Instrument::set_bus_config(const char* instrumentName)
{
    _busSlot = busSlotFor(instrumentName);
    _inputChannels = _busSlot->inputChannels();
    _outputChannels = _busSlot->outputChannels();
}

int Instrument::setup()
{
    const int count = std::min(_pfields.size(), kMaxArguments);
    InitValues p(count);
    // Every one of the count is a place in the set, so nothing after them needs clearing. A note is
    // set up before it plays, so its first values are those at 0, which a table reads with no
    // confining of its place when it is told so as a constant.
    double* const values = p.values();
    readPlaces(0.0, values, count);
    const int result = init(values, count);
    _skip =
        std::min(_period, _nSamps);  // as controlPeriod(SR, _nSamps), the period being 1 or more
    return result;
}

int controlPeriod(float samplingRate, int noteFrames)
{
    return std::min(periodAt(samplingRate), noteFrames);
}

int Instrument::init(double*, int)
{
    vornic_warn(name(), "You haven't defined an init() member for this class!");
    return -1;
}

int Instrument::configure(int frames)
{
    if (std::exchange(_configured, true))
        return 0;
    makeRoom(frames);
    return configure();
}

void Instrument::makeRoom(int frames)
{
    const size_t floats = static_cast<size_t>(frames) * _outputChannels;
    if (!_configured || (_lender && floats <= _lentFloats))
        return;
    // A lent buffer has a size of its own, so a note that needs more keeps one of its own.
    stopLending();
    _ownBuffer.resize(std::max(_ownBuffer.size(), floats));
    _buffer = _ownBuffer;
}

// Taken into its callers: letGo(), which every note that ends goes through, and makeRoom().
[[gnu::always_inline]] inline void Instrument::stopLending(HandBackEndedNotes* later)
{
    if (!_lender)
        return;
    // A note that mixed all its frames straight into its buses has left its buffer as it was.
    // giveBackLater() takes the reference to the lender; the other ways let go of it here.
    if (_buffer.empty()) {
        _lender->cancel(_lentFloats);
        _lender = nullptr;
        return;
    }
    if (later) {
        later->giveBackLater(_lender, _buffer, _bufferWritten);
    } else {
        _lender->giveBack(_buffer, _bufferWritten);
        _lender = nullptr;
    }
    _buffer = {};
}

// ---- P-fields ----

double Instrument::update(int index, int totalFrames, int frame)
{
    if (index < 0 || index >= _pfields.size())
        return 0;
    if (_pfbusIndex >= 0)
        followLink();
    const double position = frame < 0 ? _currentFrame : frame;
    const int span = totalFrames == 0 ? _nSamps : totalFrames;
    return _pfields.value(index, position == 0 ? 0 : std::min(position / span, 1.0));
}

void Instrument::followLink()
{
    if (PFBusData::mustEnd(_pfbusIndex))
        _endSamp = 0;
}

const char* Instrument::getPFieldString(int index) const
{
    if (index < 0 || index >= _pfields.size())
        return nullptr;
    const PField* const field = getPField(index);
    return numberToString(field ? field->peek(0) : _pfields.value(index, 0));
}

// ---- Time and output ----

int Instrument::rtsetoutput(float start, float dur)
{
    if (Vornic::rtfileit == OutputState::kFailed)
        return die(name(), "rtsetoutput: No output open for this instrument (rtoutput failed?)!");
    if (!(start >= 0))
        return die(name(), "rtsetoutput: start time must be >= 0.0");
    if (!(dur >= 0))
        return die(name(), "rtsetoutput: duration must be >= 0.0");
    if (nearestFrame(start, SR) > kLatestStart)
        return die(name(), "rtsetoutput: start time is too large");
    _start = start;
    _dur = dur;
    _nSamps = saturate(nearestFrame(dur, SR));
    if (_nSamps == INT_MAX)
        vornic_warn(name(), "rtsetoutput: sample count exceeds MAXINT - limiting");
    return 0;
}

FrameTime Instrument::configureEndSamp()
{
    FrameTime first = saturate<FrameTime>(nearestFrame(_start, SR));
    if (Vornic::rtInteractive)
        first += Vornic::elapsed + Vornic::sBufferFrameCount;
    _endSamp = first + _nSamps;
    return first;
}

void Instrument::runChunk(int offset, int frames)
{
    runRuns(offset, frames, nullptr);
}

// Taken into each of its callers, so that play() reaches the note's run() with no other call, and
// so that the buses to mix into, or none, are known where it is taken in: play() passes its own,
// which run() cannot change, so nothing of them is read again after run().
[[gnu::always_inline]] inline void Instrument::runRuns(int offset, int frames, BusBuffers* mixInto)
{
    _chunkOffset = offset;
    _chunkFrames = frames;
    _chunkDone = 0;
    if (!mixInto)
        _directBuses = {};  // a run that is not played into buses mixes none of itself
    // One run, unless the host has enlarged its buffers since the note sized its own.
    do {
        _framesToRun = std::min(frames - _chunkDone, RTBUFSAMPS);
        _outPtr = _outbuf = _buffer.data() + static_cast<size_t>(_chunkDone) * _outputChannels;
        _framesMixed = 0;
        if (mixInto)
            findDirectBuses(*mixInto);
        run();
        if (mixInto && _framesMixed < _framesToRun)  // a run that mixed all of itself is done
            mixRestOfRun(*mixInto);
        _chunkDone += _framesToRun;
    } while (_chunkDone < frames);
}

void Instrument::findDirectBuses(const BusBuffers& mixInto)
{
    const std::vector<int>& buses = _busSlot->outputs();
    // One or two channels, each of them a bus of the slot's (a chain's member has more). As
    // unsigned, no channels at all is no fewer than two.
    const size_t channels = buses.size();
    if (channels - 1 >= _directBuses.size() || std::ssize(buses) != _outputChannels) {
        _directBuses = {};
        return;
    }
    const int offset = outputOffset();
    _directBuses[0] = mixInto[buses[0]].data() + offset;
    _directBuses[1] = channels == 2 ? mixInto[buses[1]].data() + offset : nullptr;
}

void Instrument::mixRestOfRun(const BusBuffers& mixInto)
{
    const std::vector<int>& buses = _busSlot->outputs();
    const int frames = _framesToRun - _framesMixed;
    const float* const rest = _outbuf + static_cast<size_t>(_framesMixed) * _outputChannels;
    for (size_t channel = 0; channel < buses.size(); ++channel)
        addToBus(mixInto[buses[channel]].subspan(outputOffset() + _framesMixed, frames),
                 rest + channel, _outputChannels);
}

[[gnu::always_inline]] inline void Instrument::runBuffer(FrameTime bufferStart, FrameTime bufferEnd,
                                                         BusBuffers* mixInto)
{
    const FrameTime from = std::max(_endSamp - _nSamps, bufferStart);
    const FrameTime to = std::clamp(_endSamp, from, bufferEnd);
    runRuns(static_cast<int>(from - bufferStart), static_cast<int>(to - from), mixInto);
}

bool Instrument::exec(int bus, std::span<float> buffer, FrameTime bufferStart)
{
    const FrameTime bufferEnd = bufferStart + std::ssize(buffer);
    if (_busesToMix == 0) {
        runBuffer(bufferStart, bufferEnd, nullptr);
        _busesToMix = _outputChannels;
    }
    --_busesToMix;
    const std::vector<int>& buses = _busSlot->outputs();
    const auto channel = std::ranges::find(buses, bus) - buses.begin();
    addToBus(buffer.subspan(_chunkOffset, _chunkFrames), &_buffer[channel], _outputChannels);
    return _endSamp > bufferEnd;
}

bool Instrument::play(BusBuffers& buffers, FrameTime bufferStart)
{
    const FrameTime bufferEnd = bufferStart + static_cast<FrameTime>(buffers.frames());
    runBuffer(bufferStart, bufferEnd, &buffers);
    return _endSamp > bufferEnd;
}

// ---- Input ----

int Instrument::rtsetinput(float inskip)
{
    if (!(inskip >= 0))
        return die(name(), "rtsetinput: Input skip must be >= 0.0");
    if (_busSlot->inputChannels() == 0)
        return die(name(), "rtsetinput: This instrument requires input from either an in bus or "
                           "an aux bus.\nChange this with bus_config().");
    if (_busSlot->in.empty())
        return inskip == 0
                   ? 0
                   : die(name(), "rtsetinput: Input skip must be 0 when reading from an aux bus.");

    const Ref<InputFile> source = inputTable().selected();
    if (!source)
        return die(name(), "No input source open for this instrument!");
    if (source->isLive() && inskip != 0)
        return die(name(), "Input start must be 0 when reading from the real-time audio device.");
    if (!source->isLive()) {
        _inputChannels = source->channels();
        _inputFrame = saturate<FrameTime>(std::min(inskip * source->rate() + 0.5, kLatestStart));
        _framesLeft = saturate(static_cast<double>(source->frames() - _inputFrame));
        if (inskip >= source->duration())
            vornic_warn(name(), "Attempt to read past end of input file '%s'\n", source->name());
    }
    inputTable().attach(*source);
    gone();
    _input = source;
    return 0;
}

void Instrument::releaseInput()
{
    if (const Ref<InputFile> input = std::move(_input))
        inputTable().release(*input);
}

bool Instrument::hasSeekableInput() const
{
    return _input && !_input->isLive() && !_chainedInput;
}

double Instrument::inputRate() const
{
    return _input ? _input->rate() : 0;
}

int Instrument::setChainedInputBuffer(const float* buffer, int channels)
{
    if (channels != _inputChannels)
        return die(name(), "Previous chained inst output (%d) != our input chans (%d)", channels,
                   _inputChannels);
    _chainedInput = buffer;
    return 0;
}

int Instrument::rtgetin(float* in, int samples)
{
    const int frames = _inputChannels > 0 ? samples / _inputChannels : -1;
    if (frames < 0 || frames > RTBUFSAMPS)
        return die(name(), "Internal Error: rtgetin: nsamps out of range!");
    const std::span<float> wanted(in, static_cast<size_t>(frames) * _inputChannels);
    if (hasSeekableInput()) {
        _input->readSamps(_inputFrame, wanted, _inputChannels);
        _inputFrame += frames;
    } else {
        std::ranges::fill(wanted, 0.0f);
        readBuses(wanted, std::min(frames, _framesToRun));
    }
    return samples;
}

std::span<const float> Instrument::shareInput(int samples)
{
    const int frames = _inputChannels > 0 ? samples / _inputChannels : -1;
    if (frames < 0 || frames > RTBUFSAMPS || !hasSeekableInput())
        return {};
    const std::span<const float> shared = _input->shareSamps(_inputFrame, frames, _inputChannels);
    if (!shared.empty())
        _inputFrame += frames;
    return shared;
}

/// Leaves alone a channel that has no source: a bus that is not there, or a chain's missing link.
void Instrument::readBuses(std::span<float> in, int frames) const
{
    if (_chainedInput) {
        const float* const from = _chainedInput + static_cast<size_t>(_chunkDone) * _inputChannels;
        std::copy_n(from, static_cast<size_t>(frames) * _inputChannels, in.begin());
        return;
    }
    const std::vector<int>& buses = _input ? _busSlot->in : _busSlot->auxin;
    const BusBuffers& buffers = _input ? engine().audioin_buffer : engine().aux_buffer;
    for (size_t channel = 0; channel < buses.size() && frames > 0; ++channel)
        if (buses[channel] < buffers.count())
            copyChannel(&in[channel], _inputChannels, &buffers[buses[channel]][outputOffset()], 1,
                        frames);
}

int Instrument::rtinrepos(int frames, int whence)
{
    const auto refuse = [](const char* reason, int result) {
        vornic_warn("rtinrepos", "%s", reason);
        return result;
    };
    if (!_input || _input->isLive())
        return refuse("request to reposition input, but input is not a file.", -1);
    if (whence == SEEK_END)
        return refuse("SEEK_END unimplemented", -2);
    if (whence != SEEK_SET && whence != SEEK_CUR)
        return refuse("invalid <whence>", -2);
    _inputFrame = std::max<FrameTime>((whence == SEEK_CUR ? _inputFrame : 0) + frames, 0);
    return 0;
}

// ---- Notes as values ----

int InstPField::print(FILE* file)
{
    return std::fprintf(file, "Instrument %p", static_cast<void*>(_note.get()));
}

_handle* createInstHandle(Instrument* note)
{
    if (_handle* const own = note ? note->giveHandle() : nullptr)
        return own;
    return new (std::nothrow) _handle(HandleKind::kNote, note);
}

Instrument* noteOf(const _handle* handle)
{
    const bool isNote = handle && handle->type == HandleKind::kNote;
    return isNote ? static_cast<Instrument*>(handle->ptr.get()) : nullptr;
}

}  // namespace vornic
