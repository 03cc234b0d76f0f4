// The score functions that measure, read, copy, show and modify a table.
#pragma once

#include "base/Arg.h"

namespace vornic {

double tablelen(Args args);
double tablemin(Args args);
double tablemax(Args args);
double tablemean(Args args);
double samptable(Args args);
Handle copytable(Args args);
double dumptable(Args args);
double plottable(Args args);
Handle modtable(Args args);

}  // namespace vornic
