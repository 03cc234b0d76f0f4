/*
 * Times a fixed loop of 256 wavetable voices mixed into two buses, and divides the quickest run by
 * the number of voice frames. One entry point keeps its first result for the life of the process;
 * the other runs the loop again at each call, so it follows the machine's present pace.
 */
#include "yardstick.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr int kTableLength = 4096, kFrames = 256, kVoices = 256, kBuffers = 400;

struct Voice {
    int phase, increment;  // 16.16 fixed point
    float amp, pan;
};

// Opaque to the optimizer on purpose: measure() never reads the buses, so an inlined call could be
// dropped as dead code.
[[gnu::noipa]] void addVoice(Voice& voice, const double* table, float* __restrict left,
                             float* __restrict right)
{
    Voice v = voice;
    for (int frame = 0; frame < kFrames; ++frame) {
        const int i = v.phase >> 16;
        // The last entry interpolates towards entry 0, which closes the cycle.
        const double next = table[i + 1 < kTableLength ? i + 1 : 0];
        const float x =
            float(table[i] + (next - table[i]) * ((v.phase & 0xffff) / 65536.0)) * v.amp;
        v.phase += v.increment;
        // One subtraction is enough: the fastest voice, 1885 Hz, steps about 175 of the 4096
        // entries per frame.
        if (v.phase >= kTableLength << 16)
            v.phase -= kTableLength << 16;
        left[frame] += x * v.pan;
        right[frame] += x * (1 - v.pan);
    }
    voice = v;
}

double measure(int runs)
{
    std::vector<double> table(kTableLength);
    for (int i = 0; i < kTableLength; ++i)
        table[i] = std::sin(2 * M_PI * i / kTableLength);
    std::vector<Voice> voices;
    for (int i = 0; i < kVoices; ++i)
        voices.push_back({0, int((100.0 + 7 * i) * kTableLength / 44100 * 65536), 50, 0.3f});

    double best = INFINITY;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int buffer = 0; buffer < kBuffers; ++buffer) {
            float left[kFrames] = {}, right[kFrames] = {};
            for (Voice& voice : voices)
                addVoice(voice, table.data(), left, right);
        }
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best / (double(kBuffers) * kVoices * kFrames);
}

}  // namespace

double yardstick()
{
    static const double seconds = measure(5);
    return seconds;
}

double yardstickNow()
{
    return measure(3);
}
