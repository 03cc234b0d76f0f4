#pragma once

#include <atomic>

namespace vornic {

/// Whether the paths written for wider instructions (AVX2) may run. They give the same samples as
/// the plain ones, which a test hears by turning them off. Any thread may read it.
struct WideInstructions {
    std::atomic<bool> allowed{true};
};

inline WideInstructions wideInstructions;

/// Whether this processor has AVX2 and its paths are allowed.
inline bool useAvx2()
{
#ifdef __x86_64__
    static const bool present = __builtin_cpu_supports("avx2");
    return present && wideInstructions.allowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

}  // namespace vornic
