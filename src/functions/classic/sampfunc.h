// Read a numbered function table by index. Beyond either end they give the entry at that end.
#pragma once

namespace vornic {

double m_sampfunc(int slot, int index);
double m_sampfunci(int slot, float position);

}  // namespace vornic
