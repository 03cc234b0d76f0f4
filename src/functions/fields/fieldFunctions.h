// The score functions that make fields, and those that ask about them. Wherever a field may be
// given, so may a number. Stateful fields keep the control rate that is in force when they are
// made.
#pragma once

#include "base/Arg.h"

namespace vornic {

/// makeLFO(wave, [interp,] freq, amp) or makeLFO(wave, [interp,] freq, min, max)
Handle makeLFO(Args args);

/// makerandom(type, freq, min, max[, seed]) or makerandom("prob", freq, min, max, mid, tight[,
/// seed])
Handle makerandom(Args args);

/// makefilter(field, type, ...)
Handle makefilter(Args args);

/// makeconverter(field, type)
Handle makeconverter(Args args);

/// makemonitor(field, "datafile", filename[, filerate[, format]])
Handle makemonitor(Args args);

/// makeconnection("inlet", inlet, default) or makeconnection("pfbus", bus, default)
Handle makeconnection(Args args);

/// mul(a, b), add(a, b), div(a, b) and sub(a, b)
Handle opmul(Args args);
Handle opadd(Args args);
Handle opdiv(Args args);
Handle opsub(Args args);

/// bus_exists(bus): 1 if the p-field bus is connected, else 0.
double bus_exists(Args args);

/// bus_link(bus): links the next note to the p-field bus.
double bus_link(Args args);

/// getPFval(field): its first value. This is a read like any other, so a stateful field moves on.
double getPFval(Args args);

}  // namespace vornic
