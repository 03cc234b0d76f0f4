/*
 * Random numbers for scores, fed by two separate generators. rrand, which m_srand seeds, drives
 * the uniform draws, ranges, chances and picks; the rand48 in `state` drives the shaped
 * distributions from m_lowrand down to m_prob, and no function here reseeds it. Spray tables sit
 * in `state` too, and m_spray_init must set one up before m_get_spray uses it. Changing the order
 * or number of draws changes what a seeded score produces.
 */
#include "functions/randomNumbers.h"

#include "dsp/procedural/random.h"
#include "dsp/timeSeed.h"
#include "fields/Random.h"
#include "functions/arithmetic.h"
#include "functions/refuse.h"

#include <array>
#include <cstdint>
#include <random>

namespace vornic {
namespace {

constexpr int kSprayTables = 32, kMaxSpraySize = SprayState::kMostSlots;

/// The generator of drand48(). The system's own is shared with the host and does not start from the
/// same state everywhere.
using Rand48 = std::linear_congruential_engine<uint64_t, 0x5DEECE66D, 0xB, uint64_t{1} << 48>;

struct {
    Rand48 rand48{0x1234ABCD330E};
    std::array<SprayState, kSprayTables> slist;
} state;

double draw48()
{
    // The state is below 2^48, which a double holds exactly, so the result is at least 0 and below
    // 1.
    return static_cast<double>(state.rand48()) / Rand48::modulus;
}

/// Negative seeds wrap around.
uint32_t toSeed(float seed)
{
    // Goes by way of 64 bits, since converting a negative float straight to unsigned is undefined:
    // -1 becomes 4294967295.
    return static_cast<uint32_t>(saturate<int64_t>(seed));
}

struct Range {
    double smaller, larger;

    /// Runs downwards as the draw rises; seeded pieces depend on that.
    double draw() const
    {
        const double u = m_random();
        // For 0 to 8, a draw of 0.25 gives 6.
        return (1 - u) * larger + smaller * u;
    }
};

Range rangeOf(const char* name, Doubles bounds)
{
    if (bounds.empty() || bounds.size() > 2)
        refuse(name, formatted("Usage: %s([min,] max)\nDefault <min> is zero\n", name));
    const double other = bounds.size() == 2 ? bounds.front() : 0;
    // Bounds may come in either order, and a lone -5 means -5 to 0.
    return {std::min(other, bounds.back()), std::max(other, bounds.back())};
}

/// The numbers among the arguments and in their lists, in order.
Array flatten(const char* name, Args args)
{
    Array values;
    for (const Arg& arg : args) {
        if (arg.isNumber())
            values.push_back(arg.number());
        else if (arg.isArray())
            values.insert(values.end(), arg.array().begin(), arg.array().end());
        else
            refuse(name, "Arguments must be numbers or arrays of numbers");
        if (values.size() >= kMaxArguments)
            refuse(name, formatted("Exceeded maximum number of arguments (%d)", kMaxArguments));
    }
    return values;
}

SprayState& sprayTable(const char* name, int table)
{
    if (table < 0 || table >= kSprayTables)
        refuse(name, formatted("Spray table number must be between 0 and %d.", kSprayTables - 1));
    return state.slist[table];
}

/// Draws around `mid` until a value lies within the bounds; gives `mid` if none ever seems to.
double scatter(double low, double mid, double high, double exponent)
{
    constexpr int kMaxDraws = 100'000;
    // The farther bound sets the range: for a mid of 0.2 between 0 and 1 it is 0.8. Values outside
    // the bounds are drawn again, and the cap on draws ends the loop when the bounds admit
    // nothing, as with low above high.
    const double range = std::max(high - mid, mid - low);
    for (int i = 0; i < kMaxDraws; ++i) {
        const double value = mid + offsetAround(draw48, range, exponent);
        if (value >= low && value <= high)
            return value;
    }
    return mid;
}

}  // namespace

double m_rand()
{
    return rrand();
}

double m_random()
{
    return rrand() * 0.5 + 0.5;
}

double m_srand(std::optional<float> seed)
{
    if (seed) {
        srrand(toSeed(*seed));
        return 0;
    }
    const unsigned microseconds = timeSeed();
    vornic_advise("srand", "Seed initialized internally with value %u", microseconds);
    srrand(microseconds);
    return 0;
}

double m_irand(Doubles bounds)
{
    return rangeOf("irand", bounds).draw();
}

double m_trand(Doubles bounds)
{
    // Pulled in by a hair, a whole bound is never reached.
    constexpr double kHair = 1e-10;
    Range range = rangeOf("trand", bounds);
    // trand(5) thus gives 0 to 4, and trand(-3, 3) gives -2 to 2. A positive lower bound stays as
    // it is: trand(2, 5) gives 2, 3 or 4.
    if (range.larger > 0)
        range.larger -= kHair;
    if (range.smaller < 0)
        range.smaller += kHair;
    return m_trunc(range.draw());
}

double m_chance(Singles rollsAndSides)
{
    if (rollsAndSides.size() != 2)
        refuse("chance", "Usage: chance(num_rolls, num_sides)\n");
    const float rolls = rollsAndSides[0], sides = rollsAndSides[1];
    // One roll with four sides succeeds for draws up to 0.25. Zero sides give 0 and take no draw.
    return sides != 0 && std::min(sides, rolls) / sides >= m_random();
}

double pickrand(Args args)
{
    const Array values = flatten("pickrand", args);
    if (values.empty())
        refuse("pickrand", "Must have at least one value to choose from!");
    // With four values, a draw of 0.5 gives 1.999999 and so index 1, a draw of 1 gives index 3,
    // and a draw of 0 falls just below 0 and truncates to index 0.
    const auto place = static_cast<float>(static_cast<double>(values.size()) * m_random() - 1e-6);
    return values[saturate(place)];
}

double pickwrand(Args args)
{
    const auto requirePairs = [](size_t count) {
        if (count == 0 || count % 2)
            refuse("pickwrand", "Arguments must be in <value, probability> pairs!");
    };
    // Counted before flattening and again after, since two lists pass here but may hold an odd
    // number of values together.
    requirePairs(args.size());
    const Array pairs = flatten("pickwrand", args);
    if (pairs.size() < 2) {
        // Two empty lists end here, and the draw still moves the sequence on as a real pick would.
        rrand();
        return 0;
    }
    requirePairs(pairs.size());

    float total = 0;
    for (size_t i = 1; i < pairs.size(); i += 2)
        total += pairs[i];
    // Weights need not add up to 1. For 10 with weight 1 and 20 with weight 3, a draw of 0.2 gives
    // 0.8 and picks 10, while 0.5 gives 2 and picks 20.
    const float target = total * static_cast<float>(m_random());

    float sum = 0;
    for (size_t i = 1; i < pairs.size(); i += 2) {
        sum += pairs[i];
        if (target <= sum)
            return pairs[i - 1];
    }
    // `sum` ends equal to `total`, so this is reached with weights such as negative ones.
    return pairs[pairs.size() - 2];
}

double m_spray_init(int table, int size, float seed)
{
    auto& chooser = sprayTable("spray_init", table);
    if (size < 2 || size > kMaxSpraySize)
        refuse("spray_init",
               formatted("Spray table size must be between 2 and %d.", kMaxSpraySize));
    sprayinit(chooser, size, toSeed(seed));
    return 0;
}

double m_get_spray(int table)
{
    auto& chooser = sprayTable("get_spray", table);
    if (chooser.size == 0)
        refuse("get_spray", formatted("Spray table number %d was not initialized.", table));
    return spray(chooser);
}

double m_lowrand()
{
    // The smaller of two draws leans towards 0, with a mean of 1/3.
    return std::min(draw48(), draw48());
}

double m_highrand()
{
    return std::max(draw48(), draw48());
}

double m_trirand()
{
    return (draw48() + draw48()) / 2;
}

double m_gaussrand()
{
    constexpr double kMean = 0.5, kDeviation = 0.1, kMaxDeviations = 5;
    for (;;) {
        const double a = 2 * draw48() - 1;
        const double b = 2 * draw48() - 1;
        const double s = a * a + b * b;
        // The polar method needs a point inside the unit circle but not at its centre, where the
        // logarithm would be infinite.
        if (s <= 0 || s > 1)
            continue;
        const double normal = b * std::sqrt(-2 * std::log(s) / s);
        // Anything beyond 5 deviations is drawn again, which keeps the result between 0 and 1.
        if (std::abs(normal) <= kMaxDeviations)
            return normal * kDeviation + kMean;
    }
}

double m_prob(Doubles arguments)
{
    if (arguments.size() == 4)
        return scatter(arguments[0], static_cast<float>(arguments[1]), arguments[2], arguments[3]);

    const double mid = arguments.empty() ? 0 : arguments[0];
    const double tight = arguments.size() < 2 ? 0 : arguments[1];
    // Has to come before the exponent is worked out, as the logarithm of 1 is 0 and would be the
    // divisor. Below 1, 0.5 gives an exponent of 1 and 0.25 gives 0.5.
    if (tight >= 1)
        return mid;
    return tight > 0 ? scatter(0, mid, 1, -std::numbers::ln2 / std::log(tight)) : 0;
}

}  // namespace vornic
