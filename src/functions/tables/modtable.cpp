/*
 * Wraps a table in a field that presents it joined, drawn on, scaled, reversed or shifted.
 * modtable finds the operation by name in a list and hands its maker the table and the remaining
 * arguments. A maker signals wrong arguments with null and leaves the message to modtable, which
 * shows that operation's usage; if no operation matches, it shows the usage of them all.
 */
#include "base/messages.h"
#include "base/numeric.h"
#include "fields/tableWrappers.h"
#include "functions/tables/tableFunctions.h"
#include "functions/tables/tableUtilities.h"

namespace vornic {
namespace {

// Each takes the arguments after the operation's name, and gives null if they have the wrong form.

Ref<PField> concat(PField* table, Args args)
{
    if (args.empty() || !is_table(fieldOf(args[0])))
        return nullptr;
    return makeRef<ConcatTablePField>(table, fieldOf(args[0]));
}

Ref<PField> draw(PField* table, Args args)
{
    const bool literal = !args.empty() && args[0] == "literal";
    // The flag counts as 0 or 1, so this drops the word "literal" if it was there and leaves
    // index, value and width in fixed places.
    args = args.subspan(literal);
    if (args.size() < 2)
        return nullptr;
    const Ref<PField> index = fieldOrConstant(args[0]), value = fieldOrConstant(args[1]);
    const Ref<PField> width = fieldOrConstant(args.size() > 2 ? args[2] : 0);
    if (!index || !value || !width)
        return nullptr;
    return makeRef<DrawTablePField>(table, literal, index, value, width);
}

Ref<PField> scaleToPeak(PField* table, Args args)
{
    constexpr double kInPlaceOfZero = 0.00001;
    const double peak = args.empty() ? 1 : args[0].number();
    // The multiplier is the inverse of this. With a largest magnitude of 0.5 and a peak of 2,
    // excess is 0.25 and the table is multiplied by 4. The magnitude is measured once, during the
    // call.
    const double excess = largestMagnitude(table->table()) / (peak == 0 ? kInPlaceOfZero : peak);
    // A silent table has no factor that could bring it to a peak, and 1 / 0 would be infinite, so
    // it comes back unchanged.
    if (excess == 0)
        return table;
    return makeRef<MultPField>(table, makeRef<ConstPField>(1 / excess));
}

Ref<PField> reverse(PField* table, Args)
{
    return makeRef<ReversePField>(table);
}

Ref<PField> shift(PField* table, Args args)
{
    if (args.empty() || !args[0].isNumber())
        return nullptr;
    return makeRef<ShiftPField>(table, saturate(args[0].number()));
}

struct Operation {
    const char* name;
    const char* arguments;
    Ref<PField> (*make)(PField* table, Args args);

    std::string usage() const
    {
        return formatted("table = modtable(table, \"%s\"%s)", name, arguments);
    }
};

// The argument text follows the operation's name directly in the usage line, so it brings its own
// comma.
constexpr Operation kOperations[] = {
    {"concat", ", table2", concat},
    {"draw", ", [\"literal\",] index, value[, width]", draw},
    {"normalize", " [, peak]", scaleToPeak},
    {"reverse", "", reverse},
    {"shift", ", shift", shift},
};

}  // namespace

Handle modtable(Args args)
{
    std::string usages;
    for (const Operation& operation : kOperations) {
        // The count is tested first because the rest reads the first two arguments.
        if (args.size() >= 2 && is_table(fieldOf(args[0])) && args[1] == operation.name) {
            if (const Ref<PField> field = operation.make(fieldOf(args[0]), args.subspan(2)))
                return fieldHandle(field);
            die(nullptr, "Usage: %s", operation.usage().c_str());
            return badParameter();
        }
        // Collects the usages passed on the way, so the full list is ready if the loop ends
        // without a match.
        usages += (usages.empty() ? "\n   usage: " : "OR\n   usage: ") + operation.usage() + "\n";
    }
    die("modtable", "%s", usages.c_str());
    return badParameter();
}

}  // namespace vornic
