// Measuring, scaling and resizing arrays of values, for tables and numbered tables alike.
#pragma once

#include "fields/PField.h"

#include <optional>
#include <span>
#include <vector>

namespace vornic {

/// Whether there is a field, and it offers an array that is not empty.
bool is_table(PField* field);

struct TableBounds {
    double min, max;
};

/// An empty table has the largest double as its `min` and the lowest as its `max`.
TableBounds get_table_bounds(std::span<const double> table);

/// 0 for an empty table.
double get_table_mean(std::span<const double> table);

double largestMagnitude(std::span<const double> table);

/// Divides by the largest magnitude, unless that is 0.
void normalize(std::span<double> table);

/// A table of zeros; nothing if the size is negative, absurd or more than memory holds.
std::optional<std::vector<double>> newTable(double size);

/// Stretches or squeezes `source` to a new length, reading it at steps of old length / new length.
/// The result is empty if newTable() refuses that length.
std::vector<double> resample_gen(std::span<const double> source, int length, bool interpolate);

/// The next word of a text file, in pieces of at most 128 characters; empty at the end.
std::string readWord(FILE* file);

/// What a table function returns in place of a handle, after it has reported a bad argument. Throws
/// while the option bail_on_error is on.
Handle badParameter();

bool args_have_same_type(Args args, VornicType type);

}  // namespace vornic
