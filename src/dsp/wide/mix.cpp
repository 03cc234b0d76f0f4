#include "dsp/wide/mix.h"

#include "dsp/wide/path.h"

#include <bit>
#include <cstdint>
#include <type_traits>

namespace vornic::wide {
namespace {

/// The first lanes of `x`, as many as Lanes has.
template <typename Lanes, typename L>
[[gnu::always_inline]] inline Lanes leading(L x)
{
    if constexpr (std::is_same_v<Lanes, L>)
        return x;
    else if constexpr (kIsScalar<Lanes>)
        return x[0];
    else
        return leading<Lanes>(lowHalf(x));
}

/// With kPanWithin, the pan lies in [+0, 1], so that each share of a finite sample is finite and
/// each share of another is not: the sample's own test stands for both of its shares', and a
/// sample that enters as silence has shares of +0, as they would enter themselves. (A pan of -0
/// would give a share of -0, which turns a bus of -0 to -0 where +0 would make it +0.)
template <bool kStereo, bool kEachFrame, bool kPanWithin = false>
struct AddPanned {
    template <typename L, Path kPath>
    [[gnu::always_inline]] static void run(float* first, float* second, const float* mono,
                                           const float* gains, size_t frames, float amp, float pan)
    {
        // In every lane once for all the blocks, which the part after them would work out again.
        L amps, pans, rests;
        if constexpr (kIsScalar<L>) {
            amps = amp, pans = pan, rests = 1 - pan;
        } else {
            for (size_t k = 0; k < widthOf<L>(); ++k)
                amps[k] = amp, pans[k] = pan, rests[k] = 1 - pan;
        }
        forEachBlockOrPart<L, kPath>(frames, [&](const auto& block) {
            using Lanes = typename std::remove_cvref_t<decltype(block)>::Lanes;
            const Lanes toFirst = leading<Lanes>(pans), toSecond = leading<Lanes>(rests);
            Lanes sample = block.load(mono);
            if constexpr (kEachFrame)
                sample *= block.load(gains);
            else
                sample *= leading<Lanes>(amps);
            if constexpr (kStereo && kPanWithin) {
                const Lanes entering = audible(sample);
                block.store(first, block.load(first) + entering * toFirst);
                block.store(second, block.load(second) + entering * toSecond);
            } else if constexpr (kStereo) {
                block.store(first, block.load(first) + audible(sample * toFirst));
                block.store(second, block.load(second) + audible(sample * toSecond));
            } else {
                block.store(first, block.load(first) + audible(sample));
            }
        });
    }
};

}  // namespace

void addPanned(float* first, float* second, const float* mono, const float* gains, size_t frames,
               float amp, float pan)
{
    const auto add = [&]<bool kStereo, bool kEachFrame, bool kPanWithin = false>
    {
        Dispatch<AddPanned<kStereo, kEachFrame, kPanWithin>, float, Floats>::run(
            first, second, mono, gains, frames, amp, pan);
    };
    // From +0 to 1 inclusive, a float's bits order as its value, and every other float (-0, a
    // negative, one above 1, NaN) has bits above those of 1.
    if (second && std::bit_cast<uint32_t>(pan) <= std::bit_cast<uint32_t>(1.0f))
        gains ? add.template operator()<true, true, true>()
              : add.template operator()<true, false, true>();
    else if (second)
        gains ? add.template operator()<true, true>() : add.template operator()<true, false>();
    else
        gains ? add.template operator()<false, true>() : add.template operator()<false, false>();
}

}  // namespace vornic::wide
