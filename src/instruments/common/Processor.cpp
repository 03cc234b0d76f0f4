/*
 * Supplies a note with input in step with its output. configure() must size the buffer before
 * fetchInput() fills it or borrows a shared read instead; copyInput() then picks one channel out
 * of whichever holds the run's samples. readBlock() serves notes that set their own pace, and
 * fills the same buffer.
 */
#include "instruments/common/Processor.h"

#include "engine/BusBuffers.h"

namespace vornic {

bool Processor::selectChannel(double channel, const char* source)
{
    _channel = saturate(channel);
    return require(_channel >= 0 && _channel < inputChannels(),
                   "You asked for channel %d of a %d-channel %s", _channel, inputChannels(),
                   source);
}

int Processor::configure()
{
    _in.resize(static_cast<size_t>(RTBUFSAMPS) * inputChannels());
    return 0;
}

void Processor::fetchInput()
{
    const int left = _inputFrames > currentFrame() ? _inputFrames - currentFrame() : 0;
    // With 100 frames left in a 512-frame stereo run, 200 samples are read and the other 824 are
    // zeroed.
    const int samples = std::min(left, framesToRun()) * inputChannels();
    // Where the whole run has input, the notes that read the same frames share one read of them.
    _shared = left >= framesToRun() ? shareInput(samples) : std::span<const float>();
    if (!_shared.empty())
        return;
    if (samples > 0)
        rtgetin(_in.data(), samples);
    std::fill(_in.begin() + samples, _in.begin() + framesToRun() * inputChannels(), 0.0f);
}

std::span<const float> Processor::readBlock()
{
    // Drops a borrowed read, so that input() looks at _in again.
    _shared = {};
    const int frames = std::max(hasSeekableInput() ? RTBUFSAMPS : framesToRun(), 1);
    const std::span<float> block =
        std::span(_in).first(static_cast<size_t>(frames) * inputChannels());
    if (rtgetin(block.data(), static_cast<int>(block.size())) < 0)
        std::ranges::fill(block, 0.0f);
    return block;
}

void Processor::copyInput(int channel, std::span<float> mono) const
{
    if (inputChannels() == 1)
        std::copy_n(input().begin(), mono.size(), mono.begin());
    else
        copyChannel(mono.data(), 1, &input()[channel], inputChannels(), mono.size());
}

}  // namespace vornic
