#pragma once

#include "dsp/wide/path.h"

#include <cmath>
#include <numeric>
#include <vector>

namespace vornic::test {

/// What a careless score may pass for any number.
inline constexpr float kWildValues[] = {0, -1, 1e-9f, 1e9f, -1e9f, 3e38f, INFINITY, -INFINITY, NAN};

/// A table whose every entry is its own index.
inline std::vector<double> indexTable(int length)
{
    std::vector<double> table(length);
    std::iota(table.begin(), table.end(), 0);
    return table;
}

/// A way for the wide kernels to run.
struct PathCase {
    const char* name;
    bool allowed, avx2;
};

// Where the processor lacks AVX2, the last runs the build's own vectors again.
inline constexpr PathCase kPaths[] = {
    {"plain", false, false}, {"vector", true, false}, {"avx2", true, true}};

/// Calls `check(name)` on each path in turn, and leaves every path allowed.
inline void onEveryPath(auto&& check)
{
    for (const PathCase& path : kPaths) {
        wideInstructions.allowed = path.allowed;
        wideInstructions.avx2 = path.avx2;
        check(path.name);
    }
    wideInstructions.allowed = true;
    wideInstructions.avx2 = true;
}

}  // namespace vornic::test
