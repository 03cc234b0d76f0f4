#include "dsp/wide/delays.h"

#include "dsp/oclass/Odelay.h"
#include "dsp/wide/path.h"

namespace vornic::wide {
namespace {

/// What the line gives at the frames from `older` on, between each pair of neighbours there.
template <typename L>
[[gnu::always_inline]] inline L delayedAt(const float* older, double fraction)
{
    if constexpr (widthOf<L>() == kLanes) {
        // Eight frames in doubles fill two registers: a half at a time, each half of floats goes
        // from memory straight into its conversion.
        using Half = HalfOf<L>;
        using Doubles = Like<double, Half>;
        const auto half = [&](const float* from) {
            return weighed(convert<Doubles>(load<Half>(from)),
                           convert<Doubles>(load<Half>(from + 1)), fraction);
        };
        return convert<L>(join(half(older), half(older + kLanes / 2)));
    } else {
        return interpolated(load<L>(older), load<L>(older + 1), fraction);
    }
}

template <bool kAddInput>
struct Recirculate {
    /// A block of frames reads all its samples before it writes any, which the line allows.
    template <typename L, Path>
    [[gnu::always_inline]] static void run(const float* older, double fraction, float* entering,
                                           const float* in, float* out, size_t frames,
                                           float regeneration, float gain, float limit)
    {
        forEachBlock<L>(frames, [&]<typename Lanes>(size_t i) {
            const Lanes delayed = delayedAt<Lanes>(older + i, fraction);
            Lanes echo;
            const Lanes entered = regenerate<kAddInput>(delayed, load<Lanes>(in + i), echo,
                                                        regeneration, gain, limit);
            store(out + i, echo);
            store(entering + i, entered);
        });
    }
};

}  // namespace

template <bool kAddInput>
void recirculate(const float* older, double fraction, float* entering, const float* in, float* out,
                 size_t frames, float regeneration, float gain)
{
    // The limit comes in as a number that the kernel cannot see: against a constant, GCC writes
    // the choices of regenerate() as compares and blends, against a register as x86's max and min,
    // which are those very choices, NaN included.
    Dispatch<Recirculate<kAddInput>, float, Floats>::run(older, fraction, entering, in, out, frames,
                                                         regeneration, gain, kLoudest);
}

template void recirculate<false>(const float*, double, float*, const float*, float*, size_t, float,
                                 float);
template void recirculate<true>(const float*, double, float*, const float*, float*, size_t, float,
                                float);

}  // namespace vornic::wide
