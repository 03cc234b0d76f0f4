#pragma once

#include <vornic/vornic.h>

#include <memory>
#include <span>

namespace vornic {

/// The transform between N real samples and their spectrum, in place and without allocating:
///
///     X[k] = (1/N) Σ x[n] e^(+j2πkn/N),  packed as [DC, Nyquist, re 1, im 1, re 2, im 2, …]
///
/// Mind the sign of the exponent, which is the less usual one. The inverse is unscaled, so it
/// undoes the forward transform exactly.
class VORNIC_API RealFFT {
public:
    /// Powers of two, from 2.
    static bool accepts(int size);

    /// Throws std::invalid_argument for a size that is not accepted.
    explicit RealFFT(int size);
    RealFFT(RealFFT&&) noexcept;
    RealFFT& operator=(RealFFT&&) noexcept;
    ~RealFFT();

    int size() const { return _size; }

    /// Both work on the first size() values, which `data` must have.
    void forward(std::span<float> data);
    void inverse(std::span<float> data);

private:
    struct Plans;

    int _size;
    std::unique_ptr<Plans> _plans;
};

}  // namespace vornic
