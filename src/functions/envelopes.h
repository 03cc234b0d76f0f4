// Shorthands for putting an amplitude envelope into numbered table 1.
#pragma once

#include "functions/legacy.h"

namespace vornic {

/// Sets the length of the tables that the other two make.
double m_setline_size(int size);

/// Straight or exponential segments between pairs of time and value.
double m_setline(Singles pairs);
double m_setexp(Singles pairs);

}  // namespace vornic
