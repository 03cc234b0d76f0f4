#include "dsp/objlib/QXNoise.h"

#include "dsp/timeSeed.h"

#include <array>
#include <atomic>

namespace vornic {
namespace {

// The additive generator r[n] = r[n - 3] + r[n - 31] of the C library's random(), with the same
// sequence as on Linux. We keep our own because that one takes a lock, and is the host's too.
constexpr int kShortLag = 3, kLongLag = 31;

// Shared by the parsing and the audio thread. Each word is atomic but the whole is not: a draw
// that meets a reseeding gets other noise, and no thread ever waits.
struct Generator {
    std::array<std::atomic<uint32_t>, kLongLag> words{};
    std::atomic<int> position = 0;
} generator;

constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

int32_t QXNoise::draw()
{
    const int rear = generator.position.load(kRelaxed);
    std::atomic<uint32_t>& front = generator.words[(rear + kShortLag) % kLongLag];
    const uint32_t sum = front.load(kRelaxed) + generator.words[rear].load(kRelaxed);
    front.store(sum, kRelaxed);
    generator.position.store(rear + 1 < kLongLag ? rear + 1 : 0, kRelaxed);
    return static_cast<int32_t>(sum >> 1);
}

void QXNoise::seed(uint32_t seed)
{
    constexpr int64_t kMultiplier = 16807, kModulus = 2147483647;
    constexpr int kWarmUpDraws = 10 * kLongLag;

    int64_t value = static_cast<int32_t>(seed != 0 ? seed : std::max(timeSeed(), 1u));
    for (std::atomic<uint32_t>& word : generator.words) {
        word.store(static_cast<uint32_t>(value), kRelaxed);
        value = (value * kMultiplier % kModulus + kModulus) % kModulus;
    }
    generator.position.store(0, kRelaxed);
    for (int i = 0; i < kWarmUpDraws; ++i)
        draw();
}

}  // namespace vornic
