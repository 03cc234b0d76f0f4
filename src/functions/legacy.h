// Lets an ordinary function serve as a score function of the older form. The type of each parameter
// says how its argument is read, which matters: scores depend on where precision is lost.
#pragma once

#include "base/LiveString.h"
#include "base/numeric.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

namespace vornic {

/// As a last parameter, all the remaining arguments.
using Singles = std::span<const float>;
using Doubles = std::span<const double>;

/// One argument of an older-form call, which converts to whatever the parameter asks for. An
/// argument that was not given is 0, null, or an empty optional.
struct LegacyArgument {
    const float* p;
    const double* pp;
    int left;  // the arguments from this one on

    template <class T>
    T as() const
    {
        const auto rest = static_cast<size_t>(std::max(left, 0));
        if constexpr (std::same_as<T, float>)
            return *p;
        else if constexpr (std::same_as<T, double>)
            return *pp;
        else if constexpr (std::integral<T>)
            return saturate<T>(*p);
        else if constexpr (std::same_as<T, const char*>)
            return numberToString(*pp);
        else if constexpr (std::same_as<T, Singles>)
            return {p, rest};
        else if constexpr (std::same_as<T, Doubles>)
            return {pp, rest};
        else
            return rest ? T(as<typename T::value_type>()) : std::nullopt;
    }
};

template <class Result, class... Parameters>
double callLegacy(Result (*function)(Parameters...), float p[], int n, double pp[])
{
    return [&]<int... kIndex>(std::integer_sequence<int, kIndex...>)->double
    {
        return function(
            LegacyArgument{p + kIndex, pp + kIndex, n - kIndex}.template as<Parameters>()...);
    }
    (std::make_integer_sequence<int, sizeof...(Parameters)>());
}

/// The LegacyFunction that calls `kFunction`. Parameters may be float, double, an integer (from the
/// float, truncated), const char* (null unless a string), an optional of those, Singles or Doubles.
template <auto kFunction>
double legacy(float p[], int n, double pp[])
{
    return callLegacy(kFunction, p, n, pp);
}

/// The LegacyFunction that calls a one-argument conversion at single precision, whatever it takes.
template <auto kConversion>
double ofSingle(float p[], int, double[])
{
    return kConversion(p[0]);
}

}  // namespace vornic
