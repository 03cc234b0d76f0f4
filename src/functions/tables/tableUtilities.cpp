/*
 * Helpers that measure, scale, allocate and resize arrays of values. Allocation goes through
 * newTable(), which turns a refused size or exhausted memory into an empty optional;
 * resample_gen() passes that on as an empty vector, so its callers must compare sizes to notice a
 * failure.
 */
#include "functions/tables/tableUtilities.h"

#include "base/messages.h"
#include "base/numeric.h"

#include <algorithm>
#include <numeric>

namespace vornic {

bool is_table(PField* field)
{
    return field && !field->table().empty();
}

TableBounds get_table_bounds(std::span<const double> table)
{
    TableBounds bounds{std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()};
    for (double value : table)
        bounds = {std::min(bounds.min, value), std::max(bounds.max, value)};
    return bounds;
}

double get_table_mean(std::span<const double> table)
{
    return table.empty() ? 0 : std::accumulate(table.begin(), table.end(), 0.0) / table.size();
}

double largestMagnitude(std::span<const double> table)
{
    const auto [min, max] = get_table_bounds(table);
    // The 0.0 decides for an empty table, whose bounds would both give huge negative numbers. For
    // {-3, 2} the result is 3.
    return std::max({0.0, -min, max});
}

void normalize(std::span<double> table)
{
    if (const double largest = largestMagnitude(table); largest != 0)
        for (double& value : table)
            value /= largest;
}

// The size is a double so that a large product can be judged before it is narrowed to int.
std::optional<std::vector<double>> newTable(double size)
{
    try {
        if (const std::optional<int> length = checkedSize(size))
            return std::vector<double>(*length);
    } catch (const std::bad_alloc&) {
    }
    return std::nullopt;
}

std::vector<double> resample_gen(std::span<const double> source, int length, bool interpolate)
{
    std::vector<double> result = newTable(length).value_or(std::vector<double>());
    if (source.size() == result.size()) {
        std::ranges::copy(source, result.begin());
    } else if (!source.empty() && !result.empty()) {
        const auto read = interpolate ? TablePField::Interpolate1stOrder : TablePField::Truncate;
        // From 4 values to 8 the step is 0.5, which reads positions 0, 0.5, 1 and so on up to 3.5.
        // An empty source leaves the zeros of newTable().
        const double step = static_cast<double>(source.size()) / length;
        double position = 0;
        for (double& value : result) {
            value = read(source, position);
            position += step;
        }
    }
    return result;
}

std::string readWord(FILE* file)
{
    // Room for 128 characters and the terminator.
    char word[129];
    return std::fscanf(file, "%128s", word) == 1 ? word : "";
}

Handle badParameter()
{
    rtOptionalThrow(VORNIC_PARAM_ERROR);
    return nullptr;
}

bool args_have_same_type(Args args, VornicType type)
{
    // True for an empty list.
    return std::ranges::all_of(args, [type](const Arg& arg) { return arg.type() == type; });
}

}  // namespace vornic
