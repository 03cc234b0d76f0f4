/*
 * Makes a field that draws random values from a named distribution, at a given frequency and
 * between two bounds. The first values of the bounds are checked and used to set up the generator,
 * while the fields themselves go on to RandomPField. The "prob" distribution takes two more
 * parameters, which moves the place of the optional seed.
 */
#include "base/Option.h"
#include "fields/modulators.h"
#include "functions/fields/arguments.h"
#include "functions/fields/fieldFunctions.h"

namespace vornic {
namespace {

constexpr const char* kName = "makerandom";

Handle usage()
{
    return noHandle(
        kName, "\n   usage: rand = makerandom(type, freq, min, max[, seed])"
               "\n          where <type> is \"linear\", \"low\", \"high\","
               "\n          \"triangle\", \"gaussian\" or \"cauchy\"\nOR"
               "\n   usage: rand = makerandom(\"prob\", freq, min, max, mid, tight[, seed])\n");
}

}  // namespace

Handle makerandom(Args args)
{
    // Positions in the argument list. The seed follows the last one in use: index 4 normally, or 6
    // for "prob".
    enum { kType, kFrequency, kMin, kMax, kMid, kTight };

    const char* type = argumentAt(args, kType).string();
    const auto distribution = distributionNamed(type ? type : "");
    const bool prob = distribution == Distribution::kProb;
    const auto frequency = parameterAt(args, kFrequency);
    const auto min = parameterAt(args, kMin), max = parameterAt(args, kMax);
    // For the other distributions this and the next stay null, so that a seed at index 4 is not
    // taken for a middle value.
    const auto mid = prob ? parameterAt(args, kMid) : nullptr;
    const auto tight = prob ? parameterAt(args, kTight) : nullptr;
    // Everything below dereferences these, so nothing may be read before this test.
    if (!distribution || !frequency || !min || !max || (prob && !(mid && tight)))
        return usage();

    // Reading moves a stateful field on, so each one is read a single time and the result is kept
    // for both the checks and the generator.
    const double firstMin = min->doubleValue(0), firstMax = max->doubleValue(0);
    const double firstMid = prob ? mid->doubleValue(0) : 0;
    const double firstTight = prob ? tight->doubleValue(0) : 0;
    // Only the first values are compared here, and equal bounds are allowed.
    if (firstMin > firstMax)
        return noHandle(kName, "<min> must be less than or equal to <max>.");
    // Other distributions have 0 here and pass.
    if (firstTight < 0)
        return noHandle(kName, "<tight> must be zero or greater.");

    const int seed = seedOrClock(argumentAt(args, (prob ? kTight : kMax) + 1).number());
    const auto generator =
        makeRandom(*distribution, firstMin, firstMax, firstMid, firstTight, seed);
    return fieldHandle(
        makeRef<RandomPField>(resetval.load(), generator, frequency, min, max, mid, tight));
}

}  // namespace vornic
