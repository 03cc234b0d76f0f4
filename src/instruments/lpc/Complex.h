// Complex numbers in double precision, for the root search that stabilises a frame's filter.
#pragma once

#include <vornic/vornic.h>

namespace vornic {

/// A value of a real and an imaginary part. A division by zero, a logarithm or a power of 0
/// reports on standard error and gives 0.
struct VORNIC_API Complex {
    double re = 0, im = 0;

    Complex() = default;
    constexpr Complex(double real, double imaginary) : re(real), im(imaginary) {}
    /// Explicit, so that no real argument turns into a Complex by surprise.
    explicit constexpr Complex(double real) : re(real) {}

    Complex& operator/=(const Complex& w);
    Complex& operator/=(double x);

    /// Says what went wrong. No caller in the engine meets it.
    static void error(const char* message);
};

inline Complex operator+(Complex z, Complex w)
{
    return {z.re + w.re, z.im + w.im};
}
inline Complex operator-(Complex z, Complex w)
{
    return {z.re - w.re, z.im - w.im};
}
inline Complex operator-(Complex z)
{
    return {-z.re, -z.im};
}
inline Complex operator*(Complex z, Complex w)
{
    return {z.re * w.re - z.im * w.im, z.re * w.im + z.im * w.re};
}
inline Complex operator*(Complex z, double x)
{
    return {z.re * x, z.im * x};
}
inline Complex operator*(double x, Complex z)
{
    return z * x;
}

inline Complex conj(Complex z)
{
    return {z.re, -z.im};
}
/// The squared modulus.
inline double norm(Complex z)
{
    return z.re * z.re + z.im * z.im;
}
VORNIC_API double abs(Complex z);
VORNIC_API double arg(Complex z);

VORNIC_API Complex operator/(Complex z, Complex w);
VORNIC_API Complex operator/(double x, Complex w);
VORNIC_API Complex operator/(Complex z, double x);

VORNIC_API Complex exp(Complex z);
VORNIC_API Complex cosh(Complex z);
VORNIC_API Complex sinh(Complex z);
VORNIC_API Complex cos(Complex z);
VORNIC_API Complex sin(Complex z);
VORNIC_API Complex log(Complex z);
VORNIC_API Complex pow(Complex z, Complex w);
VORNIC_API Complex pow(Complex z, double x);
VORNIC_API Complex pow(Complex z, int n);
VORNIC_API Complex sqrt(Complex z);

}  // namespace vornic
