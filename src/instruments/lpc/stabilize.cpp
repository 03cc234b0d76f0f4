/*
 * Tests an LPC frame's all-pole filter for stability and rewrites its coefficients if it fails; a
 * separate function solves a quadratic for a frequency-warp coefficient. A recursion on the
 * coefficients decides first, and on failure they become a monic polynomial whose roots are the
 * poles. The search takes out one real root or conjugate pair at a time, under one step budget
 * shared by all roots. The frame is written only once every root is known, after the outer ones
 * are inverted and the product is multiplied out again.
 */
#include "instruments/lpc/stabilize.h"

#include "instruments/lpc/Complex.h"
#include "instruments/lpc/DataSet.h"

#include <array>
#include <cmath>

namespace vornic {
namespace {

using Polynomial = std::array<Complex, kMaxPoles + 1>;  // coefficient i of z^i

/// The step-down test: whether every reflection coefficient lies inside the unit interval.
bool isStable(const float* c, int n)
{
    // Highest power first, the reverse of Polynomial: a[0] is the leading 1 and a[j] belongs to
    // z^(n-j).
    std::array<float, kMaxPoles + 1> a{}, next{};
    a[0] = 1;
    for (int j = 1; j <= n; ++j)
        a[j] = -c[n - j];
    for (int m = n; m >= 1; --m) {
        const float k = a[m];
        // Leaving here also keeps the divisor 1 - k * k from reaching zero. For n = 1 and c = {2},
        // k is -2 and the filter fails.
        if (std::fabs(k) >= 1)
            return false;
        for (int j = 0; j < m; ++j)
            next[j] = (a[j] - k * a[m - j]) / (1 - k * k);
        a = next;
    }
    return true;
}

constexpr double kHuge = 4294967296.0, kTiny = 2.3283064365386963e-10, kClose = 1e-8;

struct Evaluation {
    Complex value, slope;
};

Evaluation evaluate(const Polynomial& p, int degree, Complex z)
{
    Evaluation e{p[degree], Complex(0)};
    for (int i = degree - 1; i >= 0; --i) {
        // The slope must come first, as it needs the value from before p[i] is brought in.
        e.slope = e.slope * z + e.value;
        e.value = e.value * z + p[i];
    }
    return e;
}

/// The roots of a polynomial of real coefficients, by Newton's method with deflation, within a
/// budget of 20 evaluations per root. Returns how many were found.
class RootSearch {
public:
    RootSearch(const Polynomial& full, int degree) : _full(full), _n(degree), _budget(20 * degree)
    {
    }

    int run(std::array<Complex, kMaxPoles>& roots)
    {
        Polynomial current = _full;
        int m = _n, found = 0;
        while (m > 0) {
            Complex z;
            if (!findRoot(current, m, z))
                break;
            // With real coefficients the last root has to be real, so a pair is stored only while
            // two places are left.
            if (std::fabs(z.im) <= 1e-4 || m == 1) {
                z.im = 0;
                deflate(current, m, {Complex(-z.re), Complex(1)}, 1);
                roots[found++] = z;
                m -= 1;
            } else {
                // The pair's factors multiply to a real quadratic, z² - 2 re z + |z|², which keeps
                // the remaining coefficients real.
                deflate(current, m, {Complex(norm(z)), Complex(-2 * z.re), Complex(1)}, 2);
                roots[found++] = z;
                roots[found++] = conj(z);
                m -= 2;
            }
        }
        return found;
    }

private:
    static bool inside(Complex z, int degree)
    {
        // Bounds the modulus so that its degree-th power stays within 2^-32 and 2^32: at degree
        // 16, 0.25 to 4 passes.
        const double r = abs(z), limit = std::pow(2.0, 32.0 / degree);
        return r >= 1 / limit && r <= limit;
    }

    bool spent() const { return _steps >= _budget; }

    /// False once the budget is used up.
    bool findRoot(const Polynomial& p, int m, Complex& root)
    {
        while (!spent()) {
            // Each attempt starts on the unit circle at an angle of _steps radians. An attempt
            // uses at least one step, so a retry starts elsewhere and the loop ends.
            Complex z(std::cos(double(_steps)), std::sin(double(_steps)));
            bool converged = false;
            for (int step = 0; step < 20 && !spent(); ++step) {
                const Evaluation e = evaluate(p, m, z);
                ++_steps;
                if (abs(e.value) > kHuge || abs(e.slope) < kTiny)
                    break;
                if (abs(e.value) <= kClose) {
                    converged = true;
                    break;
                }
                z = z - e.value / e.slope;
                if (!inside(z, m))
                    break;
            }
            if (converged && polish(z)) {
                root = z;
                return true;
            }
        }
        return false;
    }

    /// Refines a root on the whole polynomial; false if it must be sought again.
    bool polish(Complex& z)
    {
        if (!inside(z, _n))
            return true;
        for (int step = 0; step < 20; ++step) {
            if (spent())
                return false;
            // Deflation carries rounding errors into later polynomials, so the root is refined
            // against the undivided one.
            const Evaluation e = evaluate(_full, _n, z);
            ++_steps;
            if (abs(e.value) > kHuge || abs(e.slope) < kTiny)
                return false;
            if (abs(e.value) <= kClose)
                return true;
            z = z - e.value / e.slope;
            if (!inside(z, _n))
                return true;
        }
        return true;
    }

    /// Divides p (degree m) by a monic factor of degree k, dropping the remainder.
    static void deflate(Polynomial& p, int m, std::array<Complex, 3> factor, int k)
    {
        Polynomial quotient{};
        Polynomial rest = p;
        // The factor is monic, so the leading remainder is the next quotient term. Dividing z² -
        // 3z + 2 by z - 1 gives 1, then -2: z - 2.
        for (int i = m; i >= k; --i) {
            const Complex q = rest[i];
            quotient[i - k] = q;
            for (int j = 0; j <= k; ++j)
                rest[i - k + j] = rest[i - k + j] - q * factor[j];
        }
        p = quotient;
    }

    // Only a reference, so the caller's polynomial must outlive the search.
    const Polynomial& _full;
    const int _n, _budget;
    int _steps = 0;
};

}  // namespace

int stabilize(float* frame, int npoles)
{
    const int n = npoles;
    float* c = frame + kFrameCoefficients;
    if (n < 1 || n > kMaxPoles || isStable(c, n))
        return 1;

    Polynomial p{};
    p[n] = Complex(1);
    for (int i = 0; i < n; ++i)
        p[i] = Complex(-c[i]);
    std::array<Complex, kMaxPoles> roots;
    if (RootSearch(p, n).run(roots) < n)
        return 0;

    Polynomial product{};
    product[0] = Complex(1);
    for (int r = 0; r < n; ++r) {
        Complex root = roots[r];
        const double modulus = abs(root);
        if (modulus >= 1)
            root = root * (1 / (modulus * modulus));  // 1/r at the same angle
        // Runs downwards because product[i] needs the old product[i - 1]. A lone pole at 2 becomes
        // 0.5, the product z - 0.5, and c[0] 0.5.
        for (int i = r + 1; i >= 0; --i)
            product[i] = (i > 0 ? product[i - 1] : Complex(0)) - root * product[i];
    }
    for (int i = 0; i < n; ++i)
        c[i] = static_cast<float>(-product[i].re);
    return 0;
}

float shift(float fromPitch, float toPitch, float sr)
{
    constexpr float kPiSingle = 3.1415927f;
    const float x = fromPitch * kPiSingle / (sr / 2), y = toPitch * kPiSingle / (sr / 2);
    const float t = std::tan(y);
    const float a = std::sin(x) + std::cos(x) * t, b = 2 * t, c = std::cos(x) * t - std::sin(x);
    const float discriminant = b * b - 4 * a * c;
    // Written as a negation so that NaN, as from a zero sr, also returns 0.
    if (!(discriminant >= 0) || a == 0)
        return 0;
    const float root = std::sqrt(discriminant);
    const float r1 = (-b + root) / (2 * a), r2 = (-b - root) / (2 * a);
    // Either root may be the one inside the unit interval. For equal pitches below sr / 4, r2 lies
    // outside and r1 gives about 0.
    if (std::fabs(r2) < 1)
        return -r2;
    if (std::fabs(r1) < 1)
        return -r1;
    return 0;
}

}  // namespace vornic
