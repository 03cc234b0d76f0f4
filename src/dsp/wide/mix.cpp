#include "dsp/wide/mix.h"

#include "dsp/wide/path.h"

namespace vornic::wide {
namespace {

template <bool kStereo, bool kEachFrame>
struct AddPanned {
    template <typename L, Path>
    [[gnu::always_inline]] static void run(float* first, float* second, const float* mono,
                                           const float* gains, size_t frames, float amp, float pan)
    {
        forEachBlock<L>(frames, [&]<typename Lanes>(size_t i) {
            Lanes sample = load<Lanes>(mono + i);
            if constexpr (kEachFrame)
                sample *= load<Lanes>(gains + i);
            else
                sample *= amp;
            if constexpr (kStereo) {
                store(first + i, load<Lanes>(first + i) + audible(sample * pan));
                store(second + i, load<Lanes>(second + i) + audible(sample * (1 - pan)));
            } else {
                store(first + i, load<Lanes>(first + i) + audible(sample));
            }
        });
    }
};

}  // namespace

void addPanned(float* first, float* second, const float* mono, const float* gains, size_t frames,
               float amp, float pan)
{
    const auto add = [&]<bool kStereo, bool kEachFrame> {
        Dispatch<AddPanned<kStereo, kEachFrame>, float, Floats>::run(first, second, mono, gains,
                                                                     frames, amp, pan);
    };
    if (second)
        gains ? add.template operator()<true, true>() : add.template operator()<true, false>();
    else
        gains ? add.template operator()<false, true>() : add.template operator()<false, false>();
}

}  // namespace vornic::wide
