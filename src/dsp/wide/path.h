// The one choice of how the wide kernels run. Each kernel is a rule written once over its lane type
// (see lanes.h) and compiled here once for each target: as one lane (the plain path), as vectors
// for the processor the build targets (NEON on arm64, SSE2 on x86-64), and on x86-64 as vectors
// for AVX2 where the processor has it. All three give the same samples, which a test hears by
// turning the wide paths off.
#pragma once

#include "dsp/wide/lanes.h"

#include <atomic>

namespace vornic {

/// Whether the wide paths may run, and whether AVX2 may where the processor has it; without it the
/// vectors are those of the build's target. Tests turn them off to hear that nothing changes. Any
/// thread may read them.
struct WideInstructions {
    std::atomic<bool> allowed{true};
    std::atomic<bool> avx2{true};
};

inline WideInstructions wideInstructions;

namespace wide {

#ifdef __x86_64__
/// Found once, as the library loads, so that asking costs no guard.
inline const bool kProcessorHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

/// The path that the kernels take now.
inline Path path()
{
    if (!wideInstructions.allowed.load(std::memory_order_relaxed))
        return Path::kPlain;
#ifdef __x86_64__
    if (kProcessorHasAvx2 && wideInstructions.avx2.load(std::memory_order_relaxed))
        return Path::kAvx2;
#endif
    return Path::kVector;
}

/// Runs `Kernel::run<Lanes, Path>(args...)` compiled for the present path, with the lanes `Plain`
/// on the plain path and `Wide` on the others; a kernel asks for the path only where an
/// instruction of its own needs it. Kernel::run is always inlined, so that each wrapper below
/// compiles the one rule for its own target; the AVX2 wrapper inlines everything that it calls,
/// since GCC leaves AVX2's own helpers (which only a function for AVX2 may inline) out of a large
/// kernel otherwise. The wrappers are neither inlined here nor specialised for the arguments of a
/// call, so that the choice costs no more than a call. Each starts on a cache line of its own, so
/// that where its loops fall, and so how fast they run, does not move with unrelated code around
/// them.
template <typename Kernel, typename Plain, typename Wide>
struct Dispatch {
    template <typename... Args>
    [[gnu::noipa, gnu::aligned(64)]] static void plain(Args... args)
    {
        Kernel::template run<Plain, Path::kPlain>(args...);
    }

    template <typename... Args>
    [[gnu::noipa, gnu::aligned(64)]] static void vector(Args... args)
    {
        Kernel::template run<Wide, Path::kVector>(args...);
    }

#ifdef __x86_64__
    template <typename... Args>
    [[gnu::target("avx2"), gnu::noipa, gnu::flatten, gnu::aligned(64)]] static void
    avx2(Args... args)
    {
        Kernel::template run<Wide, Path::kAvx2>(args...);
    }
#endif

    template <typename... Args>
    static void run(Args... args)
    {
        switch (path()) {
#ifdef __x86_64__
        case Path::kAvx2:
            return avx2(args...);
#endif
        case Path::kVector:
            return vector(args...);
        default:
            return plain(args...);
        }
    }
};

}  // namespace wide
}  // namespace vornic
