// The numbered data files that generators 2 and 3 read. They belong to the parsing thread.
#pragma once

#include <cstdio>

namespace vornic {

inline constexpr int kDataFiles = 50;

/// The stream that is open under a number from 1 to kDataFiles, or null.
FILE* infile_desc(int number);

/// The score function that opens one. Returns the number, or -1 after a fatal error.
int infile(const char* name, int number);

}  // namespace vornic
