#include "dsp/oclass/Odelay.h"

#include "dsp/wideInstructions.h"

#include <new>

namespace vornic {
namespace {

/// What readBetween() gives for each pair of neighbours, the older first: `count` samples from
/// `count + 1`.
[[gnu::always_inline]] inline void interpolate(const float* __restrict older, float* __restrict out,
                                               int count, double fraction)
{
    for (int i = 0; i < count; ++i) {
        const double before = older[i], after = older[i + 1];
        out[i] = static_cast<float>(after - (after - before) * fraction);
    }
}

void interpolatePlain(const float* older, float* out, int count, double fraction)
{
    interpolate(older, out, count, fraction);
}

#ifdef __x86_64__
[[gnu::target("avx2")]] void interpolateWithAvx2(const float* older, float* out, int count,
                                                 double fraction)
{
    interpolate(older, out, count, fraction);
}
#endif

}  // namespace

void Odelay::resize(long request)
{
    const int old = length();
    const int added =
        request < 2 * old ? old : static_cast<int>(std::min<long>(request, kMaxDelay));
    try {
        _ring.grow(std::min(old + added, kMaxDelay + 1));
    } catch (const std::bad_alloc&) {
        return;
    }
    if (_read > _ring.head())
        _read += length() - old;
}

void Odelay::reserve(double longestLag)
{
    // A line grows only while it is no longer than the lag, and then by at most the lag, rounded.
    if (longestLag >= length())
        _ring.reserve(static_cast<int>(confine(2 * longestLag + 1, 1, kMaxDelay + 1)));
}

void Odelay::readSpanBetween(double fraction, std::span<float> out)
{
    const int size = length();
    while (!out.empty()) {
        // The newer neighbour of the last slot is the first, past the end of the ring.
        const int run = static_cast<int>(std::min<size_t>(out.size(), size - 1 - _read));
        if (run <= 0) {
            out.front() = readBetween(fraction);
            out = out.subspan(1);
            continue;
        }
        const float* const older = &_ring[_read];
#ifdef __x86_64__
        if (useAvx2())
            interpolateWithAvx2(older, out.data(), run, fraction);
        else
#endif
            interpolatePlain(older, out.data(), run, fraction);
        _last = out[run - 1];
        _read += run;
        out = out.subspan(static_cast<size_t>(run));
    }
}

}  // namespace vornic
