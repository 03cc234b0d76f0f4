// A host parses on its own thread while the audio thread ticks. Run under ThreadSanitizer, this
// shows that what the two share is atomic or guarded.
#include <vornic/vornic.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kChannels = 2, kFrames = 256, kTicks = 100;

int parse(const std::string& score)
{
    return Vornic_parseScore(score.data(), int(score.size()));
}

TEST(HostInterface, ParsesOnOneThreadWhileAnotherTicks)
{
    Vornic_init();
    Vornic_setPrintLevel(2);
    std::atomic<long> printed = 0;
    Vornic_setPrintCallback(
        [](const char*, void* count) { ++*static_cast<std::atomic<long>*>(count); }, &printed);
    Vornic_setAudioBufferFormat(VORNIC_FORMAT_FLOAT_NORMALIZED, kChannels);
    ASSERT_EQ(Vornic_setparams(44100, kChannels, kFrames, 0, 0), VORNIC_SUCCESS);
    Vornic_setInteractive(1);

    std::atomic<bool> done = false;
    std::atomic<int> ticks = 0;
    std::vector<float> peaks;
    std::thread audio([&] {
        float buffer[kFrames * kChannels];
        // Ticks until the parsing has ended and the last notes have had time to sound.
        for (int tick = 0, after = 0; after < kTicks; ++tick, after += done) {
            Vornic_setPField(1 + tick % 64, tick % 100 / 100.0f);
            ASSERT_EQ(Vornic_runAudio(nullptr, buffer, kFrames), 0);
            float peak = 0;
            for (float sample : buffer)
                peak = std::isfinite(sample) ? std::max(peak, std::abs(sample)) : INFINITY;
            peaks.push_back(peak);
            ++ticks;
        }
    });

    // Every kind of shared thing: tables, fields that read inlets and advance, buses, notes that
    // start and end at once, printing from a score, and flushing what waits.
    const std::string score = R"(
        bus_config("WAVETABLE", "aux 0-1 out")
        bus_config("MIX", "aux 0-1 in", "out 0-1")
        env = maketable("line", 100, 0,0, 1,1, 2,0)
        lfo = makeLFO("sine", 5, 0, 1)
        level = makeconnection("inlet", 1, 0.5)
        for (i = 0; i < 4; i += 1)
            WAVETABLE(i * 0.01, 0.05, 1000 * env * level, 440 + 100 * i, lfo)
        MIX(0, 0, 0.1, 1, 0, 1)
    )";
    for (int round = 0; round < 60; ++round) {
        EXPECT_EQ(parse(score), VORNIC_SUCCESS) << "round " << round;
        if (round % 10 == 5) {
            // A flush acts at the next tick: let it, or it drops the rounds after it too.
            Vornic_flushScore();
            for (const int now = ticks; ticks < now + 2;)
                std::this_thread::yield();
        }
    }
    done = true;
    audio.join();
    Vornic_destroy();

    // Rounds may overlap in time, so only the worst is known: nothing runs away.
    const float loudest = *std::max_element(peaks.begin(), peaks.end());
    EXPECT_GT(loudest, 0);
    EXPECT_LE(loudest, 60 * 4 * 1000 / 32768.0f);
}

}  // namespace
