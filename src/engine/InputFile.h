#pragma once

#include "base/RefCounted.h"
#include "sfile/SoundFile.h"

#include <atomic>
#include <string>
#include <vector>

namespace vornic {

inline constexpr int kMaxInputChannels = 8;

/// Interleaved floats in memory.
struct SampleBlock {
    const float* samples = nullptr;
    long long frames = 0;
    int channels = 0;
};

/// A source that notes read: a sound file, a buffer that the host lends, or the live input, whose
/// samples arrive in the input buses. Any thread.
class InputFile final : public RefCounted {
public:
    /// A sound file. With `load` it is read whole now, if it fits into memory.
    InputFile(std::string name, SoundFile file, bool load);
    /// A host buffer, whose samples are multiplied by `gain`.
    InputFile(std::string name, SampleBlock block, float rate, float gain, int modTime);
    /// The live input.
    InputFile(std::string name, int channels, float rate);

    const char* name() const { return _name.c_str(); }
    bool isLive() const { return _kind == Kind::kLive; }
    bool isHostBuffer() const { return _kind == Kind::kHostBuffer; }
    /// Null unless it is a sound file.
    const SoundFile* file() const { return _file ? &*_file : nullptr; }

    double rate() const { return _rate; }
    int channels() const { return block().channels; }
    long long frames() const { return block().frames; }
    double duration() const { return static_cast<double>(frames()) / _rate; }

    /// Fills `destination` with frames of the first `channels` channels, from `frame` on. What lies
    /// past the end, or in a channel that is not there, is silence.
    void readSamps(long long frame, std::span<float> destination, int channels) const;

    /// The samples that readSamps() gives for `frames` frames from `frame` on, read once for all
    /// the notes that ask for the same frames: they stay in a buffer of the input's own until the
    /// next call. Empty if they would not fit. The audio thread's alone.
    std::span<const float> shareSamps(long long frame, int frames, int channels);

    /// Gives a host buffer new samples, if they are newer. Once it returns, the old are not read.
    void reinit(SampleBlock block, int modTime);

private:
    friend class InputTable;
    enum class Kind { kFile, kHostBuffer, kLive };

    SampleBlock block() const;
    bool loadSamps();

    const std::string _name;
    const Kind _kind;
    const std::optional<SoundFile> _file;
    const float _rate;
    const float _gain = 1;
    std::vector<float> _loaded;
    int _readers = 0;  // notes attached; under the table's lock

    // What shareSamps() read last, and from which samples of the host.
    std::vector<float> _shared;
    long long _sharedFrame = 0;
    int _sharedFrames = 0, _sharedChannels = 0, _sharedModTime = 0;

    Lockable _blockLock;
    SampleBlock _block;  // without samples, for a file that is read as needed
    // Of the block; set under the lock, and read without it by shareSamps() for every note.
    std::atomic<int> _modTime = 0;
};

}  // namespace vornic
