/*
 * Turns a score's maketable call into a table field. The call's options and length are read first,
 * then one vector of zeros passes through the dispatcher to the builder that the type selects, is
 * normalised if wanted, and moves into the field. A dynamic call skips the builder and stores its
 * type, length and arguments as numbers in a table. Resolving that record later rebuilds the
 * arguments and sends them through the same dispatcher, so both routes share the checks and the
 * builders.
 */
#include "functions/tables/maketable.h"

#include "base/messages.h"
#include "base/numeric.h"
#include "functions/tables/tableTypes.h"
#include "functions/tables/tableUtilities.h"

#include <algorithm>

namespace vornic {
namespace {

constexpr const char* kName = "maketable";
// Limits the length asked for in a call or a record. Builders that size the table from their data
// are not held to it here.
constexpr int kMaxLength = 1'000'000;

struct TableType {
    int code;  // the number of the generator that makes the same shape, where there is one
    const char* name;
    TableBuilder* build;
    bool anyLength = false;  // otherwise at least 2
};

// Names and codes must stay unique, since findType returns the first row that matches. Rows marked
// as any length may receive an empty table, so their builders have to cope with one.
constexpr TableType kTypes[] = {
    {0, "textfile", buildTextFile},
    {1, "soundfile", buildSoundFile, true},
    {2, "literal", buildLiteral, true},
    {3, "datafile", buildDataFile, true},
    {4, "curve", buildCurve},
    {5, "expbrk", buildExpbrk},
    {6, "line", buildLine},
    {7, "linebrk", buildLinebrk},
    {8, "spline", buildSpline},
    {9, "wave3", buildWave3},
    {10, "wave", buildWave},
    {17, "cheby", buildCheby},
    {20, "random", buildRandom, true},  // which checks its arguments first, then the length
    {25, "window", buildWindow},
    {26, "linestep", buildLinestep},
};

/// The type that a name or a code stands for, or null.
const TableType* findType(const Arg& type)
{
    for (const TableType& row : kTypes)
        if (type.isNumber() ? saturate(type.number()) == row.code : type == row.name)
            return &row;
    return nullptr;
}

/// The arguments with each list spread into its numbers; nothing after a fatal error.
std::optional<std::vector<Arg>> spread(Args args)
{
    std::vector<Arg> cells;
    for (const Arg& arg : args) {
        // Checked before the copy, so the list does not grow past the limit. A list counts as its
        // size, an empty one as nothing.
        if (cells.size() + (arg.isArray() ? arg.array().size() : 1) > kMaxArguments) {
            die(kName, "Exceeded maximum number of arguments (%d)", kMaxArguments);
            return std::nullopt;
        }
        if (arg.isArray())
            cells.insert(cells.end(), arg.array().begin(), arg.array().end());
        else
            cells.push_back(arg);
    }
    return cells;
}

struct Options {
    bool normalize = true;
    bool dynamic = false;
    TablePField::Interpolator interpolator = TablePField::Interpolate1stOrder;

    /// False if there is no such option.
    bool apply(std::string_view option)
    {
        if (option == "norm" || option == "nonorm")
            normalize = option == "norm";
        else if (option == "interp")
            interpolator = TablePField::Interpolate1stOrder;
        else if (option == "nointerp")
            interpolator = TablePField::Truncate;
        else if (option == "interp2")
            interpolator = TablePField::Interpolate2ndOrder;
        else if (option == "dynamic")
            dynamic = true;
        else
            return false;
        return true;
    }
};

/// Opens a dynamic table's record, and stands in it for each string among the arguments.
constexpr double kMarker = 0.787878;
// The layout that makeRecord writes and resolveDynamicTable reads. A call of type "line" with
// length 1000 and arguments 0, 0, 1, 1 is stored as marker, 6, 4, 1000, 0, 0, 1, 1.
enum RecordSlot { kMarkerSlot, kCodeSlot, kCountSlot, kLengthSlot, kFirstArgumentSlot };

Handle makeRecord(const Arg& typeArg, double length, Args arguments, std::vector<double> table)
{
    const auto cells = spread(arguments);
    if (!cells)
        return nullptr;
    // The record lives in a table of the length asked for, so the four leading slots and the
    // arguments must fit: 4 arguments need a length of at least 8.
    const size_t needed = kFirstArgumentSlot + cells->size();
    if (table.size() < needed) {
        die(kName, "This dynamic table needs a length of at least %zu.", needed);
        return nullptr;
    }
    const TableType* type = findType(typeArg);
    table[kMarkerSlot] = kMarker;
    // An unknown type is stored as -1 and is reported when the record is resolved, not here.
    table[kCodeSlot] = type ? type->code : -1;
    table[kCountSlot] = cells->size();
    table[kLengthSlot] = length;
    std::ranges::transform(*cells, table.begin() + kFirstArgumentSlot, [](const Arg& cell) {
        return cell.isString() ? kMarker : cell.number();
    });
    // Truncation keeps the slots from being blended when read, which would spoil the marker and
    // the counts.
    return fieldHandle(makeRef<TablePField>(std::move(table), TablePField::Truncate));
}

/// The type that a record's code builds, by generator number: three of them draw lines. Null where
/// no type has that number.
const char* recordTypeName(double code)
{
    // The index is the code. Codes 18 and 24 have no row in kTypes but draw lines here, as 6 does.
    static constexpr const char* kNames[] = {
        "textfile", "soundfile", "literal", "datafile", "curve",  "expbrk",  "line",
        "linebrk",  "spline",    "wave3",   "wave",     nullptr,  nullptr,   nullptr,
        nullptr,    nullptr,     nullptr,   "cheby",    "line",   nullptr,   "random",
        nullptr,    nullptr,     nullptr,   "line",     "window", "linestep"};
    const int index = saturate(code);
    return index >= 0 && index < std::ssize(kNames) ? kNames[index] : nullptr;
}

Handle usage()
{
    die(kName, "\n\t usage: table = maketable(type, [option, ] length, ...)");
    return nullptr;
}

}  // namespace

std::vector<double> numbersOf(Args args)
{
    // One number for each argument, in the same position, so builders can index both lists alike.
    std::vector<double> numbers(args.size());
    std::ranges::transform(args, numbers.begin(), &Arg::number);
    return numbers;
}

int refuseShortTable(const char* caller)
{
    return die(caller, "Table length must be at least 2.");
}

// The order of the checks decides which error is reported: an unknown name, an argument that is
// neither name nor number, too many arguments, then an unknown code.
int _dispatch_table(const Arg& typeArg, Args arguments, std::vector<double>& table)
{
    const TableType* type = findType(typeArg);
    if (typeArg.isString() && !type)
        return die(kName, "Invalid table type string \"%s\"", typeArg.string());
    if (!typeArg.isString() && !typeArg.isNumber())
        return die(kName, "First argument must be a number or string.");
    const auto cells = spread(arguments);
    if (!cells)
        return -1;
    if (!type)
        return die(kName, "Invalid table type.");

    // Holds the text behind the pointer that the builder gets, so it must live until the builder
    // returns.
    const std::string caller = formatted("maketable (%s)", type->name);
    if (!type->anyLength && table.size() < 2)
        return refuseShortTable(caller.c_str());
    return type->build(*cells, table, caller.c_str());
}

Handle maketable(Args args)
{
    if (args.size() < 3)
        return usage();

    Options options;
    Args rest = args.subspan(1);
    // Strings after the type are options until the first argument that is not a string, which must
    // be the length. If two options conflict, the later one wins.
    for (; !rest.empty() && rest[0].isString(); rest = rest.subspan(1)) {
        if (!options.apply(rest[0].string())) {
            die(kName, "Invalid string option \"%s\".", rest[0].string());
            return nullptr;
        }
    }
    if (rest.empty() || !rest[0].isNumber())
        return usage();

    const int length = saturate(rest[0].number());
    if (length < 0) {
        die(kName, "Negative table size.");
        return nullptr;
    }
    if (length > kMaxLength)
        vornic_warn(kName, "Requesting larger than maximum table length.  Setting to %d.",
                    kMaxLength);
    // Zero is let through for the types that find their own length; the dispatcher refuses it for
    // the others.
    std::vector<double> table(std::min(length, kMaxLength));

    // A record must leave before normalising, which would scale its marker, code and counts. The
    // normalising and interpolation options are not kept in it.
    if (options.dynamic)
        return makeRecord(args[0], rest[0].number(), rest.subspan(1), std::move(table));
    if (_dispatch_table(args[0], rest.subspan(1), table) != 0)
        return badParameter();
    if (options.normalize)
        normalize(table);
    return fieldHandle(makeRef<TablePField>(std::move(table), options.interpolator));
}

Ref<PField> resolveDynamicTable(const Ref<PField>& field, double current)
{
    const auto slot = [&](int index) { return field->doubleValue(index); };
    if (slot(kMarkerSlot) != kMarker)
        return field;

    // Any table may happen to begin with the marker, so nothing else in it is taken on trust.
    const int room = std::min(field->values() - kFirstArgumentSlot, kMaxArguments);
    const auto count = checkedSize(slot(kCountSlot), room);
    const auto length = checkedSize(slot(kLengthSlot), kMaxLength);
    if (room < 0 || !count || !length) {
        die(kName, "Invalid dynamic table.");
        return nullptr;
    }
    std::vector<Arg> arguments;
    for (int i = 0; i < *count; ++i) {
        const double value = slot(kFirstArgumentSlot + i);
        // Restores the places where the call had strings.
        arguments.emplace_back(value == kMarker ? current : value);
    }
    std::vector<double> table(*length);
    const char* const type = recordTypeName(slot(kCodeSlot));
    // A code without a name is passed on as a number, so that the dispatcher reports it.
    if (_dispatch_table(type ? Arg(type) : Arg(slot(kCodeSlot)), arguments, table) != 0)
        return nullptr;
    return makeRef<TablePField>(std::move(table));
}

}  // namespace vornic
