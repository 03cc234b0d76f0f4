// The pitch functions that do more than pass one number to a conversion.
#pragma once

#include "base/Arg.h"

namespace vornic {

double m_octlet(const char* noteName);
double m_cpslet(const char* noteName);
double m_pchlet(const char* noteName);
double m_pchadd(double a, double b);

/// translen(length, transposition): how long a passage lasts once it is transposed.
double translen(Args args);

}  // namespace vornic
