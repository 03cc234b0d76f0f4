/*
 * Divides complex numbers and takes their exponentials, logarithms, powers, roots, and circular
 * and hyperbolic functions. Division by zero, the logarithm of zero and a zero base with a real or
 * complex exponent print a message and return a default value, so callers get a result and no
 * exception. The compound divisions go through the binary ones and share their checks. Logarithms
 * and non-integer powers rest on abs() and arg(), while integer powers use multiplication alone.
 */
#include "instruments/lpc/Complex.h"

#include <cmath>
#include <cstdio>

namespace vornic {

namespace {
constexpr const char* kDivisionByZero = "Attempted division by zero.";
}

// The message goes out, but the process lives: a host must not end with a note.
void Complex::error(const char* message)
{
    std::fprintf(stderr, "%s\n", message);
}

double abs(Complex z)
{
    return std::hypot(z.re, z.im);
}

double arg(Complex z)
{
    // Lies between -pi and pi, with the jump on the negative real axis, which log() and the powers
    // inherit.
    return std::atan2(z.im, z.re);
}

Complex operator/(Complex z, Complex w)
{
    // Scaling both first keeps the squares in range.
    const double s = std::fabs(w.re) + std::fabs(w.im);
    if (s == 0) {
        Complex::error(kDivisionByZero);
        return {};
    }
    const Complex a{z.re / s, z.im / s}, b{w.re / s, w.im / s};
    // After scaling, this lies between 0.5 and 1. For (1+2i)/(3+4i), s is 7 and the result
    // 0.44+0.08i.
    const double d = norm(b);
    return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}

Complex operator/(double x, Complex w)
{
    const double d = norm(w);
    if (d == 0) {
        Complex::error(kDivisionByZero);
        return {};
    }
    return conj(w) * (x / d);
}

Complex operator/(Complex z, double x)
{
    if (x == 0) {
        Complex::error(kDivisionByZero);
        return {};
    }
    return {z.re / x, z.im / x};
}

Complex& Complex::operator/=(const Complex& w)
{
    // The quotient is complete before it is assigned, so dividing a number by itself works.
    return *this = *this / w;
}

Complex& Complex::operator/=(double x)
{
    return *this = *this / x;
}

Complex exp(Complex z)
{
    return std::exp(z.re) * Complex(std::cos(z.im), std::sin(z.im));
}

Complex cosh(Complex z)
{
    return {std::cosh(z.re) * std::cos(z.im), std::sinh(z.re) * std::sin(z.im)};
}

Complex sinh(Complex z)
{
    return {std::sinh(z.re) * std::cos(z.im), std::cosh(z.re) * std::sin(z.im)};
}

Complex cos(Complex z)
{
    return {std::cos(z.re) * std::cosh(z.im), -std::sin(z.re) * std::sinh(z.im)};
}

Complex sin(Complex z)
{
    return {std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im)};
}

Complex log(Complex z)
{
    const double r = abs(z);
    if (r <= 0) {
        Complex::error("attempted log of zero magnitude number.");
        return {};
    }
    return {std::log(r), arg(z)};
}

namespace {

Complex polar(double modulus, double angle)
{
    return {modulus * std::cos(angle), modulus * std::sin(angle)};
}

constexpr const char* kZeroPower = "attempted power of zero magnitude number.";

}  // namespace

Complex pow(Complex z, Complex w)
{
    const double r = abs(z);
    if (r <= 0) {
        Complex::error(kZeroPower);
        return {};
    }
    const double theta = arg(z);
    double modulus = std::pow(r, w.re), angle = w.re * theta;
    // The imaginary exponent shrinks the modulus by e^(theta * w.im) and turns the angle by w.im *
    // log(r). For i to the power i that gives about 0.208 at angle 0.
    if (w.im != 0) {
        modulus /= std::exp(theta * w.im);
        angle += w.im * std::log(r);
    }
    return polar(modulus, angle);
}

Complex pow(Complex z, double x)
{
    const double r = abs(z);
    if (r <= 0) {
        Complex::error(kZeroPower);
        return {};
    }
    return polar(std::pow(r, x), x * arg(z));
}

Complex pow(Complex z, int n)
{
    // Tested before the base, so zero to the power 0 is 1. Zero to any other integer power returns
    // the default without a message.
    if (n == 0)
        return Complex(1);
    if (z.re == 0 && z.im == 0)
        return {};
    Complex base = z;
    // The wider type lets the lowest int be negated without overflow.
    long long e = n;
    if (e < 0) {
        base = 1.0 / z;
        e = -e;
    }
    Complex result(1);
    // Squares the base once per bit of the exponent and multiplies in the set bits: for 5, z and
    // then z^4.
    for (; e > 0; e >>= 1) {
        if (e & 1)
            result = result * base;
        base = base * base;
    }
    return result;
}

Complex sqrt(Complex z)
{
    // Keeps c, a divisor below, from being 0.
    if (z.re == 0 && z.im == 0)
        return {};
    const double c = std::sqrt((abs(z) + std::fabs(z.re)) / 2);
    const double d = z.im / (2 * c);
    // Adding magnitudes in c avoids cancellation, so c is the real part here and the imaginary
    // part's size otherwise. 3+4i gives c = 2, d = 1 and the root 2+i; -3+4i gives 1+2i. The real
    // part is never negative.
    if (z.re > 0)
        return {c, d};
    return z.im >= 0 ? Complex(d, c) : Complex(-d, -c);
}

}  // namespace vornic
