/*
 * Gives notes samples from a file on disk, a file loaded whole, or a host buffer. readSamps()
 * chooses the path: a file that was not loaded is read without the lock, and samples in memory are
 * copied under it. shareSamps() puts a cache in front, which the modification time set by reinit()
 * invalidates.
 */
#include "engine/InputFile.h"

#include "base/messages.h"

#include <algorithm>
#include <array>

namespace vornic {
namespace {

/// One system call reads a usual buffer of stereo floats.
using Scratch = std::array<uint8_t, 16384>;

/// The samples that shareSamps() holds: a buffer of 1024 frames in every channel there can be.
constexpr size_t kSharedSamples = 1024 * kMaxInputChannels;

}  // namespace

InputFile::InputFile(std::string name, SoundFile file, bool load)
    : _name(std::move(name)), _kind(Kind::kFile), _file(std::move(file)),
      _rate(static_cast<float>(_file->samplingRate)),
      _shared(kSharedSamples), _block{nullptr, _file->frames(), _file->channels}
{
    // A failed load leaves _loaded empty, which is what sends readSamps() to the file.
    if (load && !loadSamps())
        vornic_warn("InputFile",
                    "File '%s' cannot be loaded into memory -- defaulting to regular load",
                    _name.c_str());
}

InputFile::InputFile(std::string name, SampleBlock block, float rate, float gain, int modTime)
    : _name(std::move(name)), _kind(Kind::kHostBuffer), _rate(rate), _gain(gain),
      _shared(kSharedSamples), _block(block), _modTime(modTime)
{
    vornic_debug("InputFile::initInputFile", "inBuffer %p, frames %lld, chans %d",
                 static_cast<const void*>(block.samples), block.frames, block.channels);
}

// _shared stays empty here, so shareSamps() gives an empty span for any request.
InputFile::InputFile(std::string name, int channels, float rate)
    : _name(std::move(name)), _kind(Kind::kLive), _rate(rate), _block{nullptr, 0, channels}
{
}

SampleBlock InputFile::block() const
{
    // Copied whole under the lock, so that pointer, frames and channels belong together.
    std::scoped_lock lock(_blockLock);
    return _block;
}

bool InputFile::loadSamps()
{
    std::vector<float> samples;
    try {
        samples.resize(_block.frames * _block.channels);
    } catch (const std::bad_alloc&) {
        return false;
    }
    Scratch scratch;
    if (_file->readFrames(_file->positionOf(0), samples, _block.channels, scratch) != 0)
        return false;
    // Stored only after the whole file has been read, so a partial load is never seen. No lock is
    // needed, as only the constructor calls this.
    _loaded = std::move(samples);
    _block.samples = _loaded.data();
    return true;
}

void InputFile::reinit(SampleBlock block, int modTime)
{
    std::scoped_lock lock(_blockLock);
    // An equal time counts as old, so giving the same buffer twice changes nothing.
    if (modTime <= _modTime.load(std::memory_order_relaxed))
        return;
    vornic_debug("InputFile::reinit", "inBuffer %p, frames %lld, chans %d",
                 static_cast<const void*>(block.samples), block.frames, block.channels);
    _block = block;
    _modTime.store(modTime, std::memory_order_release);
}

void InputFile::readSamps(long long frame, std::span<float> destination, int channels) const
{
    if (_file && _loaded.empty()) {
        Scratch scratch;
        _file->readFrames(_file->positionOf(std::min<int64_t>(frame, _file->frames())), destination,
                          channels, scratch);
        return;
    }

    // Held through the copy: reinit() has to wait for it, and so the host's old samples are out of
    // use once that returns.
    std::scoped_lock lock(_blockLock);
    // With 1000 frames in the block, a start at 900 and room for 256, this gives 100; the other
    // 156 become silence. A start past the end gives 0.
    const long long frames =
        std::clamp<long long>(_block.frames - frame, 0, std::ssize(destination) / channels);
    const float* const source = _block.samples + std::min(frame, _block.frames) * _block.channels;
    if (channels == _block.channels) {
        const auto end = std::transform(source, source + frames * channels, destination.begin(),
                                        [gain = _gain](float sample) { return sample * gain; });
        std::fill(end, destination.end(), 0.0f);
        return;
    }
    // The host has changed the channel count under a playing note.
    std::ranges::fill(destination, 0.0f);
    for (long long i = 0; i < frames; ++i)
        for (int channel = 0; channel < std::min(channels, _block.channels); ++channel)
            destination[i * channels + channel] = source[i * _block.channels + channel] * _gain;
}

std::span<const float> InputFile::shareSamps(long long frame, int frames, int channels)
{
    const size_t samples = static_cast<size_t>(frames) * channels;
    // The limit is 8192 samples: 4096 stereo frames fit, but only 1024 frames of 8 channels.
    if (samples > _shared.size())
        return {};
    const std::span<float> shared = std::span(_shared).first(samples);
    // Taken before the read: samples that the host gives meanwhile make the next call read again.
    const int modTime = _modTime.load(std::memory_order_acquire);
    // The first note of a tick reads; later ones with the same range get the same span. The key
    // must cover whatever changes the samples, or notes would hear stale ones.
    if (frame != _sharedFrame || frames != _sharedFrames || channels != _sharedChannels ||
        modTime != _sharedModTime) {
        readSamps(frame, shared, channels);
        _sharedFrame = frame;
        _sharedFrames = frames;
        _sharedChannels = channels;
        _sharedModTime = modTime;
    }
    return shared;
}

}  // namespace vornic
