// Readers of pitch-analysis files: frames of two native floats, a pitch and an amplitude.
#pragma once

namespace vornic {

double m_getpch(const char* path, int frame);
double m_getamp(const char* path, int frame);

}  // namespace vornic
