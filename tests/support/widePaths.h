// The ways that the wide kernels may run, for tests that hear each of them give the same samples.
#pragma once

#include "dsp/wide/path.h"

#include <span>

namespace vornic::test {

/// A way for the wide kernels to run, and the switches that choose it.
struct PathCase {
    const char* name;
    wide::Path path;
    bool allowed, avx2;
};

inline constexpr PathCase kPaths[] = {{"plain", wide::Path::kPlain, false, false},
                                      {"vector", wide::Path::kVector, true, false},
                                      {"avx2", wide::Path::kAvx2, true, true}};

/// The paths that this processor has: the plain one, the build's own vectors, and AVX2 where the
/// processor has it.
inline std::span<const PathCase> pathsHere()
{
#ifdef __x86_64__
    if (wide::kProcessorHasAvx2)
        return kPaths;
#endif
    return std::span(kPaths).first(2);
}

/// Makes the kernels take `path` from now on.
inline void takePath(const PathCase& path)
{
    wideInstructions.allow(path.allowed, path.avx2);
}

/// Calls `check(name)` on each path that this processor has in turn, and leaves every path
/// allowed.
inline void onEveryPath(auto&& check)
{
    for (const PathCase& path : pathsHere()) {
        takePath(path);
        check(path.name);
    }
    wideInstructions.allow(true, true);
}

}  // namespace vornic::test
