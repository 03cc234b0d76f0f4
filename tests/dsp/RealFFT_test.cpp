/*
 * Compares the forward transform with a spectrum summed term by term from its definition, then the
 * inverse with the input, for sizes from 2 to 2048. The forward sum has a positive exponent and is
 * divided by n, so the inverse brings the samples back unscaled.
 */
#include "dsp/RealFFT.h"

#include "base/numeric.h"
#include "dsp/oclass/Offt.h"
#include "support/measure.h"

#include <gmock/gmock.h>

#include <complex>

namespace vornic::test {
namespace {

/// Straight from the definition.
Signal packedSpectrum(Samples x)
{
    const int n = static_cast<int>(x.size());
    const auto bin = [&](int k) {
        std::complex<double> sum;
        for (int i = 0; i < n; ++i)
            sum += std::polar(1.0, kTwoPi * k * i / n) * double(x[i]);
        return std::complex<float>(sum / double(n));
    };
    // Bins 0 and n/2 are real and share the first pair, which keeps the result at n numbers.
    Signal packed = {bin(0).real(), bin(n / 2).real()};
    for (int k = 1; k < n / 2; ++k)
        packed.insert(packed.end(), {bin(k).real(), bin(k).imag()});
    return packed;
}

TEST(RealFFT, HasTheStatedSignScaleAndPackingAndInvertsExactly)
{
    for (const int size : {2, 4, 8, 32, 512, 2048}) {
        SCOPED_TRACE(size);
        RealFFT made(size);
        RealFFT fft = std::move(made);
        const Signal samples = noise(size);
        Signal data = samples;
        fft.forward(data);
        EXPECT_LT(maxDifference(data, packedSpectrum(samples)), 1e-6);
        fft.inverse(data);
        EXPECT_LT(maxDifference(data, samples), 1e-6);
    }
}

TEST(RealFFT, RefusesWhatIsNoPowerOfTwo)
{
    for (const int size : {-8, 0, 1, 6, 1 << 30})
        EXPECT_THROW(RealFFT{size}, std::invalid_argument) << size;
}

TEST(Offt, TransformsItsOwnBuffer)
{
    Offt fft(8);
    fft.getbuf()[1] = 1;
    fft.r2c();
    // An impulse at index 1 gives bin k the value e^(2πik/8)/8: -1/8 for k = 4, packed second;
    // entry 3 is the imaginary part of bin 1.
    EXPECT_FLOAT_EQ(fft.getbuf()[1], -1.0f / 8);
    EXPECT_FLOAT_EQ(fft.getbuf()[3], std::sin(kPi / 4) / 8);
    fft.c2r();
    EXPECT_LT(maxDifference(fft.getbuf(), Signal{0, 1, 0, 0, 0, 0, 0, 0}), 1e-6);
}

}  // namespace
}  // namespace vornic::test
