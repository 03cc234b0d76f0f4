/*
 * Edits sound files in place through one buffer per slot, which serves both the blocks of a note
 * and single interpolated frames. setnote() loads the first buffer, transfers work at the cursor
 * and exchange the buffer when it is full, and endnote() writes the rest and the header. After a
 * read the position lies past the buffer, so a write must first step back; `_readAhead` records
 * this and leaveBuffer() acts on it. Sample reads stop at the end of the data, and writes past it
 * lengthen the file first.
 */
#include "functions/classic/ClassicFile.h"

#include "base/messages.h"
#include "engine/Vornic.h"
#include "functions/classic/slots.h"
#include "sfile/SampleCodec.h"
#include "sfile/fileAccess.h"
#include "sfile/headerEdits.h"

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace vornic {
namespace {

constexpr int64_t kTapeLength = 999'999'999;

int openFailure(const char* what, const char* path)
{
    std::fprintf(stderr, "%s: %s %s\n", kClassicName, what, path);
    return classicFailure();
}

}  // namespace

int ClassicFile::open(const char* path, Mode mode, bool tape)
{
    // A closed slot starts with peak checking on again, while reopening over an open file keeps
    // the setting, so this is asked before close(). In turn close() must run before the mode
    // changes, since the old mode decides whether the length is written.
    _checkPeaks = _checkPeaks || !isOpen();
    close();
    _mode = mode;
    _tape = tape;

    // Not waiting, so that a pipe is refused instead of hanging the parse.
    constexpr int kAccess[] = {O_RDONLY, O_WRONLY, O_RDWR};
    Descriptor file(::open(path, kAccess[mode] | O_CLOEXEC | O_NONBLOCK));
    if (!file)
        return openFailure("cannot access file", path);
    SoundHeader header;
    if (sfile_rheader(file.get(), header) != 0)
        return openFailure("cannot read header from", path);
    check_byte_order(header, kClassicName, path);
    if (mode == kReadWrite && !WRITEABLE_HEADER_TYPE(header.headerType)) {
        vornic_warn("m_open", "can't write this type of header.");
        return classicFailure();
    }

    // The slot takes the file only after the checks have passed, so after a failed open it stays
    // closed.
    _file = std::move(file);
    _header = header;
    _swapBytes = lastByteOrderCheck().swap;
    // The size counts samples: 16384 of two bytes, or 8192 of four.
    _buffer.assign(nbytes / header.sampleClass, 0);
    _cursor = 0;
    _position = header.dataLocation;
    _readAhead = false;
    _windowStart = _windowEnd = 0;
    _notePeaks = header.peaks;
    return 0;
}

void ClassicFile::close()
{
    if (isOpen() && isWritable())
        putlength(descriptor(), _header);
    _file.close();
}

float ClassicFile::duration() const
{
    if (_header.channels == 0)
        return 0;
    return static_cast<float>(_header.dataSize) / static_cast<float>(_header.sampleClass) /
           static_cast<float>(_header.channels) / _header.samplingRate;
}

int64_t ClassicFile::readSamples(int64_t position, std::span<float> samples) const
{
    std::ranges::fill(samples, 0);
    // Reading stops at the end of the data, so that chunks behind it are not decoded as sound, and
    // a position past the end asks for 0 bytes. Samples that are not read keep the zeros set
    // above.
    std::vector<uint8_t> bytes(
        std::clamp<int64_t>(dataEnd() - position, 0, std::ssize(samples) * _header.sampleClass));
    const int64_t got = readBytes(descriptor(), position, bytes);
    if (got < 0)
        return -1;
    return static_cast<int64_t>(
        decodeSamples(_header.dataFormat, std::span(bytes).first(got), samples));
}

bool ClassicFile::writeSamples(int64_t position, std::span<const float> samples)
{
    std::vector<uint8_t> bytes(samples.size() * _header.sampleClass);
    encodeSamples(_header.dataFormat, samples, bytes);
    const int64_t end = position + std::ssize(bytes);
    return isWritable() && (end <= dataEnd() || extendTo(end)) &&
           writeBytes(descriptor(), position, bytes) == std::ssize(bytes);
}

/// Appends silence, unless another slot has already made the file that long.
bool ClassicFile::extendTo(int64_t end)
{
    // The length is brought up to date before the end is compared again, and once more after the
    // file has grown.
    return putlength(descriptor(), _header) == 0 &&
           (end <= dataEnd() || (resizeSampleData(descriptor(), end - _header.dataLocation) == 0 &&
                                 putlength(descriptor(), _header) == 0));
}

bool ClassicFile::clearPeaks()
{
    _header.peaks = {.time = _header.peaks.time};
    return sfile_wheader(descriptor(), _header) == 0;
}

int64_t ClassicFile::framesAt(float time)
{
    // At a rate of 44100, a time of 0.5 becomes 22050.5 and is cut to 22050, while -100 means
    // frame 100.
    return wholeFrames(time > 0 ? double{time} * Vornic::sSamplingRate + 0.5 : -time);
}

int64_t ClassicFile::setnote(float start, float duration)
{
    if (!isOpen()) {
        vornic_warn("setnote", "You haven't opened file %d yet!", _number);
        return classicFailure();
    }
    const int64_t first = framesAt(start);
    const double end = Vornic::sSamplingRate * (static_cast<double>(start) + duration);

    if (!_tape)
        _position = _header.dataLocation + first * _header.bytesPerFrame();
    _cursor = 0;
    if (_readit() < 0)
        return -1;
    _notePeaks = {};
    _readAhead = true;
    // The end is rounded, not the duration: at a rate of 1000, a start of 0.0014 and a duration of
    // 0.0012 give 2.6 - 1 + 0.5, so 2 frames, where the duration alone would round to 1.
    return wholeFrames(duration > 0 ? end - static_cast<double>(first) + 0.5 : -duration);
}

int64_t ClassicFile::getsetnote(float start, float duration)
{
    // getsample() finds its place from the frame number, so the step ahead that setnote() made is
    // taken back.
    const int64_t frames = setnote(start, duration);
    return frames < 0 || _backup() < 0 ? -1 : frames;
}

int ClassicFile::endnote(bool finalWrite)
{
    if (leaveBuffer() < 0)
        return -1;
    // Either way the position ends just behind the last sample transferred, which is where the
    // next note on a tape goes on.
    if (!finalWrite || _cursor == 0)
        _position += _cursor * _header.sampleClass;
    else if (writeBuffer(_cursor) < 0)
        return -1;

    MaxampBlock& stored = _header.peaks;
    for (int channel = 0; channel < _header.channels; ++channel) {
        if (_notePeaks.value[channel] > stored.value[channel]) {
            stored.value[channel] = _notePeaks.value[channel];
            stored.location[channel] = _notePeaks.location[channel];
        }
    }
    stored.time = std::time(nullptr);
    if (sfile_wheader(descriptor(), _header) == 0)
        return 0;
    vornic_warn("endnote", "bad header write");
    return classicFailure("write");
}

int ClassicFile::put(std::span<const float> samples, bool keepsOld, auto combine)
{
    if (!isOpen())
        return -1;
    for (int i = 0; i < std::ssize(samples); ++i) {
        float& sample = _buffer[_cursor];
        sample = combine(sample, samples[i], i % _header.channels);
        // For example, 40000.7 is cut to 40000 and kept as -25536.
        if (_header.sampleClass == SF_SHORT)
            sample = static_cast<int16_t>(saturate(sample));
        if (++_cursor < bufsize())
            continue;
        // The order matters: step back to the buffer's start, write, which moves on by a buffer,
        // then load the old samples that follow. Without that load the position is already at the
        // start of the next buffer, and `_readAhead` must say so, or the next exchange would step
        // back too far.
        if (leaveBuffer() < 0 || _writeit() < 0 || (keepsOld && _readit() < 0))
            return -1;
        _readAhead = keepsOld;
        _cursor = 0;
    }
    return 0;
}

int ClassicFile::addout(std::span<const float> samples)
{
    return put(samples, true, [](float old, float given, int) { return old + given; });
}

int ClassicFile::layout(std::span<const float> samples, std::span<const int> flags)
{
    return put(samples, true,
               [&](float old, float given, int channel) { return flags[channel] ? given : old; });
}

int ClassicFile::wipeout(std::span<const float> samples)
{
    return put(samples, false, [](float, float given, int) { return given; });
}

int ClassicFile::getin(std::span<float> samples)
{
    if (!isOpen())
        return -1;
    int piece = 0;
    bool more = true;
    for (float& sample : samples) {
        sample = _buffer[_cursor];
        ++piece;
        if (++_cursor < bufsize())
            continue;
        _cursor = 0;
        const int bytes = _readit();
        if (bytes < 0)
            return -1;
        more = bytes > 0;
        // The count starts again with a new buffer: a block of 6 that found 4 samples in the old
        // one returns 2. A block that ends exactly with the buffer keeps its count, since 0 would
        // mean the end of the file.
        if (&sample != &samples.back())
            piece = 0;
    }
    return more ? piece : 0;
}

int ClassicFile::getsample(double frameNumber, std::span<float> frame)
{
    const int channels = _header.channels;
    const int64_t whole = saturate(frameNumber);
    if (!isOpen() || whole < 0) {
        rterror(nullptr, "badlseek on inputfile\n");
        closesf();
        return 0;
    }
    if (whole < _windowStart || whole >= _windowEnd) {
        // The window stays empty until the read succeeds, so that a failure leaves no stale frames
        // to interpolate.
        _windowStart = _windowEnd = whole;
        const auto got =
            readSamples(_header.dataLocation + whole * _header.bytesPerFrame(), _buffer);
        if (got < 0)
            std::perror(_header.sampleClass == SF_SHORT ? "getisample: read" : "getfsample: read");
        else if (got == 0)
            rterror(nullptr, "reached eof on input file\n");
        if (got <= 0)
            return 0;
        // The last frame in the buffer serves only as the right-hand neighbour, so 8192 frames
        // give a window of 8191.
        _windowEnd += bufsize() / channels - 1;
    }
    const auto fraction = static_cast<float>(frameNumber - static_cast<double>(whole));
    const float* here = &_buffer[(whole - _windowStart) * channels];
    for (int channel = 0; channel < channels; ++channel)
        frame[channel] = here[channel] + (here[channel + channels] - here[channel]) * fraction;
    return 1;
}

int64_t ClassicFile::inrepos(int frames)
{
    const int64_t cursor = _cursor + int64_t{frames} * _header.channels;
    if (cursor >= 0 && cursor < bufsize())
        return _cursor = static_cast<int>(cursor);
    _cursor = 0;
    // The position is already a buffer ahead, so the buffer's size is taken off: with 16384
    // samples, a cursor of 20100 moves on by 3716.
    if (!moveBy(cursor - bufsize())) {
        vornic_warn("inrepos", "Bad inrepos lseek, file: %d\n", _number);
        return classicFailure();
    }
    return _readit() < 0 ? -1 : _position;
}

int64_t ClassicFile::outrepos(int frames)
{
    if (!isWritable()) {
        vornic_warn("outrepos", "file %d is write protected!\n", _number);
        return classicFailure("write");
    }
    const int64_t cursor = _cursor + int64_t{frames} * _header.channels;
    if (cursor >= 0 && cursor < bufsize())
        return _cursor = static_cast<int>(cursor);
    // After the write the position is a buffer ahead, as in inrepos(), so the same subtraction
    // holds below.
    if (leaveBuffer() < 0 || _writeit() < 0)
        return -1;
    _cursor = 0;
    if (!moveBy(cursor - bufsize())) {
        vornic_warn("outrepos", "SARV: bad outrepos lseek, file: %d\n", _number);
        return classicFailure();
    }
    return _readAhead && _readit() < 0 ? -1 : _position;
}

float ClassicFile::getpeakval(float selector) const
{
    if (selector > 0)
        return selector;
    return (selector < 0 ? _notePeaks : _header.peaks).largest();
}

int ClassicFile::_readit()
{
    // getsample() shares this buffer, so its window is dropped.
    _windowEnd = _windowStart;
    const int64_t samples = readSamples(_position, _buffer);
    // Finding no samples is an error only before the end. Past it the buffer holds silence and the
    // result is 0.
    if (samples <= 0 && _position < (_tape ? kTapeLength : dataEnd())) {
        std::perror("read");
        vornic_warn(kClassicName, "Bad UNIX read, nbytes = %lld", static_cast<long long>(samples));
        vornic_warn(nullptr, " sfd[fno]= %d", descriptor());
        return classicFailure();
    }
    // The step is a whole buffer even after a short read, so that _backup() leads to the buffer's
    // start.
    _position += nbytes;
    return static_cast<int>(samples) * _header.sampleClass;
}

int ClassicFile::_writeit()
{
    if (!isWritable()) {
        vornic_warn(nullptr, "File %d is write-protected!", _number);
        return classicFailure();
    }
    if (writeBuffer(bufsize()) < 0)
        return -1;
    std::putchar('.');
    return nbytes;
}

int ClassicFile::writeBuffer(int samples)
{
    if (!isOpen() || !writeSamples(_position, std::span(_buffer).first(samples))) {
        vornic_warn(kClassicName, "Bad UNIX write, file %d, nbytes = %d", _number, -1);
        return classicFailure("write");
    }
    _position += samples * _header.sampleClass;
    return 0;
}

int ClassicFile::leaveBuffer()
{
    // Stepping back comes first, because _chkpeak() works out its frames from the position.
    if (_readAhead && _backup() < 0)
        return -1;
    if (_checkPeaks)
        _chkpeak();
    return 0;
}

bool ClassicFile::moveBy(int64_t samples)
{
    const int64_t position = _position + samples * _header.sampleClass;
    if (!isOpen() || position < _header.dataLocation) {
        // No system call has failed here, so errno is set by hand: EBADF for a closed slot, EINVAL
        // for a position inside the header.
        errno = isOpen() ? EINVAL : EBADF;
        return false;
    }
    _position = position;
    return true;
}

int ClassicFile::_backup()
{
    if (moveBy(-bufsize()))
        return 0;
    vornic_warn(kClassicName, "bad back space in file %d", _number);
    return classicFailure("lseek");
}

int ClassicFile::_forward()
{
    if (moveBy(bufsize()))
        return 0;
    vornic_warn(kClassicName, "bad forward space  in file %d", _number);
    return classicFailure("lseek");
}

void ClassicFile::_chkpeak()
{
    // Counted from the start of the file, because a buffer may begin inside a frame of three.
    const int64_t first = (_position - _header.dataLocation) / _header.sampleClass;
    // With three channels, a second buffer of 16384 samples starts at frame 5461, channel 1. Of
    // equal peaks the first keeps its location.
    for (int i = 0; i < _cursor; ++i) {
        const int64_t frame = (first + i) / _header.channels,
                      channel = (first + i) % _header.channels;
        if (const float magnitude = std::abs(_buffer[i]); magnitude > _notePeaks.value[channel]) {
            _notePeaks.value[channel] = magnitude;
            _notePeaks.location[channel] = frame;
        }
    }
}

void ClassicFile::_flushbuf()
{
    std::fill(_buffer.begin() + _cursor, _buffer.end(), 0);
}

void m_zapout(std::span<float> block, std::span<const int> flags)
{
    for (size_t i = 0; i < block.size(); ++i) {
        // The flags repeat with the frames: with two of them, samples 0, 2 and 4 belong to the
        // first.
        if (flags[i % flags.size()])
            block[i] = 0;
    }
}

}  // namespace vornic
