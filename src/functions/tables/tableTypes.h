// The builders behind maketable's types. Each fills `table` from `args`, in which lists have been
// spread, and returns 0, or another status after a fatal error under the name `caller`.
#pragma once

#include "base/Arg.h"

#include <vector>

namespace vornic {

using TableBuilder = int(Args args, std::vector<double>& table, const char* caller);

TableBuilder buildLiteral, buildTextFile, buildDataFile, buildSoundFile;
TableBuilder buildLine, buildLinestep, buildLinebrk, buildExpbrk, buildCurve, buildSpline;
TableBuilder buildWave, buildWave3, buildCheby, buildWindow, buildRandom;

/// Whatever is no number counts as 0.
std::vector<double> numbersOf(Args args);

/// The fatal error for a table of fewer than two slots.
int refuseShortTable(const char* caller);

}  // namespace vornic
