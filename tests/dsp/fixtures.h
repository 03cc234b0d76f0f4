#pragma once

#include "support/widePaths.h"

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

}  // namespace vornic::test
