#include "instruments/common/Processor.h"

namespace vornic {
namespace {

/// Plays one channel of a sound file backwards from the input start, a buffer at a time.
class REVMIX final : public Processor {
    enum Field { kStart, kInskip, kDuration, kAmp, kChannel, kPan };

    int init(double* p, int) override
    {
        if (!(p[kInskip] > 0))
            return refuse("Input start time must be greater than zero.");
        double duration = p[kDuration];
        if (duration > p[kInskip]) {
            vornic_warn(name(),
                        "Duration is longer than the input before the start time; "
                        "shortening it to %g seconds.",
                        p[kInskip]);
            duration = p[kInskip];
        }
        if (!setOutput(p[kStart], duration) || !setInput(p[kInskip]) ||
            !selectChannel(fieldOr(p, kChannel, 0)))
            return kRefused;
        _framesBefore = saturate<long long>(p[kInskip] * inputRate() + 0.5);
        _amp.init(*this, dur());
        return nSamps();
    }

    int configure() override
    {
        _block.resize(static_cast<size_t>(RTBUFSAMPS) * inputChannels());
        return Processor::configure();
    }

    /// Reads the frames before the read position into the end of the block, and leaves the
    /// position before them. At the file's beginning the rest of the block is silent.
    void fetchBackwards()
    {
        const int frames = framesToRun(), channels = inputChannels();
        std::ranges::fill(_block, 0.0f);
        if (!hasSeekableInput()) {
            if (_notSeekable.first())
                rtinrepos(-frames, SEEK_CUR);  // for its warning
            rtgetin(_block.data(), frames * channels);
            return;
        }
        const int available = static_cast<int>(std::min<long long>(frames, _framesBefore));
        rtinrepos(-available, SEEK_CUR);
        rtgetin(&_block[static_cast<size_t>(frames - available) * channels], available * channels);
        rtinrepos(-available, SEEK_CUR);
        _framesBefore -= available;
    }

    void doupdate()
    {
        const auto p = readThrough<kPan>();
        _amp.update(p[kAmp], currentFrame());
        _pan = given(kPan) ? static_cast<float>(p[kPan]) : 0.5f;
    }

    int run() override
    {
        fetchBackwards();
        const int last = framesToRun() - 1, channels = inputChannels();
        return renderSpans(
            [&] { doupdate(); },
            [&](std::span<float> mono) {
                for (size_t i = 0; i < mono.size(); ++i)
                    mono[i] =
                        _block[static_cast<size_t>(last - spanStart() - i) * channels + channel()];
                addPanned(mono, _amp.value(), _pan);
            });
    }

    Amplitude _amp;
    std::vector<float> _block;
    long long _framesBefore = 0;
    float _pan = 0.5f;
    Once _notSeekable;
};

}  // namespace

VORNIC_INSTRUMENT(REVMIX)

}  // namespace vornic
