#pragma once

#include "base/Descriptor.h"
#include "base/numeric.h"
#include "functions/classic/SoundHeader.h"

#include <span>
#include <vector>

namespace vornic {

/// One slot of the classic file table: a sound file that is edited in place, and the buffer through
/// which a note passes on its way in or out. Samples are in the engine's scale, positions in bytes.
///
/// A note is setnote(), any number of transfers, and endnote(). What goes wrong is reported, closes
/// every slot, and gives -1.
class ClassicFile {
public:
    enum Mode { kReadOnly, kWriteOnly, kReadWrite };

    /// The size of the buffer, as stored.
    static constexpr int nbytes = 32768;

    explicit ClassicFile(int number) : _number(number) {}

    /// A tape is never positioned: each note goes on where the last one ended.
    int open(const char* path, Mode mode, bool tape);
    /// The header stays readable afterwards.
    void close();

    bool isOpen() const { return static_cast<bool>(_file); }
    bool isWritable() const { return _mode != kReadOnly; }
    /// The samples are big-endian, which this host swaps.
    bool swapsBytes() const { return _swapBytes; }
    int descriptor() const { return _file.get(); }
    const SoundHeader& header() const { return _header; }
    int64_t position() const { return _position; }
    void setPosition(int64_t position) { _position = position; }
    /// Where the samples end. Other chunks may follow.
    int64_t dataEnd() const { return _header.dataLocation + _header.dataSize; }
    float duration() const;
    int bufsize() const { return static_cast<int>(_buffer.size()); }

    // The file itself. These report nothing, and leave the buffer and the position alone.

    /// Returns how many samples there were, or -1. The rest become 0.
    int64_t readSamples(int64_t position, std::span<float> samples) const;
    /// Lengthens the sound if need be, and keeps the sizes in the header right.
    bool writeSamples(int64_t position, std::span<const float> samples);
    /// Zeroes the stored peaks; their time stamp stays.
    bool clearPeaks();

    // Notes. A time of 0 or below counts frames instead of seconds.

    /// The frames before `time`: seconds at the engine's rate, rounded to a whole frame.
    static int64_t framesAt(float time);
    /// Reads ahead from `start` and returns the number of frames in the note.
    int64_t setnote(float start, float duration);
    /// The same for a note that is read with getsample().
    int64_t getsetnote(float start, float duration);
    /// Writes what is left in the buffer, if asked to, and stores the note's peaks in the header.
    int endnote(bool finalWrite = true);

    // Each transfer takes a frame or a block of samples. `flags` chooses channels. A 16-bit file
    // truncates what it is given, and wraps around instead of clipping.

    int addout(std::span<const float> samples);
    int layout(std::span<const float> samples, std::span<const int> flags);
    /// Like layout() on every channel, but never reads the file.
    int wipeout(std::span<const float> samples);
    /// Returns 0 once the file has run out, else how many samples came from the present buffer.
    int getin(std::span<float> samples);

    /// Interpolates a frame. Returns 1, or 0 at the end of the file and after an error.
    int getsample(double frameNumber, std::span<float> frame);

    /// Move by some frames. They return the new cursor, or, if that left the buffer, the position.
    int64_t inrepos(int frames);
    int64_t outrepos(int frames);

    /// Below 0, the peak of the present note; for 0, that of the file; otherwise `selector` itself.
    float getpeakval(float selector) const;
    void setPeakCheck(bool on) { _checkPeaks = on; }

    // The buffer. Reading and writing it move the position on by a whole buffer.

    int _readit();
    int _writeit();
    int _backup();
    int _forward();
    /// The position must be that of the buffer's start.
    void _chkpeak();
    void _flushbuf();

private:
    bool extendTo(int64_t end);
    int writeBuffer(int samples);
    /// Goes back to the buffer's start, ready to write it, and checks its peaks.
    int leaveBuffer();
    /// Replaces the samples from the cursor on by `combine(old, given, channel)`.
    int put(std::span<const float> samples, bool keepsOld, auto combine);
    /// Moves the position, unless that would take it into the header.
    bool moveBy(int64_t samples);

    const int _number;
    Descriptor _file;
    Mode _mode = kReadWrite;
    bool _tape = false;
    SoundHeader _header;
    bool _swapBytes = false;

    std::vector<float> _buffer;
    int _cursor = 0;
    int64_t _position = 0;
    bool _readAhead = false;  // the position is past the buffer rather than at its start
    int64_t _windowStart = 0, _windowEnd = 0;  // the frames that getsample() has in the buffer

    bool _checkPeaks = true;
    MaxampBlock _notePeaks;
};

/// A count of frames from a score, truncated, and limited so that it is safe to turn into bytes.
inline int64_t wholeFrames(double frames)
{
    return saturate<int64_t>(confine(frames, 0, 1e15));
}

/// Silences the flagged channels in a block of whole frames, which has one channel per flag.
void m_zapout(std::span<float> block, std::span<const int> flags);

}  // namespace vornic
