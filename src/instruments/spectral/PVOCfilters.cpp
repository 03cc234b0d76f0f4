/*
 * Keeps a fixed set of constructor slots, each with at most one live filter, and works out linear
 * prediction for a block of samples. Registration fills the slots in order, while the other
 * registry functions act on the current slot, which stays 0, so they use the first constructor
 * registered. Separately, lpa turns samples into predictor coefficients and an error, and lpamp
 * turns these, with the error as its gain a0, into an amplitude at one frequency.
 */
#include "instruments/spectral/PVOCfilters.h"

#include "base/messages.h"

#include <array>
#include <cmath>

namespace vornic {
namespace {

/// The registry of spectral filters. The parsing thread owns it; notes take their filter in init.
struct PVFilterRegistry {
    std::array<PVFilterConstructor, kMaxFilters> constructors{};
    std::array<Ref<PVFilter>, kMaxFilters> filters;
    int registered = 0;
    int current = 0;  // never changes
};

// Built at the first call, so a registration made during static initialisation finds it ready.
PVFilterRegistry& registry()
{
    static PVFilterRegistry state;
    return state;
}

}  // namespace

int RegisterFilter(PVFilterConstructor constructor)
{
    PVFilterRegistry& r = registry();
    if (r.registered >= kMaxFilters) {
        rterror("set_filter", "Exceeded max allowed filters (%d)", kMaxFilters);
        return -6;
    }
    r.constructors[r.registered] = constructor;
    return r.registered++;
}

int GetFilter(Ref<PVFilter>& out)
{
    PVFilterRegistry& r = registry();
    Ref<PVFilter>& filter = r.filters[r.current];
    // A filter made here has not had its init called; only init_filter passes arguments on.
    if (!filter && r.constructors[r.current])
        filter = r.constructors[r.current]();
    out = filter;
    return 1;
}

int ClearFilter()
{
    PVFilterRegistry& r = registry();
    vornic_debug("ClearFilter", "releasing filter in slot %d", r.current);
    r.filters[r.current] = nullptr;
    return r.current;
}

int init_filter(float[], int n, double pp[])
{
    PVFilterRegistry& r = registry();
    vornic_debug("ClearFilter", "releasing filter in slot %d", r.current);
    // The old filter goes first, so a return of -2 leaves the slot empty.
    r.filters[r.current] = nullptr;
    if (!r.constructors[r.current])
        return -2;
    r.filters[r.current] = r.constructors[r.current]();
    return r.filters[r.current]->init(pp, n);
}

double set_filter(float[], int, double[])
{
    rterror("set_filter", "Dynamic filter loading not supported on this platform");
    return -6;
}

float lpa(std::span<const float> x, float* b, int M, std::span<double> R)
{
    const int Nw = static_cast<int>(x.size());
    // Lags run to M + 1, hence the M + 2 values of room. A lag of Nw or more sums nothing and
    // gives 0.
    for (int k = 0; k <= M + 1; ++k) {
        double sum = 0;
        for (int j = 0; j < Nw - k; ++j)
            sum += double(x[j]) * x[j + k];
        R[k] = sum;
    }
    b[0] = 1;
    if (M < 1)
        return static_cast<float>(R[0]);
    // Silence has R[0] = 0, which would divide by 0; the coefficients and the error all become 0
    // instead. With R = {2, 1}, b[1] is -0.5 and the error 2 - 0.5 = 1.5.
    b[1] = R[0] != 0 ? static_cast<float>(-R[1] / R[0]) : 0;
    double error = R[0] + R[1] * b[1];
    for (int m = 2; m <= M; ++m) {
        double s = 0;
        for (int j = 0; j < m; ++j)
            s += b[j] * R[m - j];
        const double k = error != 0 ? -s / error : 0;
        // Levinson-Durbin updates the coefficients in place from both ends, so each pair is read
        // before either is written. For m = 4, 1 pairs with 3, and 2 pairs with itself and is
        // written once.
        for (int j = 1; j <= m - j; ++j) {
            const float low = b[j], high = b[m - j];
            b[j] = static_cast<float>(low + k * high);
            if (j != m - j)
                b[m - j] = static_cast<float>(high + k * low);
        }
        b[m] = static_cast<float>(k);
        // As k = -s / error, this scales the error by 1 - k * k.
        error += k * s;
    }
    return static_cast<float>(error);
}

float lpamp(float omega, float a0, const float* b, int M)
{
    if (a0 == 0)
        return 0;
    const double c = std::cos(omega), s = std::sin(omega);
    double re = 1, im = 0, powRe = 1, powIm = 0;  // the powers of e^(-i omega)
    for (int k = 1; k <= M; ++k) {
        // The rotation needs the old powRe for powIm too, so the new one waits in nextRe. With M =
        // 1, b[1] = -0.5, omega 0 and a0 = 1, power is 0.25 and the amplitude 2.
        const double nextRe = powRe * c + powIm * s;
        powIm = powIm * c - powRe * s;
        powRe = nextRe;
        re += b[k] * powRe;
        im += b[k] * powIm;
    }
    const double power = re * re + im * im;
    // A rounding that leaves the error below 0 has no amplitude, rather than NaN.
    if (power == 0 || !(a0 / power > 0))
        return 0;
    return static_cast<float>(std::sqrt(a0 / power));
}

}  // namespace vornic
