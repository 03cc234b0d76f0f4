// The design of digital elliptic filters, and the one design that ELL notes copy.
#pragma once

#include <vornic/vornic.h>

#include <array>
#include <span>
#include <vector>

namespace vornic {

/// A second-order section, y = x + b1·x1 + b2·x2 − a1·y1 − a2·y2, with its state.
struct EllipticSection {
    float b1 = 0, a1 = 0, b2 = 0, a2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    float tick(float x)
    {
        const float y = x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        return y1 = y;
    }
};

/// An elliptic design: four coefficients (b1, a1, b2, a2) per section, and the factor that makes
/// the gain at the passband edge 1.
struct EllipticDesign {
    static constexpr int kMaxSections = 12;

    std::vector<double> coefficients;
    double normalisation = 1;

    int sections() const { return static_cast<int>(coefficients.size() / 4); }
};

/// Designs from band edges in Hz, passband ripple and stopband attenuation in dB. A stopband edge
/// `f2` above the passband edge `f1` gives a lowpass, else a highpass; an `f3` above 0 gives a
/// bandpass from `f1` to `f2` with a stopband edge at `f3`. No sections if no filter meets the
/// terms or a root list overflows.
VORNIC_API EllipticDesign designElliptic(double rate, double f1, double f2, double f3,
                                         double ripple, double attenuation);

/// The design that ellset made last. The parsing thread writes it and reads it.
struct EllipticStore {
    EllipticDesign design;
};
VORNIC_API EllipticStore& ellipticStore();

/// Sections of the stored design, with no state yet.
VORNIC_API std::vector<EllipticSection> ellpset();

/// The score function: designs at the engine's rate and stores the result. Always 0.
VORNIC_API double ellset(float f1, float f2, float f3, float ripple, float attenuation);

}  // namespace vornic
