#include "dsp/RealFFT.h"

#include "base/numeric.h"

#include <kiss_fftr.h>

#include <bit>
#include <stdexcept>
#include <vector>

namespace vornic {
namespace {

/// A KissFFT plan, in memory of our own.
class Plan {
public:
    Plan(int size, bool inverse)
    {
        size_t bytes = 0;
        kiss_fftr_alloc(size, inverse, nullptr, &bytes);
        _memory.resize(bytes);
        _plan = kiss_fftr_alloc(size, inverse, _memory.data(), &bytes);
    }

    kiss_fftr_cfg get() const { return _plan; }

private:
    std::vector<std::byte> _memory;
    kiss_fftr_cfg _plan;
};

/// Two points are done by hand, because KissFFT would allocate for each such transform.
void butterfly(std::span<float> data, float scale)
{
    const float a = data[0], b = data[1];
    data[0] = (a + b) * scale;
    data[1] = (a - b) * scale;
}

}  // namespace

struct RealFFT::Plans {
    explicit Plans(int size) : forward(size, false), inverse(size, true), bins(size / 2 + 1) {}

    Plan forward, inverse;
    std::vector<kiss_fft_cpx> bins;
};

bool RealFFT::accepts(int size)
{
    return size >= 2 && size <= kMaxAllocation && std::has_single_bit(static_cast<unsigned>(size));
}

RealFFT::RealFFT(int size) : _size(size)
{
    if (!accepts(size))
        throw std::invalid_argument("The size of an FFT must be a power of two");
    _plans = std::make_unique<Plans>(size);
}

RealFFT::RealFFT(RealFFT&&) noexcept = default;
RealFFT& RealFFT::operator=(RealFFT&&) noexcept = default;
RealFFT::~RealFFT() = default;

void RealFFT::forward(std::span<float> data)
{
    const float scale = 1.0f / _size;
    if (_size == 2)
        return butterfly(data, scale);

    std::vector<kiss_fft_cpx>& bins = _plans->bins;
    kiss_fftr(_plans->forward.get(), data.first(_size).data(), bins.data());
    data[0] = bins.front().r * scale;
    data[1] = bins.back().r * scale;
    for (int k = 1; k < _size / 2; ++k) {
        data[2 * k] = bins[k].r * scale;
        data[2 * k + 1] = -bins[k].i * scale;
    }
}

void RealFFT::inverse(std::span<float> data)
{
    if (_size == 2)
        return butterfly(data, 1);

    std::vector<kiss_fft_cpx>& bins = _plans->bins;
    bins.front() = {data[0], 0};
    bins.back() = {data[1], 0};
    for (int k = 1; k < _size / 2; ++k)
        bins[k] = {data[2 * k], -data[2 * k + 1]};
    kiss_fftri(_plans->inverse.get(), bins.data(), data.data());
}

}  // namespace vornic
