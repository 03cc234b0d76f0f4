/*
 * Wraps a field in another that alters its values: a filter chosen by name from a table of makers,
 * or a unit converter. makefilter checks the field and the type, then passes the remaining
 * arguments to the maker in the matching row. A maker that returns null makes it refuse the call
 * with that row's usage line. makeconverter leaves the choice of conversion to ConverterPField.
 */
#include "base/Option.h"
#include "fields/filters.h"
#include "functions/fields/arguments.h"
#include "functions/fields/fieldFunctions.h"
#include "functions/tables/tableUtilities.h"

namespace vornic {
namespace {

constexpr const char* kName = "makefilter";

// Each maker gets the arguments after the type, and gives null if they are wrong.

Ref<PField> makeClip(PField* inner, Args args)
{
    // Only the lower limit is required. Without an upper one, a null goes to the filter in its
    // place.
    const auto min = parameterAt(args, 0);
    return min ? makeRef<ClipPField>(inner, min, parameterAt(args, 1)) : nullptr;
}

Ref<PField> makeConstrain(PField* inner, Args args)
{
    PField* table = fieldOf(argumentAt(args, 0));
    const auto strength = parameterAt(args, 1);
    // The table has to be a real table field, whereas the strength may also be a plain number.
    return is_table(table) && strength ? makeRef<ConstrainPField>(inner, table, strength) : nullptr;
}

Ref<PField> makeDelay(PField* inner, Args args)
{
    const auto time = parameterAt(args, 0);
    return time ? makeRef<DelayPField>(inner, resetval.load(), time) : nullptr;
}

Ref<PField> makeFitRange(PField* inner, Args args)
{
    const auto min = parameterAt(args, 0), max = parameterAt(args, 1);
    // Any other third argument, even a misspelt string, quietly selects the unipolar source.
    const bool bipolar = argumentAt(args, 2) == "bipolar";
    const auto source = bipolar ? RangePField::BipolarSource : RangePField::UnipolarSource;
    return min && max ? makeRef<RangePField>(inner, min, max, source) : nullptr;
}

/// Halfway between the extremes of a table; any other field is taken to run from 0 to 1.
double midpoint(PField* field)
{
    if (!is_table(field))
        return 0.5;
    // A table whose values run from -1 to 3 gives 1.
    const auto [min, max] = get_table_bounds(field->table());
    return (min + max) / 2;
}

Ref<PField> makeInvert(PField* inner, Args args)
{
    // Without an argument the centre is computed once, here, and stays constant. A centre that is
    // given may be a field and move.
    const auto center = fieldOrConstant(args.empty() ? Arg(midpoint(inner)) : args[0]);
    return center ? makeRef<InvertPField>(inner, center) : nullptr;
}

Ref<PField> makeMap(PField* inner, Args args)
{
    PField* table = fieldOf(argumentAt(args, 0));
    // These are plain numbers read once, not fields. Giving inputMin alone leaves inputMax at 1.
    const double min = argumentAt(args, 1).number(), max = args.size() > 2 ? args[2].number() : 1;
    return is_table(table) ? makeRef<MapPField>(inner, table, min, max) : nullptr;
}

Ref<PField> makeQuantize(PField* inner, Args args)
{
    const auto quantum = parameterAt(args, 0);
    return quantum ? makeRef<QuantizePField>(inner, quantum) : nullptr;
}

Ref<PField> makeSmooth(PField* inner, Args args)
{
    const auto lag = parameterAt(args, 0);
    // The lag may be a field that changes, but the starting value is a number fixed when the
    // filter is made.
    const double initialValue = argumentAt(args, 1).number();
    return lag ? makeRef<SmoothPField>(inner, resetval.load(), lag, initialValue) : nullptr;
}

// One row ties a type's name to its usage text and its maker, so that messages and lookup cannot
// drift apart.
struct FilterType {
    const char *name, *parameters;
    Ref<PField> (*make)(PField* inner, Args args);

    std::string usage() const
    {
        return formatted("filt = makefilter(pfield, \"%s\"%s)", name, parameters);
    }
};

// A new type needs only a maker and a row here: makefilter searches this list and fullUsage prints
// it. The parameter text begins with its own comma or space, because usage() puts it straight
// after the quoted name.
constexpr FilterType kFilterTypes[] = {
    {"clip", ", min[, max]", makeClip},
    {"constrain", ", table, strength", makeConstrain},
    {"delay", ", time", makeDelay},
    {"fitrange", ", min, max [, \"bipolar\"]", makeFitRange},
    {"invert", " [, center]", makeInvert},
    {"map", ", transferTable[, inputMin, inputMax]", makeMap},
    {"quantize", ", quantum", makeQuantize},
    {"smooth", ", lag [, initval]", makeSmooth},
};

std::string fullUsage()
{
    std::string text;
    // The text is empty only on the first pass, so every later entry is preceded by "OR".
    for (const FilterType& type : kFilterTypes)
        text += (text.empty() ? "\n   usage: " : "OR\n   usage: ") + type.usage() + "\n";
    return text;
}

}  // namespace

Handle makefilter(Args args)
{
    PField* inner = fieldOf(argumentAt(args, 0));
    if (!inner || !argumentAt(args, 1).isString())
        return noHandle(kName, fullUsage());
    for (const FilterType& type : kFilterTypes) {
        if (args[1] == type.name) {
            // The field and the type are dropped, so each maker counts its own arguments from 0.
            // The string test above has shown that there are at least two to drop.
            const auto filter = type.make(inner, args.subspan(2));
            return filter ? fieldHandle(filter)
                          : refuseArguments(nullptr, "Usage: " + type.usage());
        }
    }
    // Reached only when no row matched; a known type with bad arguments has already returned with
    // its own usage line.
    return noHandle(kName, formatted("Unsupported filter type \"%s\".", args[1].string()));
}

Handle makeconverter(Args args)
{
    constexpr const char* kCaller = "makeconverter";
    PField* inner = fieldOf(argumentAt(args, 0));
    const char* type = argumentAt(args, 1).string();
    if (!inner)
        return refuseArguments(kCaller, "First argument must be a valid pfield handle.");
    // Has to precede the lookup and the message below, which both use the string.
    if (!type)
        return refuseArguments(kCaller, "Second argument must be a string giving converter type, "
                                        "e.g. \"ampdb\", \"cpsoct\".");
    const auto conversion = ConverterPField::named(type);
    if (!conversion)
        return refuseArguments(kCaller, formatted("Invalid converter type \"%s\".", type));
    return fieldHandle(makeRef<ConverterPField>(inner, conversion));
}

}  // namespace vornic
