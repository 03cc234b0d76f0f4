/*
 * Adds a bank's oscillators to a run of outputs. addBank() goes through Dispatch to a kernel that
 * loads a block's state from the bank, carries it in locals through the frames and stores it back,
 * so the next call goes on from there.
 */
#include "dsp/wide/bank.h"

#include "dsp/wide/path.h"

namespace vornic::wide {
namespace {

struct AddBank {
    /// A block of oscillators plays all the frames before the next block starts; each output adds
    /// its lanes one after another, so that the sum goes in the bank's order.
    template <typename L, Path kPath>
    [[gnu::always_inline]] static void run(const float* table, float length, float* out,
                                           size_t frames, Bank* bank, size_t voices)
    {
        // Seven voices go as a block of four, then three single ones; lanes from `voices` on stay
        // untouched.
        forEachBlock<L>(
            voices, [&]<typename Lanes>(size_t v) __attribute__((always_inline)) {
                Lanes amp = load<Lanes>(bank->amp + v), freq = load<Lanes>(bank->freq + v);
                Lanes position = load<Lanes>(bank->position + v);
                const Lanes ampStep = load<Lanes>(bank->ampStep + v);
                const Lanes freqStep = load<Lanes>(bank->freqStep + v);
                for (size_t k = 0; k < frames; ++k) {
                    // The conversion truncates, so position 3.9 reads entry 3; this needs
                    // positions already within 0 and `length`.
                    const Lanes terms =
                        amp * gather<kPath>(table, convert<Like<int32_t, Lanes>>(position));
                    float sum = out[k];
                    if constexpr (kIsScalar<Lanes>)
                        sum += terms;
                    else
                        for (size_t lane = 0; lane < widthOf<Lanes>(); ++lane)
                            sum += terms[lane];
                    out[k] = sum;
                    // The position moves by the frequency before its step: from freq 2 with
                    // freqStep 0.5, it advances by 2, then 2.5.
                    position = wrappedPosition<kPath>(position + freq, length);
                    amp += ampStep;
                    freq += freqStep;
                }
                store(bank->amp + v, amp);
                store(bank->freq + v, freq);
                store(bank->position + v, position);
            });
    }
};

}  // namespace

// `voices` may be at most kLanes, the size of the bank's arrays; with 0, nothing changes.
void addBank(const float* table, float length, float* out, size_t frames, Bank& bank, size_t voices)
{
    Dispatch<AddBank, float, Floats>::run(table, length, out, frames, &bank, voices);
}

}  // namespace vornic::wide
