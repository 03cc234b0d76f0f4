// What the operators do with each pair of types.
#pragma once

#include "base/numeric.h"
#include "zizo/ZizoValue.h"

#include <cmath>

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

[[noreturn]] void refuseZeroDivisor();

/// The whole part of a divisor, as wholeRemainder() takes it.
inline int64_t wholeDivisor(double b)
{
    return saturate<int64_t>(b);
}

/// Of the whole part of `a` and a divisor from wholeDivisor(). A divisor of 0 is a score error.
inline double remainderByWhole(double a, int64_t divisor)
{
    if (divisor == 0)
        refuseZeroDivisor();
    if (divisor == -1)
        return 0;
    const auto dividend = saturate<int64_t>(a);
    // Where both fit, a 32-bit division gives the same remainder in a fraction of the time.
    constexpr auto fits = [](int64_t x) { return x == static_cast<int32_t>(x); };
    if (fits(dividend) && fits(divisor))
        return static_cast<double>(static_cast<int32_t>(dividend) % static_cast<int32_t>(divisor));
    return static_cast<double>(dividend % divisor);
}

/// Of the operands' whole parts. A divisor without one is a score error.
inline double wholeRemainder(double a, double b)
{
    return remainderByWhole(a, wholeDivisor(b));
}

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
    case OpKind::kEqual:        return cmp(a, b) == 0;
    case OpKind::kNotEqual:     return cmp(a, b) != 0;
    case OpKind::kLess:         return cmp(a, b) < 0;
    case OpKind::kGreater:      return cmp(a, b) > 0;
    case OpKind::kLessEqual:    return cmp(a, b) <= 0;
    case OpKind::kGreaterEqual: return cmp(a, b) >= 0;
    }
    // clang-format on
    return 0;
}

/// Arithmetic and comparison of any two values. Most senseless pairs warn and give void.
ZizoValue operate(OpKind op, const ZizoValue& left, const ZizoValue& right);

}  // namespace vornic
