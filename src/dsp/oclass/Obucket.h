#pragma once

#include "base/numeric.h"

#include <algorithm>
#include <span>
#include <vector>

namespace vornic {

/// Gathers single samples into blocks. Each call names the callback, `deliver(span<const float>)`,
/// that a full block goes to; a stored one would point at an owner that may since have moved.
class Obucket {
public:
    explicit Obucket(int length = 1) : _block(std::clamp(length, 1, kMaxAllocation)) {}

    template <typename Callback>
    void drop(float sample, Callback&& deliver)
    {
        _block[_filled++] = sample;
        if (_filled == _block.size())
            flush(0, deliver);
    }

    /// Pads and delivers a block that has been begun.
    template <typename Callback>
    void flush(float padding, Callback&& deliver)
    {
        if (_filled == 0)
            return;
        std::fill(_block.begin() + _filled, _block.end(), padding);
        deliver(std::span<const float>(_block));
        _filled = 0;
    }

    /// Overwrites the block, but keeps the place in it.
    void clear(float value = 0) { std::ranges::fill(_block, value); }

private:
    std::vector<float> _block;
    size_t _filled = 0;
};

}  // namespace vornic
