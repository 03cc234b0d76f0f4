/*
 * Turns a waveform name into numbers for the shape functions. The name is tried first as a shape
 * of straight lines, then as a sum of partials; an empty list means that the name is not of that
 * kind, and two empty lists make it an error.
 */
#include "functions/tables/waveforms.h"

#include "base/messages.h"
#include "functions/tables/shapes.h"

#include <cstdlib>
#include <vector>

namespace vornic {
namespace {

constexpr int kMostPartials = 1000;

struct Series {
    std::string_view name;
    double (*amplitude)(int partial);
};

constexpr Series kSeries[] = {
    {"saw", [](int k) { return 1.0 / k; }},
    {"square", [](int k) { return k % 2 ? 1.0 / k : 0; }},
    {"tri", [](int k) { return k % 2 ? 1.0 / (k * k) : 0; }},
    {"buzz", [](int) { return 1.0; }},
};

/// The breakpoints of a waveform made of straight lines; none for any other name.
std::vector<double> breakpointsOf(std::string_view name, size_t slots)
{
    // `half` is a whole number of slots: 9 slots give 4, and the last breakpoint value fills the
    // odd slot.
    const double length = slots, half = slots / 2;
    // Plain "saw" must match exactly, so that "saw8" goes on to partialsOf().
    if (name == "saw" || name.starts_with("sawd"))
        return {1, length, -1};
    if (name.starts_with("sawu"))
        return {-1, length, 1};
    // The segment of 0 slots makes the jump from -1 to 1.
    if (name == "square")
        return {-1, half, -1, 0, 1, half, 1};
    if (name == "tri")
        return {-1, half, 1, half, -1};
    return {};
}

/// The amplitudes of a waveform made of partials; none for any other name.
std::vector<double> partialsOf(std::string_view name)
{
    if (name.starts_with("sin"))
        return {1};
    if (name == "buzz")
        name = "buzz10";

    std::vector<double> amplitudes;
    for (const Series& series : kSeries) {
        if (!name.starts_with(series.name))
            continue;
        // What follows the series name must be a number and nothing else. "square5" gives 1, 0,
        // 1/3, 0, 1/5: the number is the highest partial, and silent ones keep their place.
        // "saw8x", "saw0" and "saw1001" add nothing and so end as invalid names.
        const std::string digits(name.substr(series.name.size()));
        char* end = nullptr;
        const long count = std::strtol(digits.c_str(), &end, 10);
        if (*end == '\0' && count <= kMostPartials)
            for (int partial = 1; partial <= count; ++partial)
                amplitudes.push_back(series.amplitude(partial));
    }
    return amplitudes;
}

}  // namespace

int wavetable_from_string(std::string_view name, std::span<double> table, const char* caller)
{
    if (const auto breakpoints = breakpointsOf(name, table.size()); !breakpoints.empty())
        return fill_linebrk_table(breakpoints, table);

    const std::vector<double> amplitudes = partialsOf(name);
    if (amplitudes.empty())
        return die(caller, "Invalid waveform string.  Choose from:\n\"sine\", \"saw\", \"sawX\", "
                           "\"sawdown\", \"sawup\", \"square\", \"squareX\", \"tri\", \"triX\", \n"
                           "\"buzz\", \"buzzX\", where 'X' is number of partials.");
    fill_wave_table(amplitudes, table);
    return 0;
}

}  // namespace vornic
