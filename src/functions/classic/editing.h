// The score functions that change a classic file or its slot. They return 0, or -1 after a report.
#pragma once

#include "functions/legacy.h"

namespace vornic {

/// Silences a whole file or, given a start, the flagged channels over a span.
double m_clean(int number, std::optional<float> start, float duration, Singles flags);

double sfcopy(std::optional<int> input, int output, float inskip, float outskip, float duration);

/// Zeroes the peaks that the header records.
double resetamp(int number);

double peak_off(int number, int off);

/// Only prints a notice.
double punch_on(int number, float on);

/// Only warns that it is not supported.
double play_on();

}  // namespace vornic
