// The one choice of how the wide kernels run. Each kernel is a rule written once over its lane type
// (see lanes.h) and compiled here once for each target: as one lane (the plain path), as vectors
// for the processor the build targets (NEON on arm64, SSE2 on x86-64), and on x86-64 as vectors
// for AVX2 where the processor has it. All three give the same samples, which a test hears by
// turning the wide paths off.
#pragma once

#include "dsp/wide/lanes.h"

#include <atomic>

namespace vornic {
namespace wide {

#ifdef __x86_64__
/// Found once, as the library loads, so that asking costs no guard.
inline const bool kProcessorHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

}  // namespace wide

/// Whether the wide paths may run, and whether AVX2 may where the processor has it; without it the
/// vectors are those of the build's target. Tests turn them off to hear that nothing changes. Any
/// thread may allow or ask; a kernel reads only the path that the switches come to, worked out
/// when they are set.
class WideInstructions {
public:
    void allow(bool allowed, bool avx2)
    {
        _path.store(chosen(allowed, avx2), std::memory_order_relaxed);
    }

    /// The path that the kernels take now.
    wide::Path path() const { return _path.load(std::memory_order_relaxed); }

private:
    /// The path that the switches choose on this processor: AVX2 only where it has it.
    static wide::Path chosen(bool allowed, bool avx2)
    {
        if (!allowed)
            return wide::Path::kPlain;
#ifdef __x86_64__
        if (avx2 && wide::kProcessorHasAvx2)
            return wide::Path::kAvx2;
#endif
        return wide::Path::kVector;
    }

    // After kProcessorHasAvx2, which every file that sees this one sees first, and so is set first.
    std::atomic<wide::Path> _path{chosen(true, true)};
};

inline WideInstructions wideInstructions;

namespace wide {

/// The path that the kernels take now.
inline Path path()
{
    return wideInstructions.path();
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

    /// The widest path first, the one that a processor with it takes.
    template <typename... Args>
    static void run(Args... args)
    {
        const Path chosen = path();
#ifdef __x86_64__
        if (chosen == Path::kAvx2) [[likely]]
            return avx2(args...);
#endif
        if (chosen == Path::kVector)
            return vector(args...);
        return plain(args...);
    }
};

}  // namespace wide
}  // namespace vornic
