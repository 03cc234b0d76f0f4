#pragma once

#include <algorithm>
#include <span>
#include <vector>

namespace vornic {

/// Hands out a note's interleaved input one frame at a time.
class Ortgetin {
public:
    Ortgetin() = default;
    Ortgetin(int channels, int bufferFrames)
        : _channels(std::max(channels, 0)), _buffer(_channels * std::max(bufferFrames, 1))
    {
    }

    /// Copies the next frame, or as much of it as `frame` holds. When none is left it first calls
    /// `read(std::span<float> room)`, which fills in the frames that the note has to run in this
    /// tick and returns the number of samples. Returns that number, or 0 if there was no read.
    template <typename Reader>
    int next(std::span<float> frame, Reader&& read)
    {
        int result = 0;
        if (_position + _channels > _end) {
            result = read(std::span(_buffer));
            _end = std::min<size_t>(std::max(result, 0), _buffer.size());
            _position = 0;
            if (_end < _channels)
                std::fill_n(_buffer.begin(), _channels, 0.0f);
        }
        std::copy_n(_buffer.begin() + _position, std::min(_channels, frame.size()), frame.begin());
        _position += _channels;
        return result;
    }

private:
    size_t _channels = 0;
    std::vector<float> _buffer;
    size_t _position = 0;
    size_t _end = 0;
};

}  // namespace vornic
