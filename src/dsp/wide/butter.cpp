#include "dsp/wide/butter.h"

#include "dsp/objlib/Butter.h"
#include "dsp/wide/path.h"

#include <algorithm>

namespace vornic::wide {
namespace {

using FourFloats = float __attribute__((vector_size(4 * sizeof(float))));
using FourDoubles = double __attribute__((vector_size(4 * sizeof(double))));

}  // namespace

// A section's recurrence waits on its last sample at every sample, so a cascade that goes sample
// by sample, or a section at a time, waits on one chain. Here section k runs k * kLag samples
// behind the first, in lane k of a vector: each lane takes a sample that the lane before it gave
// kLag samples ago, and the four chains run side by side. Each lane does what tick() does, in its
// order. Where the lanes are not all inside the signal, at its ends, they go one by one.
template <typename, Path>
inline void SkewedCascade::run(std::span<Butter, 4> sections, std::span<float> signal)
{
    constexpr size_t kLanes = 4, kLag = 4, kSpread = (kLanes - 1) * kLag;
    const size_t frames = signal.size();
    float* const x = signal.data();
    const auto oneByOne = [&](size_t from, size_t to) {
        for (size_t step = from; step < to; ++step)
            for (size_t k = 0; k < kLanes; ++k)
                if (step >= k * kLag && step - k * kLag < frames) {
                    float& sample = x[step - k * kLag];
                    sample = static_cast<float>(sections[k].tick(sample));
                }
    };
    oneByOne(0, kSpread);
    if (kSpread < frames) {
        FourDoubles b0, b1, b2, a1, a2, s1, s2, last{};
        for (size_t k = 0; k < kLanes; ++k) {
            const Butter& section = sections[k];
            b0[k] = section._c.b0;
            b1[k] = section._c.b1;
            b2[k] = section._c.b2;
            a1[k] = section._c.a1;
            a2[k] = section._c.a2;
            s1[k] = section._s1;
            s2[k] = section._s2;
        }
        for (size_t step = kSpread; step < frames; ++step) {
            const FourFloats in = {x[step], x[step - kLag], x[step - 2 * kLag], x[step - 3 * kLag]};
            const FourDoubles w = __builtin_convertvector(in, FourDoubles) - a1 * s1 - a2 * s2;
            last = b0 * w + b1 * s1 + b2 * s2;
            s2 = s1;
            s1 = w;
            const FourFloats out = __builtin_convertvector(last, FourFloats);
            for (size_t k = 0; k < kLanes; ++k)
                x[step - k * kLag] = out[k];
        }
        for (size_t k = 0; k < kLanes; ++k) {
            sections[k]._s1 = s1[k];
            sections[k]._s2 = s2[k];
            sections[k]._lastOut = last[k];
        }
    }
    oneByOne(std::max(kSpread, frames), frames + kSpread);
}

void fourInSeries(std::span<Butter, 4> sections, std::span<float> signal)
{
    // The lanes are sections, so each path runs the same four.
    Dispatch<SkewedCascade, float, float>::run(sections, signal);
}

}  // namespace vornic::wide
