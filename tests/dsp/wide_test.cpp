// The wide kernels on every path against values worked out here frame by frame, with the standard
// library's own tests of finiteness in place of the kernels' compares.
#include "dsp/fixtures.h"
#include "dsp/wide/bank.h"
#include "dsp/wide/delays.h"
#include "dsp/wide/mix.h"
#include "dsp/wide/path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace vornic::test {
namespace {

/// Frames that fill blocks of eight, of four, of one, and several blocks with the rest.
constexpr size_t kFrameCounts[] = {1, 4, 7, 8, 12, 13, 16, 29, 256};

/// A signal that passes through every wild value, and numbers of either sign between them.
std::vector<float> wildSignal(size_t frames)
{
    // Frames 1, 4, 7 and so on take the next wild value, so 256 frames hold 85 of them. The others
    // grow with the index, positive at even frames and negative at odd ones: frame 2 holds 1.5 and
    // frame 3 holds -0.75.
    std::vector<float> signal(frames);
    for (size_t i = 0; i < frames; ++i)
        signal[i] = i % 3 == 1 ? kWildValues[i / 3 % std::size(kWildValues)]
                               : (i % 2 ? -0.25f : 0.75f) * static_cast<float>(i);
    return signal;
}

// Comparing bits tells -0 from 0 and lets a NaN match a NaN with the same bits, neither of which
// == can do.
uint32_t bitsOf(float x)
{
    return std::bit_cast<uint32_t>(x);
}

TEST(WideKernels, TakeEachPathThatTheSwitchesChoose)
{
    for (const PathCase& path : pathsHere()) {
        takePath(path);
        EXPECT_EQ(wide::path(), path.path) << path.name;
    }
    // The switches of the last path may ask for more than the processor offers, in which case the
    // choice must fall back to the last path that pathsHere lists.
    takePath(kPaths[2]);
    EXPECT_EQ(wide::path(), pathsHere().back().path) << "AVX2 only where the processor has it";
}

TEST(WideKernels, MixIntoBusesWhatIsFiniteAndSilenceForTheRest)
{
    // With this amp a sample above about 1.1e8 overflows a float. The 1e35 among the gains below
    // does the same to samples above about 3400.
    const float amp = 3e30f;  // a large amp carries some finite samples to infinity
    // Pans within [0, 1], its ends among them, share one test of a sample between its channels;
    // beyond them, a share of a finite sample may be infinite, and a share of silence -0.
    const float pans[] = {0.3f,  0,        1,   -0.0f, 1.5f, std::nextafter(1.0f, 2.0f),
                          -0.5f, INFINITY, NAN, -NAN};
    onEveryPath([&](const char* path) {
        for (const float pan : pans)
            for (const size_t frames : kFrameCounts)
                for (const bool stereo : {false, true})
                    for (const bool eachFrame : {false, true}) {
                        const std::vector<float> mono = wildSignal(frames);
                        std::vector<float> gains(frames);
                        for (size_t i = 0; i < frames; ++i)
                            gains[i] = i % 4 == 2 ? 1e35f : 0.5f + static_cast<float>(i % 5);
                        // A bus of -0 keeps its sign only where what enters is -0 too. The
                        // frames after the span hold a mark that the mix must leave.
                        constexpr size_t kAfter = 8;
                        constexpr float kMark = 99;
                        std::vector<float> first(frames + kAfter, kMark),
                            second(frames + kAfter, kMark);
                        for (size_t i = 0; i < frames; ++i) {
                            first[i] = i % 2 ? 1 : -0.0f;
                            second[i] = i % 2 ? -0.0f : -2;
                        }
                        // The kernel adds into the buses in place, so the reference needs their
                        // contents from before the call.
                        const std::vector<float> first0 = first, second0 = second;
                        wide::addPanned(first.data(), stereo ? second.data() : nullptr, mono.data(),
                                        eachFrame ? gains.data() : nullptr, frames, amp, pan);
                        for (size_t i = 0; i < frames; ++i) {
                            // The gain is applied before the pan, and in float. Another grouping
                            // of the products could round differently or overflow at another
                            // point, and the bits would no longer match. When gains are given, amp
                            // takes no part.
                            const float sample = mono[i] * (eachFrame ? gains[i] : amp);
                            // The test of finiteness comes after the pan: a finite sample times
                            // 1.5 may overflow, and an infinite sample times 0 is NaN. Both must
                            // enter as silence.
                            const auto entering = [](float x) { return std::isfinite(x) ? x : 0; };
                            // Frame 0 shows the sign at work: the sample is 0 and the bus -0. A
                            // pan of 0.3 adds 0 and gives 0, while a pan of -0.5 adds -0 and keeps
                            // -0. A mono mix takes the sample whole and ignores the pan.
                            const float left = first0[i] + entering(stereo ? sample * pan : sample);
                            const float right =
                                stereo ? second0[i] + entering(sample * (1 - pan)) : second0[i];
                            ASSERT_EQ(bitsOf(first[i]), bitsOf(left))
                                << path << " pan " << pan << ", " << frames << " frames, stereo "
                                << stereo << ", gains " << eachFrame << ", at " << i;
                            // This also runs for mono, where the second bus was not passed and
                            // must still hold its first contents.
                            ASSERT_EQ(bitsOf(second[i]), bitsOf(right))
                                << path << " pan " << pan << ", " << frames << " frames, gains "
                                << eachFrame << ", at " << i;
                        }
                        for (size_t i = frames; i < frames + kAfter; ++i)
                            ASSERT_TRUE(first[i] == kMark && second[i] == kMark)
                                << path << ": written past " << frames << " frames, at " << i;
                    }
    });
}

TEST(WideKernels, RegenerateWithinTheLimitAndNaNAsItsFloor)
{
    const float regeneration = 4, gain = 0.5f;
    onEveryPath([&](const char* path) {
        for (const size_t frames : kFrameCounts)
            for (const bool addInput : {false, true})
                for (const double fraction : {0.0, 0.375, 1.0}) {
                    // A frame reads its own entry and the one after it, so the span needs one
                    // entry more than there are frames.
                    std::vector<float> older = wildSignal(frames + 1);
                    // Reversing sets the delayed signal against the input in a different order,
                    // which varies the pairs of wild and plain values that meet in the sum.
                    std::ranges::reverse(older);
                    older[0] = 2e11f;  // an echo beyond the limit
                    const std::vector<float> in = wildSignal(frames);
                    std::vector<float> entering(frames), out(frames);
                    (addInput ? wide::recirculate<true>
                              : wide::recirculate<false>)(older.data(), fraction, entering.data(),
                                                          in.data(), out.data(), frames,
                                                          regeneration, gain);
                    for (size_t i = 0; i < frames; ++i) {
                        const double before = older[i], after = older[i + 1];
                        // The interpolation runs in double and is rounded to float once, since
                        // rounding between steps could change the last bit. For finite entries a
                        // fraction of 0 gives the later one and 1 the earlier: with 2 before and
                        // 10 after, 0.375 gives 10 - 8 * 0.375 = 7.
                        const auto delayed =
                            static_cast<float>(after - (after - before) * fraction);
                        const float echo = delayed * regeneration;
                        const float sum = echo + (addInput ? in[i] * gain : in[i]);
                        // NaN needs its own case because std::clamp compares it false both ways
                        // and would hand it back unchanged.
                        const float held =
                            std::isnan(sum) ? -1e12f : std::clamp(sum, -1e12f, 1e12f);
                        ASSERT_EQ(bitsOf(entering[i]), bitsOf(held))
                            << path << " " << frames << " frames, fraction " << fraction << ", at "
                            << i;
                        // The limit applies to what enters the line, not to what is heard. With
                        // input added the output is the sum before limiting; without it, the
                        // output is the echo alone, though the input still enters the line.
                        ASSERT_EQ(bitsOf(out[i]), bitsOf(addInput ? sum : echo))
                            << path << " " << frames << " frames, at " << i;
                    }
                }
    });
}

TEST(WideKernels, AddABankInItsOrderAndWrapEveryPosition)
{
    constexpr int kLength = 8192;
    std::vector<float> table(kLength);
    for (int i = 0; i < kLength; ++i)
        table[i] = static_cast<float>(i % 97) * 0.25f - 11;
    // Steps within a length either way, one far past it, and ones that are not numbers, with
    // frequencies that move.
    const float freqs[] = {3.5f, -700.25f, 8191.5f, 20000.5f, -8000, NAN, INFINITY, 0.125f};
    constexpr size_t kFrames = 37;
    onEveryPath([&](const char* path) {
        for (const size_t voices : {1, 3, 5, 8}) {
            wide::Bank bank;
            // Lanes beyond the voices in use are filled too, so a kernel that added them would
            // spoil the sum. freqs has eight values, which kLanes must not exceed.
            for (size_t v = 0; v < wide::kLanes; ++v) {
                bank.amp[v] = 0.5f + static_cast<float>(v);
                bank.freq[v] = freqs[v];
                bank.position[v] = static_cast<float>(v * 1000) + 0.75f;
                bank.ampStep[v] = -0.03f * static_cast<float>(v);
                bank.freqStep[v] = v % 2 ? 0.5f : -0.25f;
            }
            std::vector<float> out(kFrames), wanted(kFrames);
            // The output starts from a ramp rather than zero, which shows that the bank is added
            // to what is there.
            for (size_t k = 0; k < kFrames; ++k)
                out[k] = wanted[k] = static_cast<float>(k) * 0.5f;
            wide::Bank expected = bank;
            for (size_t k = 0; k < kFrames; ++k)
                for (size_t v = 0; v < voices; ++v) {
                    float& position = expected.position[v];
                    // The table is read at the truncated position before the step, and the
                    // amplitude and frequency move after their use. A changed order would shift
                    // the result by a frame.
                    wanted[k] += expected.amp[v] * table[static_cast<int>(position)];
                    position += expected.freq[v];
                    // One length is enough for ordinary steps: voice 2 goes from 2000.75 by 8191.5
                    // to 10192.25 and wraps to 2000.25.
                    if (position >= kLength)
                        position -= kLength;
                    else if (position < 0)
                        position += kLength;
                    // The negated test also catches NaN. Voice 3 comes here after one wrap:
                    // 3000.75 + 20000.5 - 8192 = 14809.25, which fmod brings to 6617.25.
                    if (!(position >= 0 && position < kLength)) {
                        position = std::fmod(position, static_cast<float>(kLength));
                        position = position < 0 ? position + kLength : position;
                        // A tiny negative remainder plus the length can round up to the length
                        // itself, one past the table, so that becomes 0 as well.
                        position = position < kLength ? position : 0;  // NaN too
                    }
                    expected.amp[v] += expected.ampStep[v];
                    expected.freq[v] += expected.freqStep[v];
                }
            wide::addBank(table.data(), kLength, out.data(), kFrames, bank, voices);
            for (size_t k = 0; k < kFrames; ++k)
                ASSERT_EQ(bitsOf(out[k]), bitsOf(wanted[k]))
                    << path << ", " << voices << " voices, at " << k;
            for (size_t v = 0; v < voices; ++v)
                ASSERT_EQ(bank.position[v], expected.position[v]) << path << ", voice " << v;
        }
    });
}

}  // namespace
}  // namespace vornic::test
