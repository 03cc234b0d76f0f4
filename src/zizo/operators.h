// What the operators do with each pair of types.
#pragma once

#include "base/numeric.h"
#include "zizo/ZizoValue.h"

#include <cmath>
#include <cstdint>
#include <utility>

namespace vornic {

enum class OpKind {
    kPlus,
    kMinus,
    kMul,
    kDiv,
    kMod,
    kPow,
    kNeg,  // its right operand is 0
    kEqual,
    kNotEqual,
    kLess,
    kGreater,
    kLessEqual,
    kGreaterEqual,
    kPlusPlus,
    kMinusMinus,
};

const char* opName(OpKind op);

/// For a node whose operator is a template parameter: `make.template operator()<kOp>()` for the
/// one of `kOps` that `op` is, else `otherwise()`.
template <OpKind... kOps>
auto withKind(OpKind op, auto&& make, auto&& otherwise)
{
    decltype(otherwise()) made{};
    const bool found = ((op == kOps && (made = make.template operator()<kOps>(), true)) || ...);
    return found ? std::move(made) : otherwise();
}

[[noreturn]] void refuseZeroDivisor();

/// Lets go of the fields that arithmetic on numbers and tables shares between expressions.
void forgetSharedFields();

/// Whether a whole number fits 32 bits.
constexpr bool fits32(int64_t x)
{
    return x == static_cast<int32_t>(x);
}

/// Of the whole part of `a` and a whole divisor. A divisor of 0 is a score error, which `refuse`
/// gives, and does not return from.
inline double remainderByWhole(double a, int64_t divisor, auto&& refuse)
{
    if (divisor == 0)
        refuse();
    if (divisor == -1)
        return 0;
    const auto dividend = saturate<int64_t>(a);
    // Where both fit, a 32-bit division gives the same remainder in a fraction of the time.
    if (fits32(dividend) && fits32(divisor))
        return static_cast<double>(static_cast<int32_t>(dividend) % static_cast<int32_t>(divisor));
    return static_cast<double>(dividend % divisor);
}

/// A divisor that does not change, such as one written in the score, made whole once. Where it
/// and the dividend fit 32 bits, the remainder comes from two multiplications in place of a
/// division (Lemire, Kaser and Kurz, "Faster remainder by direct computation", 2019), which is
/// exact for every pair of 32-bit magnitudes; the sign follows the dividend, as with `%`.
class WholeDivisor {
public:
    explicit WholeDivisor(double b) : _whole(saturate<int64_t>(b))
    {
#ifdef __SIZEOF_INT128__
        if (fits32(_whole) && _whole != 0) {
            _magnitude = magnitude(_whole);
            // For a magnitude of 1 it wraps to 0, which gives every remainder as 0, as it is.
            _multiplier = UINT64_MAX / _magnitude + 1;
            _reach = 0x1p31;
        }
#endif
    }

    /// The same as remainderByWhole(a, whole(), refuse).
    [[gnu::always_inline]] double remainder(double a, auto&& refuse) const
    {
#ifdef __SIZEOF_INT128__
        // The dividends whose whole part fits 32 bits but for -2^31, and none for a divisor that
        // does not; NaN is not among them.
        if (std::fabs(a) < _reach) {
            const auto dividend = static_cast<int32_t>(a);
            const uint64_t low = _multiplier * magnitude(dividend);
            const auto rest =
                static_cast<int64_t>((static_cast<unsigned __int128>(low) * _magnitude) >> 64);
            return static_cast<double>(dividend < 0 ? -rest : rest);
        }
#endif
        return remainderByWhole(a, _whole, refuse);
    }

    int64_t whole() const
    {
        return _whole;
    }

private:
    static uint32_t magnitude(int64_t x)
    {
        return static_cast<uint32_t>(x < 0 ? -x : x);
    }

    int64_t _whole;
    uint32_t _magnitude = 0;  // of a divisor that fits 32 bits, else 0
    double _reach = 0;        // the magnitude of the dividends below which multiplication serves
    uint64_t _multiplier = 0;
};

/// Of the operands' whole parts. A divisor without one is a score error, which `refuse` gives.
inline double wholeRemainder(double a, double b, auto&& refuse)
{
    return remainderByWhole(a, saturate<int64_t>(b), refuse);
}

inline double wholeRemainder(double a, double b)
{
    return wholeRemainder(a, b, refuseZeroDivisor);
}

/// The sides of sideOf(), one bit for each.
inline constexpr unsigned kBelow = 1 << 0, kWithin = 1 << 1, kAbove = 1 << 2;

/// A comparison as the set of sides of sideOf() on which it holds.
constexpr unsigned sidesOf(OpKind op)
{
    // clang-format off
    switch (op) {
    case OpKind::kEqual:        return kWithin;
    case OpKind::kNotEqual:     return kBelow | kAbove;
    case OpKind::kLess:         return kBelow;
    case OpKind::kGreater:      return kAbove;
    case OpKind::kLessEqual:    return kBelow | kWithin;
    case OpKind::kGreaterEqual: return kWithin | kAbove;
    default:                    return 0;
    }
    // clang-format on
}

/// Whether a side of sideOf() is one of `sides`, as sidesOf() gives them.
[[gnu::always_inline]] inline bool onSide(unsigned sides, int side)
{
    // One branch for each side, where `sides >> side & 1` would take more steps.
    // clang-format off
    switch (side) {
    case 0:  return sides & kBelow;
    case 2:  return sides & kAbove;
    default: return sides & kWithin;
    }
    // clang-format on
}

/// What a comparison gives on each side of sideOf(), as onSide() tells it from the comparison's
/// sides, kept by a node that compares often: its answer is then read where the side is found.
struct Outcomes {
    explicit Outcomes(unsigned sides)
        : below(onSide(sides, 0)), within(onSide(sides, 1)), above(onSide(sides, 2))
    {
    }

    [[gnu::always_inline]] bool on(int side) const
    {
        // clang-format off
        switch (side) {
        case 0:  return below;
        case 2:  return above;
        default: return within;
        }
        // clang-format on
    }

    bool below, within, above;
};

/// Whether `a` lies against `b` on one of `sides`, as sidesOf() gives them: every comparison of
/// two numbers, read without a branch on which one it is.
[[gnu::always_inline]] inline bool compareNumbers(unsigned sides, double a, double b)
{
    return onSide(sides, sideOf(a, b));
}

/// A comparison with a number that does not change, such as one written in the score. Since a - b
/// only grows with a, the numbers that lie below b by sideOf() are those less than one bound, and
/// those that lie above it those greater than another: a number is placed by two comparisons, with
/// no difference taken, on the side where sideOf() would place it, NaN and infinities too.
class ComparisonWith {
public:
    /// `sides` as sidesOf() gives them.
    ComparisonWith(double b, unsigned sides);

    /// What compareNumbers(sides, a, b) gives.
    [[gnu::always_inline]] bool holds(double a) const
    {
        if (a < _below)
            return _outcomes.below;
        if (a > _above)
            return _outcomes.above;
        return _outcomes.within;
    }

private:
    double _below;  // the least number that does not lie below b
    double _above;  // the greatest that does not lie above it
    Outcomes _outcomes;
};

/// Arithmetic and comparison of two numbers.
inline double operateOnNumbers(OpKind op, double a, double b)
{
    // clang-format off
    switch (op) {
    case OpKind::kPlus:
    case OpKind::kPlusPlus:     return a + b;
    case OpKind::kMinus:
    case OpKind::kMinusMinus:   return a - b;
    case OpKind::kMul:          return a * b;
    case OpKind::kDiv:          return a / b;
    case OpKind::kMod:          return wholeRemainder(a, b);
    case OpKind::kPow:          return std::pow(a, b);
    case OpKind::kNeg:          return -a;
    case OpKind::kEqual:
    case OpKind::kNotEqual:
    case OpKind::kLess:
    case OpKind::kGreater:
    case OpKind::kLessEqual:
    case OpKind::kGreaterEqual: return compareNumbers(sidesOf(op), a, b);
    }
    // clang-format on
    return 0;
}

/// Arithmetic and comparison of any two values. Most senseless pairs warn and give void.
ZizoValue operate(OpKind op, const ZizoValue& left, const ZizoValue& right);

}  // namespace vornic
