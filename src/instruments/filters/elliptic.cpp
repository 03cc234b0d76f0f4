/*
 * Turns band edges, ripple and attenuation into the coefficients of second-order sections.
 * designElliptic maps the edges to a modulus, gets the order from a ratio of elliptic integrals
 * and has Designer place the roots in the z-plane with Jacobi functions. Two root lists collect
 * them, and zeros and poles are then paired by index into sections. ellset writes the result to
 * the one store and ellpset copies the sections out of it, so ellset has to come first. Terms that
 * can't be met show up as a design with no sections.
 */
#include "instruments/filters/elliptic.h"

#include "base/messages.h"
#include "engine/Vornic.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <optional>

namespace vornic {
namespace {

// The design has always used these values, and its results depend on them.
constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717958;

using Complex = std::complex<double>;

struct Jacobi {
    double sn, cn, dn;
};

/// sn, cn and dn of `v`, for the complementary parameter `mc`, by the descending Landen
/// transformation.
Jacobi jacobi(double v, double mc)
{
    // A negative mc is mapped to a positive one and v is scaled to match, so -1 becomes 0.5. At
    // the end cn and dn trade places and sn is scaled back.
    const bool negative = mc < 0;
    double d = 1;
    if (negative) {
        d = std::sqrt(1 - mc);
        v *= d;
        mc = -mc / (1 - mc);
    }
    Jacobi result{};
    // With mc 0 the functions are hyperbolic: sn is tanh v, and cn and dn are both 1 / cosh v. The
    // means in the loop below would not meet in this case.
    if (mc == 0) {
        const double e = std::exp(v);
        result.cn = result.dn = 2 / (e + 1 / e);
        result.sn = (e - 1 / e) / 2 * result.cn;
    } else {
        constexpr int kSteps = 12;
        std::array<double, kSteps> em{}, en{};
        double a = 1, c = 1;
        int last = 0;
        result.dn = 1;
        // A pass replaces a and mc by their arithmetic and geometric means and stores the pair for
        // the way back. From mc 0.25 the stored pairs run 1 and 0.5, then 0.75 and 0.7071, so they
        // meet after a few steps.
        for (int l = 0; l < kSteps; ++l) {
            last = l;
            em[l] = a;
            mc = std::sqrt(mc);
            en[l] = mc;
            c = (a + mc) / 2;
            if (std::abs(a - mc) <= 1e-9 * a)
                break;
            mc *= a;
            a = c;
        }
        result.sn = std::sin(c * v);
        result.cn = std::cos(c * v);
        // sn is 0 when v is 0. The division is then skipped, and cn and dn are already 1.
        if (result.sn != 0) {
            a = result.cn / result.sn;
            c *= a;
            for (int l = last; l >= 0; --l) {
                const double b = em[l];
                a *= c;
                c *= result.dn;
                result.dn = (en[l] + a) / (b + a);
                a = c / b;
            }
            a = 1 / std::sqrt(c * c + 1);
            result.sn = result.sn >= 0 ? a : -a;
            result.cn = c * result.sn;
        }
    }
    if (negative) {
        std::swap(result.cn, result.dn);
        result.sn /= d;
    }
    return result;
}

/// The complete elliptic integral of the first kind, for the complementary parameter `m1`.
double completeIntegral(double m1)
{
    // At m1 = 1 the terms of p add up to 1.570796, or π/2, and the logarithm vanishes. As m1 nears
    // 0 the result grows without limit.
    const double p =
        1.38629436112 +
        m1 * (0.09666344259 + m1 * (0.03590092383 + m1 * (0.03742563713 + m1 * 0.01451196212)));
    const double q = 0.5 + m1 * (0.12498593597 +
                                 m1 * (0.06880248576 + m1 * (0.03328355346 + m1 * 0.00441787012)));
    return p - std::log(m1) * q;
}

/// The roots of one kind, each of the first order (−r, 0) or a conjugate pair (−2 Re z, |z|²).
class RootList {
public:
    static constexpr size_t kMaxEntries = 15;

    /// False if the list is full. Returns through `pair` whether z was a conjugate pair.
    bool record(Complex z, bool* pair = nullptr)
    {
        if (_entries.size() == kMaxEntries)
            return false;
        // An imaginary part of up to 1e-9 counts as rounding, and the root as real. A z of 0.6 +
        // 0.3i is stored as (-1.2, 0.45), which covers its conjugate too, so a caller records one
        // of the two.
        const bool complex = std::abs(z.imag()) > 1e-9;
        if (pair)
            *pair = complex;
        _entries.push_back(complex ? std::array{-2 * z.real(), std::norm(z)}
                                   : std::array{-z.real(), 0.0});
        return true;
    }

    size_t size() const { return _entries.size(); }
    std::array<double, 2> operator[](size_t i) const
    {
        // Past the end the entry is a factor of 1, so a zero with no pole at its index still makes
        // a valid section.
        return i < _entries.size() ? _entries[i] : std::array{0.0, 0.0};
    }

private:
    std::vector<std::array<double, 2>> _entries;
};

struct Designer {
    double k = 0, kc = 0;  // the modulus and its complement
    double a = 0;          // the bandpass's centre term
    double w = 0;          // the frequency scale
    bool highpass = false;
    RootList zeros, poles;

    /// Adds the roots for (u, x) to a list. False if it overflows.
    bool addRoots(RootList& list, double u, double x) const
    {
        const Jacobi ju = jacobi(u, kc * kc), jx = jacobi(x, k * k);
        double d = 1 - jx.sn * jx.sn * ju.dn * ju.dn;
        if (d == 0)
            d = 1e-30;
        const Complex s(ju.dn * ju.cn * jx.sn * jx.cn * w / d, jx.dn * ju.sn * w / d);
        // a stays 0 for lowpass and highpass, where one s gives one z. Negating z mirrors the
        // response, moving frequency f to half the rate minus f.
        if (a == 0) {
            const Complex z = (1.0 + s) / (1.0 - s);
            return list.record(highpass ? -z : z);
        }
        const Complex q = std::sqrt(s * s + a * a - 1.0);
        bool pair = false;
        if (!list.record((a + q) / (1.0 - s), &pair))
            return false;
        // A bandpass has two z for one s. With u 0, s is real, so complex results are conjugates
        // of each other and the first entry already holds both.
        return (pair && u == 0) || list.record((a - q) / (1.0 - s));
    }
};

/// The order, or nothing if no filter meets the terms.
std::optional<int64_t> orderOf(double quotient)
{
    // NaN and infinity fail this test, which also keeps the cast defined. A ripple of 0 dB, for
    // example, makes the quotient infinite. Otherwise 3.2 gives order 4, and 4.0 gives 5.
    if (!(quotient > -9.2e18 && quotient < 9.2e18))
        return std::nullopt;
    const auto order = static_cast<int64_t>(quotient);
    if (order < 0)
        return std::nullopt;
    return order + 1;
}

double normalisationAt(const std::vector<double>& c, double omega)
{
    const Complex z1 = std::polar(1.0, -omega), z2 = z1 * z1;
    Complex h = 1;
    for (size_t s = 0; s + 3 < c.size(); s += 4)
        h *= (1.0 + c[s] * z1 + c[s + 2] * z2) / (1.0 + c[s + 1] * z1 + c[s + 3] * z2);
    return 1 / std::abs(h);
}

}  // namespace

EllipticDesign designElliptic(double rate, double f1, double f2, double f3, double ripple,
                              double attenuation)
{
    Designer design;
    double w1 = kTwoPi * f1 / rate, w2 = kTwoPi * f2 / rate;
    if (f3 > 0) {
        const double w3 = kTwoPi * f3 / rate;
        design.a = std::cos((w1 + w2) / 2) / std::cos((w1 - w2) / 2);
        design.w = std::abs((design.a - std::cos(w1)) / std::sin(w1));
        const double t = w3 - w2 >= 0 ? w3 - w2 : design.w - w3;
        design.k = design.w /
                   std::min(std::abs((design.a - std::cos(design.w - t)) / std::sin(design.w - t)),
                            std::abs((design.a - std::cos(t + w2)) / std::sin(t + w2)));
    } else {
        // A highpass is designed as a lowpass with mirrored edges, and addRoots turns the roots
        // back. At a rate of 8000 Hz, edges of 3000 and 2000 Hz become 1000 and 2000 Hz.
        if (!(f2 > f1)) {
            design.highpass = true;
            w1 = kPi - w1;
            w2 = kPi - w2;
        }
        design.w = std::tan(w1 / 2);
        design.k = design.w / std::tan(w2 / 2);
    }
    // A k above 1 makes kc NaN, which orderOf then turns down.
    design.kc = std::sqrt(1 - design.k * design.k);

    const double epsilon = std::sqrt(std::pow(10.0, 0.1 * ripple) - 1);
    const double stop = std::pow(10.0, 0.05 * attenuation);
    const double k1 = epsilon / std::sqrt(stop * stop - 1), k1c = std::sqrt(1 - k1 * k1);
    const double kk = completeIntegral(1 - design.k * design.k);
    const double kkc = completeIntegral(1 - design.kc * design.kc);
    const double kk1 = completeIntegral(1 - k1 * k1), kk1c = completeIntegral(1 - k1c * k1c);

    EllipticDesign result;
    const std::optional<int64_t> order = orderOf(kk * kk1c / (kkc * kk1));
    if (!order || *order > static_cast<int64_t>(2 * RootList::kMaxEntries))
        return result;  // a longer one could only overflow its root lists
    const auto n = static_cast<int>(*order);

    const double lambda = std::log((std::sqrt(epsilon * epsilon + 1) + 1) / epsilon);
    const double zeroArgument = -kkc, poleArgument = -lambda * kkc / kk1c;
    for (int i = 1; i <= (n + 1) / 2; ++i) {
        // The middle root of an odd order needs a u of exactly 0, because addRoots compares with 0
        // and rounding could leave a remainder. For n = 3 the values are 2/3 kk and 0.
        const double u = 2 * i - 1 == n ? 0 : kk - (2 * i - 1) * kk / n;
        if (!design.addRoots(design.zeros, u, zeroArgument) ||
            !design.addRoots(design.poles, u, poleArgument))
            return result;
    }
    for (size_t s = 0; s < design.zeros.size(); ++s) {
        const auto zero = design.zeros[s], pole = design.poles[s];
        result.coefficients.insert(result.coefficients.end(), {zero[0], pole[0], zero[1], pole[1]});
    }
    // The edge is worked out from f1 again, as w1 has been mirrored for a highpass.
    result.normalisation = normalisationAt(result.coefficients, kPi * f1 / (rate / 2));
    return result;
}

EllipticStore& ellipticStore()
{
    static EllipticStore store;
    return store;
}

// The sections don't include the normalisation, which stays in the store. Without a design the
// result is empty.
std::vector<EllipticSection> ellpset()
{
    const std::vector<double>& c = ellipticStore().design.coefficients;
    std::vector<EllipticSection> sections(c.size() / 4);
    for (size_t s = 0; s < sections.size(); ++s)
        sections[s] = {.b1 = static_cast<float>(c[4 * s]),
                       .a1 = static_cast<float>(c[4 * s + 1]),
                       .b2 = static_cast<float>(c[4 * s + 2]),
                       .a2 = static_cast<float>(c[4 * s + 3])};
    return sections;
}

double ellset(float f1, float f2, float f3, float ripple, float attenuation)
{
    EllipticDesign& design = ellipticStore().design;
    design = designElliptic(SR(), f1, f2, f3, ripple, attenuation);
    if (design.sections() == 0 || design.sections() > EllipticDesign::kMaxSections)
        die("ELL", "Filter design failed! Try relaxing specs.");
    return 0;
}

}  // namespace vornic
