#pragma once

#include "base/numeric.h"

#include <array>
#include <cstdint>

namespace vornic {

enum class Interpolation {
    kQuadratic,  // through the last three input samples
    kCubic,      // through the last four
};

/// Replays a stream of input samples at another speed, reading each once. Its position in the
/// input runs on by the increment, in input samples per output sample, and it takes input only
/// when the position has passed the samples that it holds, so it may take several for one output
/// sample or none. Counts are 64-bit; an increment is held to 0 to kMostIncrement, NaN being 0.
template <Interpolation kKind>
class Resampler {
public:
    static constexpr double kMostIncrement = 1024;  // ten octaves up

    /// `count` is the input count at the start: 1 makes the first input sample arrive two output
    /// samples late in the quadratic form, 0 one sample late.
    explicit Resampler(int64_t count = 1) : _count(count) {}

    /// The next output sample. `take()` gives the next input sample, whenever one is wanted.
    template <typename Take>
    float next(Take&& take)
    {
        if (_reading) {
            do {
                for (size_t i = 1; i < _history.size(); ++i)
                    _history[i - 1] = _history[i];
                _history.back() = take();
                ++_count;
            } while (!(offset() < kStop));
        }
        return interpolate(static_cast<float>(offset() + kShift));
    }

    /// Moves on to the next output sample.
    void advance(double increment)
    {
        _position += confine(increment, 0.0, kMostIncrement);
        _reading = offset() >= kResume;
    }

private:
    static constexpr bool kCubic = kKind == Interpolation::kCubic;
    static constexpr double kStop = kCubic ? 0 : 0.5;
    static constexpr double kResume = kCubic ? 0 : -0.5;
    static constexpr double kShift = kCubic ? 1 : 2;

    double offset() const { return _position - static_cast<double>(_count); }

    float interpolate(float x) const
    {
        if constexpr (kCubic) {
            // The cubic through (-1, y0), (0, y1), (1, y2) and (2, y3).
            const auto [y0, y1, y2, y3] = _history;
            return -(x - 1) * (x - 2) * x * 0.16666667f * y0 +
                   (x + 1) * (x - 1) * (x - 2) / 2 * y1 - (x + 1) * x * (x - 2) / 2 * y2 +
                   (x + 1) * x * (x - 1) * 0.16666667f * y3;
        } else {
            // The parabola through (0, y0), (1, y1) and (2, y2).
            const auto [y0, y1, y2] = _history;
            return (y0 / 2 - y1 + y2 / 2) * x * x + (2 * y1 - 3 * y0 / 2 - y2 / 2) * x + y0;
        }
    }

    std::array<float, kCubic ? 4 : 3> _history{};
    double _position = 0;
    int64_t _count;
    bool _reading = true;
};

}  // namespace vornic
