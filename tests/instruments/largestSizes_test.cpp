// Notes at the largest sizes that the instruments accept, where a size sets the work of every
// frame or of one block: each tick still finishes far within a second. Those past the limits are
// refused by each instrument's own tests; the fields that a note reads are bounded for all of them.
#include "support/timing.h"

#include <gmock/gmock.h>

namespace vornic::test {
namespace {

/// A call with `count` repetitions of `each` after `head`.
std::string repeated(const std::string& head, const std::string& each, int count)
{
    std::string call = head;
    for (int k = 0; k < count; ++k)
        call += ", " + each;
    return call + ")";
}

TEST(LargestSizes, LetEveryTickFinish)
{
    const std::string wave = "wave = maketable(\"wave\", 1000, \"sine\")\n";
    const struct {
        std::string what, score;
        double seconds;
    } cases[] = {
        // One FFT block of twice the longest impulse response, once per response length.
        {"impulse response of 262144 frames",
         "CONVOLVE1(0, 0, 6.5, 1, maketable(\"line\", \"nonorm\", 270000, 0,1, 1,0), 0, "
         "5.944, 1)",
         6.2},
        {"FIR of order 32768",
         "QFIR(0, 0, 0.2, 1, 32768, 0, 0.5, 0, maketable(\"line\", 1000, 0,1, 1,0))", 0.2},
        {"1000 grain voices",
         "QCHOR(0, 0, 0.5, 0.2, 1, 0, 1000, 1, 1, 0, 0, 0.5, 0, 1, "
         "maketable(\"window\", 1000, \"hanning\"))",
         0.5},
        {"200 vocoder bands", "VOCODE2(0, 0, 0.2, 1, 200, 100, 1.02, 0, 0.1)", 0.2},
        // The p-fields of one call, at most 1024, bound the bands and partials.
        {"339 filter bands", repeated("FILTERBANK(0, 0, 0.2, 1, 0, 0, 0", "1000, 0.01, 1", 339),
         0.2},
        {"255 partials", wave + repeated("MULTIWAVE(0, 0.2, 1000, wave", "441, 1, 0, 0.5", 255),
         0.2},
    };
    const Sound input = {noise(44100 * 8, 1000), noise(44100 * 8, 1000, 2)};
    for (const auto& [what, score, seconds] : cases) {
        EXPECT_LT(slowestTick({.printLevel = 0}, score, input, seconds), 1 * kBuildSlowdown)
            << what;
    }
}

TEST(LargestSizes, BoundTheFieldsThatANoteReads)
{
    // An LFO visits 6 fields a read (itself and its numbers); each sum of it with itself visits
    // twice as many and one more, and the product with 1000 two more: 2^doublings × 7 + 1 in all,
    // once per control period of 44 frames, or of one at reset(44100).
    const auto score = [](const char* rate, int doublings) {
        return std::string(rate) + "f = makeLFO(\"sine\", 2, 0, 1)\n" + "for (i = 0; i < " +
               std::to_string(doublings) + "; i += 1) { f = f + f }\n" +
               "WAVETABLE(0, 0.2, 1000 * f, 440, 0.5)";
    };
    const struct {
        const char* rate;
        int largest;         // doublings accepted
        const char* larger;  // the reads a frame of one more
    } cases[] = {{"", 12, "read 1303 times a frame, more than the 1024 allowed"},
                 {"reset(44100)\n", 7, "read 1793 times a frame, more than the 1024 allowed"}};
    for (const auto& [rate, largest, larger] : cases) {
        EXPECT_LT(slowestTick({.printLevel = 0}, score(rate, largest), {}, 0.2), 1 * kBuildSlowdown)
            << rate << largest;
        EXPECT_THAT(Host().refusal(score(rate, largest + 1)), testing::HasSubstr(larger)) << rate;
    }
}

}  // namespace
}  // namespace vornic::test
