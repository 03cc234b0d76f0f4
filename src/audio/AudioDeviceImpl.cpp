/*
 * Carries a device through its states and moves buffers between the caller's float frames and the
 * device's own sample format. The public calls check and change the state and leave the
 * device-specific work to the `do` hooks. setQueueSize() builds the conversion buffer and picks
 * the converters, so frames can be transferred only after it. On the way out sendFrames() limits
 * the caller's frames in place, converts them and passes the blocks to doSendFrames(); getFrames()
 * runs the other way. The state is atomic because a device's thread may close the device while
 * another thread is in stop() or pause().
 */
#include "audio/AudioDeviceImpl.h"

#include "base/numeric.h"

#include <vornic/vornic.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <utility>

namespace vornic {
namespace {

// The range of a 16-bit integer, which is not symmetric: -32768 passes unchanged, while +32768 is
// clipped to 32767.
constexpr float kLowestSample = -32768, kHighestSample = 32767;
constexpr const char* kNotOpen = "Audio device not open";

/// NaN if there is one. Magnitudes order as their bits do, and that comparison vectorises.
float largestMagnitude(const float* samples, int count, std::ptrdiff_t stride)
{
    // Masking with INT32_MAX clears the sign bit, which leaves the magnitude. The bits of a NaN
    // then lie above those of infinity, so a NaN wins the maximum. No samples give 0.
    int32_t largest = 0;
    for (int i = 0; i < count; ++i)
        largest = std::max(largest, std::bit_cast<int32_t>(samples[i * stride]) & INT32_MAX);
    return std::bit_cast<float>(largest);
}

}  // namespace

int AudioDeviceImpl::error(const char* message, const char* detail)
{
    // A text longer than the array is cut off, but still terminated.
    std::snprintf(_lastError.data(), _lastError.size(), "AudioDevice: %s%s", message,
                  detail ? detail : "");
    return -1;
}

int AudioDeviceImpl::setFrameFormat(int format, int channels)
{
    _frameFormat = format;
    _frameChannels = std::max(channels, 0);
    trackPeaksOf(_frameChannels);
    return 0;
}

void AudioDeviceImpl::trackPeaksOf(int channels)
{
    // The arrays grow and never shrink, and new entries start at 0, so peaks survive a reopening
    // with fewer channels.
    if (channels > std::ssize(_peaks)) {
        _peaks.resize(channels);
        _peakLocations.resize(channels);
    }
}

int AudioDeviceImpl::open(int mode, int format, int channels, double samplingRate)
{
    _lastError[0] = '\0';
    _mode = mode;
    // On a closed device this returns at once and keeps the frame format set beforehand. On an
    // open one it forgets that format, so setFrameFormat() must be called again before
    // setQueueSize() can succeed.
    close();
    return openClosedDevice(mode, format, channels, samplingRate);
}

int AudioDeviceImpl::openClosedDevice(int mode, int format, int channels, double samplingRate)
{
    if (const int status = doOpen(mode))
        return status;
    _state = State::kOpen;
    const int status = setFormat(format, channels, samplingRate);
    if (status != 0)
        close();
    return status;
}

int AudioDeviceImpl::close()
{
    if (!isOpen())
        return 0;
    stop();
    // If the hook fails, the device still counts as open and keeps its buffer and formats.
    if (const int status = doClose())
        return status;
    destroyConvertBuffer();
    _frameFormat = -1;
    _frameChannels = 0;
    _samplingRate = 0;
    _state = State::kClosed;
    return 0;
}

int AudioDeviceImpl::start(Callback callback)
{
    // A second start succeeds without effect: the callback already in use stays.
    if (isRunning())
        return 0;
    // Stored before doStart(), since a new thread may call runCallback() at once.
    _runCallback = callback;
    // Running comes first, because a thread made by doStart() may finish before it returns.
    const State before = _state.exchange(State::kRunning);
    const int status = doStart();
    if (status != 0) {
        _state = before;
        _runCallback.reset();
    }
    return status;
}

int AudioDeviceImpl::setStopCallback(Callback callback)
{
    _stopCallback = callback;
    return 0;
}

bool AudioDeviceImpl::stopCallback()
{
    // The member is emptied before the call, so a callback that leads back here finds nothing and
    // cannot run twice.
    const auto callback = std::exchange(_stopCallback, std::nullopt);
    return callback && callback->call();
}

int AudioDeviceImpl::pause(bool paused)
{
    if (!isRunning() || isPaused() == paused)
        return 0;
    const int status = doPause(paused);
    State from = paused ? State::kRunning : State::kPaused;
    // Changes the state only if it is still the expected one. If the device's thread closed the
    // device during doPause(), kClosed must not be overwritten.
    if (status == 0)
        _state.compare_exchange_strong(from, paused ? State::kPaused : State::kRunning);
    return status;
}

int AudioDeviceImpl::stop()
{
    int status = 0;
    if (isRunning()) {
        status = doStop();
        // Asked again because the thread may have closed the device while doStop() waited;
        // kConfigured would make a closed device look open.
        if (status == 0 && isRunning())
            _state = State::kConfigured;
    }
    // Dropped after doStop(), not before, because the thread may still be calling it until then.
    _runCallback.reset();
    return status;
}

int AudioDeviceImpl::setFormat(int format, int channels, double samplingRate)
{
    if (!isOpen())
        return error(kNotOpen);
    if (doSetFormat(format, channels, samplingRate) != 0)
        return -1;
    // The hook reports through these members, so they are checked even when it returned 0.
    // getSamplingRate() and the time reports rely on a rate that is not 0.
    if (_deviceFormat == 0 || _deviceChannels < 1 || _samplingRate == 0)
        return error("Device has no sample format, no channels or no sampling rate");
    _state = State::kConfigured;
    return 0;
}

int AudioDeviceImpl::setQueueSize(int* frames, int* count)
{
    // The caller's frame count becomes -1 at once and gets a real value on the last step, so every
    // failure below leaves -1 there.
    int newFrames = std::exchange(*frames, -1), newCount = *count;
    if (!isOpen())
        return error(kNotOpen);
    if (_state == State::kOpen)
        return error("Cannot set queue size before setting format");
    if (isRunning() && !(_mode & kPassive))
        return error("Cannot set queue size while running");
    if (doSetQueueSize(&newFrames, &newCount) != 0)
        return VORNIC_AUDIO_ERROR;

    *count = newCount;
    // Widened before multiplying, so that the product cannot overflow an int. 2 buffers of 512
    // frames give 1024, the most that one transfer may carry.
    _bufferFrames = int64_t{newFrames} * newCount;
    const int status = resetFormatConversion();
    if (status == 0)
        *frames = newFrames;
    return status;
}

double AudioDeviceImpl::getPeak(int channel, long* location) const
{
    const bool tracked = channel >= 0 && channel < std::ssize(_peaks);
    *location = tracked ? _peakLocations[channel] : 0;
    return tracked ? _peaks[channel] : 0;
}

int AudioDeviceImpl::setMuteThreshold(double threshold)
{
    if (threshold < 0)
        return error("Mute threshold must be >= 0.0");
    _muteThreshold = threshold;
    return 0;
}

std::size_t AudioDeviceImpl::getDeviceBytesPerFrame() const
{
    return sfl_samples_to_bytes(sampleCodeOf(_deviceFormat), _deviceChannels);
}

int AudioDeviceImpl::resetFormatConversion()
{
    destroyConvertBuffer();
    if (createConvertBuffer() != 0)
        return VORNIC_SYSTEM_ERROR;
    const int status = setConvertFunctions();
    if (status != 0)
        destroyConvertBuffer();
    return status;
}

int AudioDeviceImpl::createConvertBuffer()
{
    const bool interleaved = isInterleaved(_deviceFormat);
    if (!isPlayableFormat(sampleCodeOf(_deviceFormat)))
        return error(interleaved ? "createInterleavedBuffer: unknown sample format!"
                                 : "createNoninterleavedBuffer: unsupported sample format!");
    // The product is taken in double, so that an absurd queue size is refused here and not wrapped
    // around before the allocation.
    if (_bufferFrames < 1 || !checkedSize(static_cast<double>(_bufferFrames) * _deviceChannels))
        return error("Queue size is out of range");

    // For example, 1024 frames of 4 bytes take 4096 bytes. Interleaved, that is one block; with
    // two separate channels the blocks start at 0 and 2048. The pointers hold until the buffer is
    // next resized, which destroyConvertBuffer() precedes.
    _convertBuffer.resize(_bufferFrames * getDeviceBytesPerFrame());
    const std::size_t blocks = interleaved ? 1 : _deviceChannels;
    for (std::size_t block = 0; block < blocks; ++block)
        _convertBlocks.push_back(&_convertBuffer[block * (_convertBuffer.size() / blocks)]);
    return 0;
}

void AudioDeviceImpl::destroyConvertBuffer()
{
    // Assigning a new vector gives the memory back, which clear() would not. The empty block list
    // is what checkTransfer() takes as "no buffer".
    _convertBuffer = std::vector<uint8_t>();
    _convertBlocks.clear();
}

int AudioDeviceImpl::setConvertFunctions()
{
    if (!hasFloatSamples(_frameFormat))
        return error("Only floating point frame data supported");
    _converters = findConverters(_frameFormat, _deviceFormat);
    // A converter may be missing for a direction that the mode does not use.
    if (((_mode & kPlayback) && !_converters.playback) ||
        ((_mode & kRecord) && !_converters.record))
        return error("This format conversion is currently not supported!");
    return 0;
}

FrameStream AudioDeviceImpl::frameStream(Frames frames) const
{
    return {frames, _frameChannels, isInterleaved(_frameFormat)};
}

DeviceStream AudioDeviceImpl::deviceStream() const
{
    return {_convertBlocks.data(), _deviceChannels, isInterleaved(_deviceFormat)};
}

int AudioDeviceImpl::checkTransfer(Frames frames, int frameCount)
{
    // More frames than the buffer holds would make the converters run past its end. A count of 0
    // is accepted.
    if (!frames || _convertBlocks.empty() || frameCount < 0 || frameCount > _bufferFrames)
        return error("No buffer for these frames");
    return 0;
}

int AudioDeviceImpl::getFrames(Frames frames, int frameCount)
{
    if (!(_mode & kRecord))
        return error("Not in record mode");
    if (checkTransfer(frames, frameCount) != 0)
        return -1;
    // The buffer still holds the last output, which must not come back as input.
    if (doGetFrames(_convertBlocks.data(), frameCount) <= 0)
        std::ranges::fill(_convertBuffer, 0);
    _converters.record(deviceStream(), frameStream(frames), frameCount);
    return 0;
}

int AudioDeviceImpl::sendFrames(Frames frames, int frameCount)
{
    if (!(_mode & kPlayback))
        return error("Not in playback mode");
    if (checkTransfer(frames, frameCount) != 0)
        return -1;
    // Limiting must precede conversion, because the device's format may be unable to hold what
    // lies beyond full scale. The caller sees the limited values in its own frames.
    limitFrame(frameStream(frames), frameCount);
    _converters.playback(frameStream(frames), deviceStream(), frameCount);
    return doSendFrames(_convertBlocks.data(), frameCount);
}

void AudioDeviceImpl::limitFrame(FrameStream frames, int frameCount)
{
    const bool mayMute = _muteThreshold > 0;
    const bool limit = mayMute || (hasHeadroom(_frameFormat) && isPlaybackDeviceFmtClipped());
    if (!limit && !(_mode & kCheckPeaks))
        return;

    Overload over;
    for (int channel = 0; channel < frames.channels; ++channel)
        limitChannel(frames, channel, frameCount, limit, over);

    // Decided after every channel has been scanned, since one channel's overload mutes them all.
    // `largest` counts just the samples out of range: with a threshold of 20000, a sample of 30000
    // passes, while one of 40000 silences the buffer.
    const bool mute = mayMute && over.largest >= _muteThreshold;
    if (over.count > 0 && (_mode & kReportClipping))
        reportOverload(over, mute, frameCount);
    if (mute)
        for (int channel = 0; channel < frames.channels; ++channel)
            for (int frame = 0; frame < frameCount; ++frame)
                frames.channel(channel)[frame * frames.stride()] = 0;
}

void AudioDeviceImpl::limitChannel(FrameStream frames, int channel, int frameCount, bool limit,
                                   Overload& over)
{
    float* samples = frames.channel(channel);
    const int stride = frames.stride();
    const bool checkPeaks = _mode & kCheckPeaks;
    float& peak = _peaks[channel];

    // Nearly every buffer is in range and sets no new peak.
    const float largest = largestMagnitude(samples, frameCount, stride);
    // A NaN fails both comparisons and so reaches the loop below. So does -32768, whose magnitude
    // exceeds 32767, but the loop leaves it as it is.
    if ((!limit || largest <= kHighestSample) && (!checkPeaks || largest <= peak))
        return;

    // Read before the buffer is sent, so it is the position of the buffer's first frame: with 4096
    // frames sent, a peak at index 10 is placed at 4106.
    const long offset = doGetFrameCount();
    for (int frame = 0; frame < frameCount; ++frame) {
        float& sample = samples[frame * stride];
        // Tested first, because a NaN is neither below nor above the range and would slip through
        // the next test. It is not counted as clipping.
        if (limit && std::isnan(sample)) {
            sample = 0;
        } else if (limit && (sample < kLowestSample || sample > kHighestSample)) {
            ++over.count;
            over.largest = std::max(over.largest, std::abs(sample));
            sample = std::clamp(sample, kLowestSample, kHighestSample);
        }
        // Sees the sample after clamping, so with limiting on a peak never exceeds 32768.
        if (checkPeaks && std::abs(sample) > peak) {
            peak = std::abs(sample);
            _peakLocations[channel] = offset + frame;
        }
    }
}

void AudioDeviceImpl::reportOverload(Overload over, bool muted, int frameCount) const
{
    // At 44100 frames per second, a buffer of 4410 frames that follows 44100 sent ones is reported
    // as 1.0 to 1.1 seconds. A sample at twice full scale shows as 6.02 dBFS.
    const auto start = static_cast<float>(doGetFrameCount() / _samplingRate);
    const auto end = static_cast<float>(start + frameCount / _samplingRate);
    if (muted)
        std::fprintf(stderr, "\n  MUTING frame due to samps exceeding %g, time range: %f - %f\n",
                     _muteThreshold, start, end);
    else
        std::fprintf(
            stderr, "\nCLIPPING: %4d samps, max: %6.1f (%5.2f dBFS), time range: %.4f - %.4f\n",
            over.count, over.largest, 20 * std::log10(over.largest / kFullScale), start, end);
}

}  // namespace vornic
