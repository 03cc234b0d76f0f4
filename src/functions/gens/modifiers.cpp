/*
 * Operations on numbered function tables: two are added or multiplied, one is copied to another
 * slot, or one is changed where it stands. The last kind goes through modify, which lets a small
 * function work on a copy and then puts that copy in the same slot. Results reach a slot through
 * install alone, after the checks and the arithmetic, so a call refused before then leaves the
 * slots as they were.
 */
#include "base/functionTables.h"
#include "base/messages.h"
#include "functions/gens/genFunctions.h"
#include "functions/tables/tableUtilities.h"

#include <algorithm>
#include <cmath>

namespace vornic {
namespace {

using Table = std::span<const double>;

constexpr const char* kNoTable = "No function table defined for slot %d.";
constexpr const char* kNoSuchSlot = "No more simultaneous function tables available.";

/// Returns the table's length, or -1 after a fatal error.
int install(const char* name, int slot, std::vector<double> table)
{
    // Read before the move, which would leave nothing to measure.
    const int length = table.size();
    if (!install_gen(slot, std::move(table)))
        return die(name, "No more function tables available.");
    return length;
}

int combine_gens(int slot, int a, int b, bool normalized, PFieldBinaryOperator::Operator operation,
                 const char* name)
{
    if (slot == 0 || a == 0 || b == 0)
        return die(name, "Gen number pfields cannot be zero.");
    for (int source : {a, b})
        if (!isFunctionSlot(source))
            return die(name, "Gen number %d out of range.", source);
    if (!isFunctionSlot(slot))
        return die(name, kNoSuchSlot);
    for (int source : {a, b})
        if (functionTable(source).empty())
            return die(name, "Gen number %d doesn't exist.", source);

    // Both operations are commutative, so it does not matter which table is the longer.
    Table longer = functionTable(a), shorter = functionTable(b);
    // The shorter table is stretched to the longer one's length, so no point of the longer is
    // lost: 500 and 1000 points give 1000.
    if (longer.size() < shorter.size())
        std::swap(longer, shorter);
    std::vector<double> result = resample_gen(shorter, longer.size(), true);
    if (result.empty())
        return die(name, "Not enough memory for new function table.");
    std::ranges::transform(longer, result, result.begin(), operation);
    if (normalized)
        normalize(result);
    // The sources are views of installed tables and are read to the end before this line, so the
    // destination may be one of them.
    return install(name, slot, std::move(result));
}

/// Replaces a slot's table by a copy that `change` has worked on.
template <class Change>
int modify(const char* name, int slot, Change change)
{
    const Table source = functionTable(slot);
    if (source.empty())
        return die(name, kNoTable, slot);
    // Resampling to the same size without interpolation serves as the copy, so `change` does not
    // touch the installed table.
    std::vector<double> table = resample_gen(source, source.size(), false);
    if (table.empty())
        return die(name, "No memory for new function table.");
    change(table);
    return install(name, slot, std::move(table));
}

template <class Function>
int modifyEach(const char* name, int slot, Function function)
{
    return modify(name, slot, [&](std::span<double> table) {
        std::ranges::transform(table, table.begin(), function);
    });
}

}  // namespace

int addgens(int slot, int a, int b, int normalized)
{
    return combine_gens(slot, a, b, normalized, AddPField::Add, "addgens");
}

int multgens(int slot, int a, int b, int normalized)
{
    return combine_gens(slot, a, b, normalized, MultPField::Mult, "multgens");
}

int copygen(int slot, int sourceSlot, std::optional<int> size, std::optional<int> interpolation)
{
    constexpr const char* kName = "copygen";
    const Table source = functionTable(sourceSlot);
    if (source.empty())
        return die(kName, kNoTable, sourceSlot);
    if (!isFunctionSlot(slot))
        return die(kName, kNoSuchSlot);
    const int length = size.value_or(source.size()), interpolate = interpolation.value_or(1);
    if (interpolate != 0 && interpolate != 1)
        return die(kName, "The interpolation flag must be 0 or 1.");

    std::vector<double> copy = resample_gen(source, length, interpolate);
    if (std::ssize(copy) != length)
        return die(kName, "No memory to copy the gen in slot %d.", sourceSlot);
    return install(kName, slot, std::move(copy));
}

int offsetgen(int slot, float offset)
{
    return modifyEach("offsetgen", slot, [offset](double value) { return value + offset; });
}

int scalegen(int slot, float factor)
{
    return modifyEach("scalegen", slot, [factor](double value) { return value * factor; });
}

int invertgen(int slot)
{
    const TableBounds bounds = get_table_bounds(functionTable(slot));
    // Mirrors each value about the middle of the table's range: with bounds 0.2 and 1, 0.5 becomes
    // 0.7.
    return modifyEach("invertgen", slot,
                      [&](double value) { return bounds.max + bounds.min - value; });
}

int reversegen(int slot)
{
    return modify("reversegen", slot, std::ranges::reverse);
}

int shiftgen(int slot, int shift)
{
    constexpr const char* kName = "shiftgen";
    const int length = functionTable(slot).size();
    if (length == 0)
        return die(kName, kNoTable, slot);
    if (shift > length || shift < -length)
        return die(kName, "You can't shift by more than the table size.");
    // Holds for 0 and for a full turn either way; the table then stays installed as it is.
    if (shift % length == 0) {
        vornic_advise(kName, "Your shift of %d has no effect on the table!", shift);
        return length;
    }
    return modify(kName, slot, [=](std::span<double> table) {
        // A positive shift moves values towards the end, and those pushed off it return at the
        // start. With 8 points, a shift of 3 makes point 5 the first and -3 makes point 3 the
        // first; for -3 the remainder brings 11 back into the table.
        std::rotate(table.begin(), table.begin() + (length - shift) % length, table.end());
    });
}

int quantizegen(int slot, float quantum)
{
    constexpr const char* kName = "quantizegen";
    if (functionTable(slot).empty())
        return die(kName, kNoTable, slot);
    // Written as a negation so that NaN is refused too.
    if (!(quantum > 0))
        return die(kName, "Quantum must be greater than zero.");
    // Values go to the nearest multiple, halves away from zero: a quantum of 0.25 turns 0.3 into
    // 0.25 and 0.375 into 0.5.
    return modifyEach(kName, slot,
                      [quantum](double value) { return quantum * std::round(value / quantum); });
}

}  // namespace vornic
