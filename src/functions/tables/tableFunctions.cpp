/*
 * The score functions that take a table handle and measure, read, copy, print or plot it. Each
 * checks its arguments first and reports a bad one through die(), whose result it returns, while
 * copytable() ends in badParameter() because it owes its caller a handle. The three statistics and
 * the length share measure(), which does the checking for them. The source table is only read;
 * copytable() puts its result in a new field.
 */
#include "functions/tables/tableFunctions.h"

#include "base/Stream.h"
#include "base/messages.h"
#include "base/numeric.h"
#include "functions/tables/plot.h"
#include "functions/tables/tableUtilities.h"

#include <cerrno>
#include <cstring>

namespace vornic {
namespace {

/// A table has an array even when it is empty; a field that wraps one offers the table's.
bool hasArray(PField* field)
{
    return dynamic_cast<TablePField*>(field) || is_table(field);
}

// `measurement` runs only on a field that hasArray() has accepted, so it may use the reference
// freely. A null field fails there too, as both of its tests turn null down.
double measure(const char* name, Args args, double (*measurement)(PField&))
{
    if (args.size() != 1)
        return die(name, "Takes only one argument: a valid table handle.");
    PField* table = fieldOf(args[0]);
    if (!hasArray(table))
        return die(name, "Argument must be a valid table handle.");
    return measurement(*table);
}

}  // namespace

double tablelen(Args args)
{
    return measure("tablelen", args, [](PField& field) -> double { return field.values(); });
}

// An empty table is a valid argument here and yields the largest double, the starting value of the
// search; tablemax() yields the lowest.
double tablemin(Args args)
{
    return measure("tablemin", args,
                   [](PField& field) { return get_table_bounds(field.table()).min; });
}

double tablemax(Args args)
{
    return measure("tablemax", args,
                   [](PField& field) { return get_table_bounds(field.table()).max; });
}

double tablemean(Args args)
{
    return measure("tablemean", args, [](PField& field) { return get_table_mean(field.table()); });
}

double samptable(Args args)
{
    constexpr const char* kName = "samptable";
    constexpr const char* kUsage = "Usage: value = samptable(table, [interp,] index)";
    if (args.size() < 2 || args.size() > 3)
        return die(kName, kUsage);
    PField* table = fieldOf(args[0]);
    if (!table)
        return die(kName, "NULL table argument");
    if (args[1].isString() && args[1] != "interp" && args[1] != "nointerp")
        return die(kName, "<interp> can be \"interp\" or \"nointerp\".");
    // The index follows the optional word. If the word is the last argument, back() is that word
    // itself and the number test below refuses it.
    const Arg& indexArg = args[1].isString() ? args.back() : args[1];
    if (!indexArg.isNumber())
        return die(kName, kUsage);
    const double index = indexArg.number();
    // Written as a negation so that NaN, which fails every comparison, is refused as well.
    if (!(index >= 0))
        return die(kName, "Index must be zero or greater.");

    // Without interpolation the index goes in as a whole slot number. Otherwise it becomes a
    // fraction of the way from the first slot to the last: index 2 of 5 slots is 2 / 4 = 0.5. A
    // table of one slot has no such distance, and 0 avoids the division by zero.
    if (args[1] == "nointerp")
        return table->doubleValue(saturate(index));
    const int last = table->values() - 1;
    return table->doubleValue(last > 0 ? index / last : 0.0);
}

Handle copytable(Args args)
{
    const auto refuse = [](const char* text) {
        die("copytable", "%s", text);
        return badParameter();
    };
    // No arguments at all give a null source, so the usage test below covers that case before
    // anything touches args[0] again.
    PField* source = args.empty() ? nullptr : fieldOf(args[0]);
    if (!source || args.size() > 3 || (args.size() > 1 && !args[1].isNumber()) ||
        (args.size() > 2 && !args[2].isString()))
        return refuse("Usage: newtable = copytable(table_to_copy[, newsize, [interp]])");
    const bool interpolate = args.size() < 3 || args[2] == "interp";
    if (!interpolate && args[2] != "nointerp")
        return refuse("Valid interpolation types: \"interp\", \"nointerp\"");

    const int length = args.size() > 1 ? saturate(args[1].number()) : source->values();
    if (length < 0)
        return refuse("Negative table size.");
    // The values are first copied out of the field, since resample_gen() needs them as one array.
    // It returns an empty vector if it can't allocate, which the size test catches, so both
    // failures reach the refusal at the end. A requested length of 0 passes the test and gives an
    // empty table.
    if (auto values = newTable(source->values())) {
        source->copyValues(values->data());
        std::vector<double> copy = resample_gen(*values, length, interpolate);
        if (std::ssize(copy) == length)
            return fieldHandle(makeRef<TablePField>(std::move(copy)));
    }
    return refuse("Not enough memory for the new table.");
}

double dumptable(Args args)
{
    constexpr const char* kName = "dumptable";
    if (args.empty() || args.size() > 2)
        return die(kName, "Usage: dumptable(table [, out_file])");
    PField* table = fieldOf(args[0]);
    if (!table)
        return die(kName, "First argument must be a handle to the table to dump.");

    // Declared out here so that the file stays open until the printing and flushing below are
    // done. While it is empty, the output is stdout.
    Stream file;
    if (args.size() == 2) {
        if (!args[1].isString())
            return die(kName, "Second argument must be output file name.");
        file = openStream(args[1].string(), "w+");
        if (!file)
            return die(kName, "Can't open file \"%s\": %s.", args[1].string(),
                       std::strerror(errno));
    }
    FILE* output = file ? file.get() : stdout;
    // Buffered output may fail only when it is flushed, so success needs both steps.
    const bool wrote = table->print(output) > 0;
    return wrote && flushed(output) ? 0 : -1;
}

double plottable(Args args)
{
    constexpr const char* kName = "plottable";
    if (args.empty() || args.size() > 3)
        return die(kName, "Usage: plottable(table [, pause] [, plot_commands])");
    PField* table = fieldOf(args[0]);
    if (!table)
        return die(kName, "First argument must be the table to plot.");

    // These defaults hold unless an argument replaces them. The type of an argument decides what
    // it sets, so pause and commands may come in either order, and the later of two numbers wins.
    Plot plot{.title = "Table", .commands = "with lines", .pause = 10};
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i].isNumber())
            plot.pause = saturate(args[i].number());
        else if (args[i].isString())
            plot.commands = args[i].string();
        else
            return die(kName, "%s argument can be pause length or plot commands.",
                       i == 1 ? "Second" : "Third");
    }
    // Made by the first call that gets this far and shared by the calls after it.
    static Plotter plotter(kName);
    return plotter.show(plot, [table](FILE* file) { return table->print(file) > 0; });
}

}  // namespace vornic
