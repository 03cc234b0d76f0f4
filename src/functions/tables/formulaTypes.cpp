// The table types that come from a formula or a random generator.
#include "base/messages.h"
#include "fields/Random.h"
#include "functions/tables/shapes.h"
#include "functions/tables/tableTypes.h"
#include "functions/tables/waveforms.h"

#include <algorithm>

namespace vornic {
namespace {

// Returns the parameter status instead of the result of die, so callers can return this call
// directly.
int randomUsage(const char* caller)
{
    die(caller, "\n   usage: table = maketable(\"random\", size, type, min, max[, seed])\n"
                "          where <type> is \"linear\", \"low\", \"high\", \"triangle\", "
                "\"gaussian\", \"cauchy\"\nOR\n"
                "   usage: table = maketable(\"random\", size, \"prob\", min, max, mid, "
                "tight[, seed])\n");
    return VORNIC_PARAM_ERROR;
}

}  // namespace

// A string describes the wave by name or text and is handled elsewhere, under this caller's name.
// Numbers are the amplitudes of partials 1, 2, 3 and so on; with no arguments the table stays at
// zero.
int buildWave(Args args, std::vector<double>& table, const char* caller)
{
    if (!args.empty() && args[0].isString())
        return wavetable_from_string(args[0].string(), table, caller);
    fill_wave_table(numbersOf(args), table);
    return 0;
}

int buildWave3(Args args, std::vector<double>& table, const char* caller)
{
    if (args.size() % 3 != 0)
        return die(caller, "Incomplete <partial, amp, phase> triplet.");

    // Partial 0 is a constant, whatever its phase: a sine that stands still at its crest.
    std::vector<double> triplets = numbersOf(args);
    // The phase is in degrees, and sin(90°) = 1, so the triplet <0, 0.5, anything> adds exactly
    // its amplitude, 0.5, to the slots.
    for (size_t i = 0; i < triplets.size(); i += 3)
        if (triplets[i] == 0)
            triplets[i + 2] = 90;
    fillPartials(triplets, table);
    return 0;
}

int buildCheby(Args args, std::vector<double>& table, const char* caller)
{
    return fillChebyshev(numbersOf(args), table, caller);
}

int buildWindow(Args args, std::vector<double>& table, const char* caller)
{
    if (args.size() != 1)
        return die(caller, "Missing window type.");
    const Arg& type = args[0];
    // A name and its numeric code end in the same value. Whatever else was passed is left for
    // fillWindow to turn down, after which the kind of argument picks the message.
    const int code = type == "hanning"   ? kHanning
                     : type == "hamming" ? kHamming
                                         : saturate(type.number());
    if (fillWindow(code, table))
        return 0;
    if (type.isString())
        return die(caller, "Unsupported window type \"%s\".", type.string());
    if (type.isNumber())
        return die(caller, "Unsupported window type (%d).", code);
    return die(caller, "Window type must be string or numeric code.");
}

int buildRandom(Args args, std::vector<double>& table, const char* caller)
{
    // Positions in the argument list. kMid and kTight hold for "prob" alone; for the other types
    // position 3 is the optional seed.
    enum { kType, kMin, kMax, kMid, kTight };
    if (args.size() <= kMax)
        return randomUsage(caller);
    // The dispatcher does not check this type's length, so the check has to stand here, ahead of
    // the filling.
    if (table.size() < 2) {
        refuseShortTable(caller);
        return VORNIC_PARAM_ERROR;
    }
    if (!args[kType].isString() && !args[kType].isNumber())
        return die(caller, "Distribution type must be string or number.");
    const std::vector<double> numbers = numbersOf(args);
    // An unknown name gives an empty result and the usage text. A number is not checked here: an
    // unknown code gets as far as makeRandom, which returns null for it.
    const auto type = args[kType].isString() ? distributionNamed(args[kType].string())
                                             : Distribution(saturate(numbers[kType]));
    if (!type)
        return randomUsage(caller);
    // Bounds in the wrong order are swapped, so 5 and 2 become 2 and 5; equal bounds are refused.
    // minmax returns references into `numbers`, which must therefore outlive min and max.
    const auto [min, max] = std::minmax(numbers[kMin], numbers[kMax]);
    if (min == max)
        return die(caller, "<min> must be lower than <max>.");

    const bool focused = type == Distribution::kProb;
    // Both may lie past the end of the list, which is why they go through numberAt; the count is
    // checked below for "prob", the type that requires them.
    const double mid = numberAt(numbers, kMid), tight = numberAt(numbers, kTight);
    if (focused) {
        if (args.size() <= kTight)
            return randomUsage(caller);
        // The negated form refuses a NaN as well.
        if (!(mid >= min && mid <= max))
            return die(caller, "<mid> must be between <min> and <max>.");
        if (tight < 0)
            vornic_warn(caller, "<tight> must be zero or greater ... setting to zero.");
    }
    // The seed follows the last argument that the type requires: position 3 after <max>, or
    // position 5 after <tight>. A negative <tight>, warned of above, becomes zero in the call
    // below.
    const int seed = seedOrClock(numberAt(numbers, (focused ? kTight : kMax) + 1));
    const Ref<Random> random = makeRandom(*type, min, max, mid, std::max(0.0, tight), seed);
    if (!random)
        return die(caller, "Unsupported distribution type %d.", static_cast<int>(*type));
    std::ranges::generate(table, [&] { return random->value(); });
    return 0;
}

}  // namespace vornic
