// Thirty-two numbered arrays of 256 numbers. They belong to the parsing thread and keep their
// contents from one score to the next.
#pragma once

#include "functions/legacy.h"

namespace vornic {

double m_load_array(int array, Doubles values);
double m_put_array(int array, int index, float value);
double m_get_array(int array, int index);
double m_get_size(int array);
double m_get_sum(int array, float last);

}  // namespace vornic
