/*
 * Resamples one input channel at a variable, signed speed with a table-driven windowed sinc.
 * init() checks the fields and fixes the table size, configure() builds the tables and a zeroed
 * window, and the first run() fills that window around the start frame. Each run() resamples its
 * whole buffer before renderSpans() copies it out with amplitude and pan, so a speed that
 * doupdate() reads is first heard in the following run. The number of taps, the speed limit and
 * the window size depend on each other and have to change together.
 */
#include "instruments/common/Processor.h"

#include <cstring>

namespace vornic {
namespace {

/// Plays one channel of a sound file at a speed that may move, forwards or backwards, through a
/// windowed sinc, as a tape scrubbed past a head. It keeps a window of 3072 frames of the file,
/// which it moves by 1024 frames whenever the read position leaves its middle third.
class SCRUB final : public Processor {
    enum Field { kStart, kInskip, kDuration, kAmp, kSpeed, kWidth, kOversampling, kChannel, kPan };
    static constexpr int kWindow = 3072, kStep = 1024, kHalf = kWindow / 2;
    static constexpr int kMostWidth = 1024, kMostOversampling = 1024;

    int init(double* p, int n) override
    {
        if (n < 5)
            return refuse("Wrong number of args.");
        const double duration = durationFrom(p[kInskip], p[kDuration]);
        if (!setOutput(p[kStart], duration) || !setInput(p[kInskip]) ||
            !selectChannel(fieldOr(p, kChannel, 0)))
            return kRefused;
        const auto width = checkedSize(fieldOr(p, kWidth, 4), kMostWidth);
        const auto oversampling = checkedSize(fieldOr(p, kOversampling, 20), kMostOversampling);
        if (!width || *width < 1 || !oversampling || *oversampling < 1)
            return refuse("The sinc width must be from 1 to %d, and the oversampling from 1 to %d.",
                          kMostWidth, kMostOversampling);
        _width = *width;
        _oversampling = *oversampling;
        // Beyond any file's end, and far enough from the limits that the window's sums stay exact.
        constexpr int64_t kFarthest = int64_t{1} << 48;
        _startFrame = std::clamp(saturate<int64_t>(p[kInskip] * SR + 0.5), -kFarthest, kFarthest);
        // Taken once from the opening speed; fillWindow() picks the wrap length by it, and a later
        // change of sign does not alter that length.
        _backwards = p[kSpeed] < 0;
        // limitSpeed() divides by _width, so this has to follow the check and assignment of the
        // width.
        _speed = limitSpeed(p[kSpeed]);
        _envelope = {kEnvelopeSlot, SR, dur()};
        if (!_envelope)
            vornic_advise(name(), "Setting phrase curve to all 1's.");
        _amp = static_cast<float>(p[kAmp]);
        return nSamps();
    }

    /// The context on each side of the read position holds kStep frames.
    float limitSpeed(double speed) const
    {
        // Above speed 1, resample() reaches about _width * speed frames to each side, so that
        // product may not exceed 1024: a width of 4 allows a speed of 256. The other bound keeps
        // one advance below 1024 frames, so that a single shift in recentre() is enough; it
        // decides for a width of 1, giving 1023.
        const float most = std::min(kStep - 1.0f, static_cast<float>(kStep) / _width);
        // A NaN would pass into _position, whose conversion to a frame index would then be
        // undefined; speed 0 holds the position instead.
        return std::isnan(speed) ? 0 : confine(static_cast<float>(speed), -most, most);
    }

    int configure() override
    {
        const size_t size = static_cast<size_t>(_width) * _oversampling;
        _sinc.resize(size + 1);
        _difference.assign(size + 1, 0.0f);  // the last entry is read at whole-frame positions
        // Set apart because sin(x) / x is 0 / 0 here.
        _sinc[0] = 1;
        for (size_t i = 1; i <= size; ++i) {
            const double x = kPi * static_cast<double>(i) / _oversampling;
            // Half a Hann window, falling from 1 at the centre to 0 at the last entry, so the
            // kernel ends without a jump.
            const double window = 0.5 + 0.5 * std::cos(kPi * static_cast<double>(i) / size);
            _sinc[i] = static_cast<float>(std::sin(x) / x * window);
            _difference[i - 1] = _sinc[i] - _sinc[i - 1];
        }
        _window.assign(static_cast<size_t>(kWindow) * inputChannels(), 0.0f);
        _resampled.resize(RTBUFSAMPS);
        return Processor::configure();
    }

    // Adds _wrap because % keeps the sign of its left operand: with a _wrap of 10, frame -3 gives
    // 7.
    int64_t wrap(int64_t frame) const { return ((frame % _wrap) + _wrap) % _wrap; }

    /// Reads `count` frames of the file from `from` on into the window, from frame `into` on.
    void readRaw(int into, int count, int64_t from)
    {
        const int channels = inputChannels();
        while (count > 0) {
            // No read is longer than one buffer: 1536 frames with a buffer of 512 take three. Each
            // seeks to an absolute frame, so it doesn't matter where the last one stopped.
            const int chunk = std::min(count, RTBUFSAMPS);
            rtinrepos(saturate(static_cast<double>(from)), SEEK_SET);
            rtgetin(&_window[static_cast<size_t>(into) * channels], chunk * channels);
            into += chunk;
            from += chunk;
            count -= chunk;
        }
    }

    void fillWindow()
    {
        _wrap = _backwards ? std::max<int64_t>(_startFrame, endSamp())
                           : endSamp() + _startFrame + 999'999;
        // wrap() divides by this, so it must not be 0.
        _wrap = std::max<int64_t>(_wrap, 1);
        _windowEnd = wrap(_startFrame + kHalf);
        _windowStart = wrap(_startFrame - kHalf);
        if (hasSeekableInput()) {
            readRaw(kHalf, kHalf, _startFrame);
            readRaw(0, kHalf, _windowStart);
        } else {
            rtinrepos(0, SEEK_CUR);  // for its warning
        }
        // The start frame was read to index kHalf, the centre of the window.
        _position = kHalf;
    }

    /// Keeps the read position in the middle third of the window.
    void recentre(int k)
    {
        // The shift counts interleaved samples, not frames. The two thirds that are kept overlap
        // their destination, which is why they go through memmove.
        const size_t channels = inputChannels(), step = kStep * channels;
        const bool seekable = hasSeekableInput();
        if (k < kStep) {
            std::memmove(&_window[step], &_window[0], 2 * step * sizeof(float));
            // _windowStart moves back before the read, as the new frames precede the old first
            // one. In the other direction _windowEnd already names the first frame not yet held,
            // so the read comes before the move.
            _windowStart = wrap(_windowStart - kStep);
            _windowEnd = wrap(_windowEnd - kStep);
            if (seekable)
                readRaw(0, kStep, _windowStart);
            _position += kStep;
        } else if (k >= 2 * kStep) {
            std::memmove(&_window[0], &_window[step], 2 * step * sizeof(float));
            if (seekable)
                readRaw(2 * kStep, kStep, _windowEnd);
            _windowStart = wrap(_windowStart + kStep);
            _windowEnd = wrap(_windowEnd + kStep);
            _position -= kStep;
        }
    }

    float h(float u) const
    {
        const int i = static_cast<int>(u);
        return _sinc[i] + (u - static_cast<float>(i)) * _difference[i];
    }

    void resample(std::span<float> out, float speed)
    {
        // Above speed 1 the kernel is stretched to lower its cutoff. With width 4, oversampling 20
        // and speed 2, s is 0.5, the table step t is 10 and n is 8 taps a side. At speed 0 the
        // division gives infinity and s is 1.
        const float s = std::min(1.0f, 1 / std::abs(speed));
        const float t = static_cast<float>(_oversampling) * s;
        const int n = static_cast<int>(static_cast<float>(_width) / s);
        const size_t channels = inputChannels(), c = channel();
        for (float& y : out) {
            recentre(static_cast<int>(_position));
            const int k = static_cast<int>(_position);
            const float f = (_position - static_cast<float>(k)) * t;
            float sum = 0;
            for (int j = 0; j < n; ++j) {
                // Frame k - j lies j plus the fraction behind the position, and frame k + 1 + j
                // lies j + 1 minus the fraction ahead. With k from 1024 to 2047 and n at most
                // 1024, the indices stay between 1 and 3071.
                const float jt = static_cast<float>(j) * t;
                sum += _window[(k - j) * channels + c] * h(f + jt) +
                       _window[(k + 1 + j) * channels + c] * h(t - f + jt);
            }
            y = n < 1 ? 0 : s * sum;
            _position += speed;
        }
    }

    void doupdate()
    {
        const auto p = readThrough<kPan>();
        _amp = static_cast<float>(p[kAmp]) * _envelope.stepAt(currentFrame(), 1);
        _speed = limitSpeed(p[kSpeed]);
        if (given(kPan))
            _pan = static_cast<float>(p[kPan]);
    }

    int run() override
    {
        if (_filled.first())
            fillWindow();
        resample(std::span(_resampled).first(framesToRun()), _speed);
        return renderSpans([&] { doupdate(); },
                           [&](std::span<float> mono) {
                               std::copy_n(&_resampled[spanStart()], mono.size(), mono.begin());
                               addPanned(mono, _amp, _pan);
                           });
    }

    int _width = 4, _oversampling = 20;
    std::vector<float> _sinc, _difference, _window, _resampled;
    // _windowStart is the wrapped file frame at window index 0, and _windowEnd the one just after
    // the last index.
    int64_t _startFrame = 0, _wrap = 1, _windowStart = 0, _windowEnd = 0;
    // Counted in frames from the start of the window, not of the file, so the float keeps a fine
    // fraction however far the note has travelled.
    float _position = kHalf;
    SpreadCurve _envelope;
    float _speed = 0, _amp = 0, _pan = 0.5f;
    bool _backwards = false;
    Once _filled;
};

}  // namespace

VORNIC_INSTRUMENT(SCRUB)

}  // namespace vornic
