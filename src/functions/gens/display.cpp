/*
 * Shows a function table as rows of index and value, printed or written to a file, or as a plot
 * made of characters or by a Plotter. fdump and fplot look up the slot and refuse an empty one
 * before they show anything. writeRows serves both the dump file and the plotter, so the two get
 * the same format.
 */
#include "base/Stream.h"
#include "base/functionTables.h"
#include "base/messages.h"
#include "dsp/procedural/oscillators.h"
#include "functions/gens/genFunctions.h"
#include "functions/tables/plot.h"

#include <array>

namespace vornic {
namespace {

constexpr const char* kRow = "%zu %.6f\n";

void writeRows(std::span<const double> table, FILE* file)
{
    for (size_t i = 0; i < table.size(); ++i)
        std::fprintf(file, kRow, i, table[i]);
}

/// What a step from one value to the next looks like in the band from `low` up to `high`.
char stroke(double value, double next, double low, double high)
{
    // The value lies in this band, so the mark tells where the line goes next. In a band from 0.1
    // to 0.2, a step from 0.15 to 0.5 gives a slash, and one from 0.15 to 0.18 a dash.
    if (value >= low && value < high)
        return next > high ? '/' : next < low ? '\\' : '-';
    // The value lies outside, so a bar appears only where the step crosses the whole band, as from
    // 0 to 0.5 with a band from 0.1 to 0.2.
    return (value < low && next > high) || (value > high && next < low) ? '|' : ' ';
}

void plotInCharacters(std::span<const double> table)
{
    constexpr int kColumns = 79, kBandsPerUnit = 11;
    // One value more than there are columns, because the last column also needs a next value.
    std::array<float, kColumns + 1> values;
    // oscil moves the phase on by the step it is given, so 79 columns span the whole table
    // whatever its length.
    for (float phase = 0; float& value : values)
        value = oscil(1, static_cast<float>(table.size()) / kColumns, table, phase);

    // Runs from 11 down to -11, which makes 23 lines. The top band starts at 1, so a value of
    // exactly 1 still has a line. The counter is a double to keep the divisions below from being
    // integer ones.
    for (double band = kBandsPerUnit; band >= -kBandsPerUnit; --band) {
        const double low = band / kBandsPerUnit, high = (band + 1) / kBandsPerUnit;
        std::string line;
        // Band 0 is drawn as a solid axis, which hides strokes for values from 0 up to 1/11.
        for (int i = 0; i < kColumns; ++i)
            line += band == 0 ? '-' : stroke(values[i], values[i + 1], low, high);
        // Trims trailing blanks. On a blank line the search gives npos, which wraps to 0 when 1 is
        // added, and the maximum then keeps one space.
        line.resize(std::max<size_t>(line.find_last_not_of(' ') + 1, 1));
        std::puts(line.c_str());
    }
    std::fflush(stdout);
}

}  // namespace

double fdump(int slot, std::optional<const char*> fileName)
{
    Stream file;
    if (fileName) {
        if (!*fileName)
            return die("fdump", "File name must be a string.");
        file = openStream(*fileName, "w+");
        if (!file) {
            std::perror("fdump");
            return -1;
        }
    }
    const std::span<const double> table = functionTable(slot);
    if (table.empty()) {
        die(nullptr, "You must make a gen before dumping it!");
        return 0;
    }

    printMessage("Dumping function table %d...\n", slot);
    if (!file) {
        for (size_t i = 0; i < table.size(); ++i)
            printMessage(kRow, i, table[i]);
        return 0;
    }
    writeRows(table, file.get());
    // Rows may still sit in the stream's buffer, so a failed write might show only when they are
    // flushed.
    if (flushed(file.get()))
        return 0;
    std::perror("fdump");
    return -1;
}

double fplot(int slot, std::optional<int> pause, std::optional<const char*> commands)
{
    constexpr const char* kName = "fplot";
    const std::span<const double> table = functionTable(slot);
    if (table.empty())
        return die(kName, "You must make a gen before plotting it!");
    // Without a pause argument the plot is drawn in characters and the plotter is never
    // constructed.
    if (!pause) {
        plotInCharacters(table);
        return 0;
    }
    if (commands && !*commands)
        return die(kName, "Plot commands must be a string.");

    // One plotter serves all calls, and it is made on the first that needs it.
    static Plotter plotter(kName);
    const Plot plot{formatted("Function %d", slot), commands.value_or(""), *pause};
    return plotter.show(plot, [table](FILE* file) {
        writeRows(table, file);
        return true;
    });
}

}  // namespace vornic
