#include "dsp/RealFFT.h"

#include "base/numeric.h"

#include <kissfft/kissfft.hh>

#include <bit>
#include <cmath>
#include <complex>
#include <stdexcept>
#include <vector>

// The complex transform is a header, so it is compiled here with our own flags: no fused
// multiply-adds and no fast-math, and the spectrum is the same on every processor.

namespace vornic {
namespace {

using Complex = std::complex<float>;

/// Two points are done by hand: a complex transform of one point has nothing to do.
void butterfly(std::span<float> data, float scale)
{
    const float a = data[0], b = data[1];
    data[0] = (a + b) * scale;
    data[1] = (a - b) * scale;
}

Complex* asComplex(std::span<float> data)
{
    // Complex numbers are laid out as pairs of floats, and may be read as such.
    return reinterpret_cast<Complex*>(data.data());
}

}  // namespace

/// N real samples are transformed as N/2 complex ones, even samples in the real parts and odd
/// ones in the imaginary, and the two interleaved spectra are then taken apart with the turns
/// e^(-j2πk/N), worked out in double precision.
struct RealFFT::Plans {
    explicit Plans(int size)
        : half(size / 2), forward(half, false), inverse(half, true), turns(half / 2 + 1), bins(half)
    {
        for (int k = 0; k < static_cast<int>(turns.size()); ++k) {
            const double angle = -kTwoPi * k / size;
            turns[k] = {static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
        }
    }

    int half;
    kissfft<float> forward, inverse;
    std::vector<Complex> turns;
    std::vector<Complex> bins;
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

    // Bins k and half - k of the complex spectrum hold bins k and half - k of both the even and
    // the odd samples' spectra. Each pair gives twice the real spectrum there, so half the scale
    // undoes that exactly. Our sign is the opposite one, hence the conjugates.
    const int half = _plans->half;
    const Complex* z = _plans->bins.data();
    _plans->forward.transform(asComplex(data.first(_size)), _plans->bins.data());
    data[0] = (z[0].real() + z[0].imag()) * scale;
    data[1] = (z[0].real() - z[0].imag()) * scale;
    const float halfScale = scale / 2;
    for (int k = 1; 2 * k <= half; ++k) {
        const Complex a = z[k], b = std::conj(z[half - k]);
        const Complex even = a + b;
        const Complex odd = Complex(0, -1) * (a - b);
        const Complex up = _plans->turns[k] * odd;
        const Complex low = even + up, high = std::conj(even - up);
        data[2 * k] = low.real() * halfScale;
        data[2 * k + 1] = -low.imag() * halfScale;
        data[2 * (half - k)] = high.real() * halfScale;
        data[2 * (half - k) + 1] = -high.imag() * halfScale;
    }
}

void RealFFT::inverse(std::span<float> data)
{
    if (_size == 2)
        return butterfly(data, 1);

    // The steps of the forward transform, backwards: the even and odd samples' spectra are put
    // together as one complex spectrum, whose unscaled inverse is the samples in pairs.
    const int half = _plans->half;
    Complex* z = _plans->bins.data();
    const auto bin = [&](int k) { return Complex(data[2 * k], -data[2 * k + 1]); };
    z[0] = Complex(data[0] + data[1], data[0] - data[1]);
    for (int k = 1; 2 * k <= half; ++k) {
        const Complex a = bin(k), b = std::conj(bin(half - k));
        const Complex even = a + b;
        const Complex odd = std::conj(_plans->turns[k]) * (a - b);
        const Complex j(0, 1);
        z[k] = even + j * odd;
        z[half - k] = std::conj(even - j * odd);
    }
    _plans->inverse.transform(z, asComplex(data.first(_size)));
}

}  // namespace vornic
