// The cost of every instrument, as the examples of its documentation play it: how many times
// faster than real time each example renders (stereo, 44100 Hz, 256 frames per buffer). Run
// build/release/vornic-bench --benchmark_filter=instrument by hand, on an idle machine.
#include <vornic/vornic.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 44100, kChannels = 2, kFrames = 256;

/// Two seconds of a 220 Hz tone at full scale 1, which examples may read as the host buffer
/// "input" and as the files mono.wav and stereo.wav.
const std::vector<float>& tone()
{
    static const std::vector<float> samples = [] {
        std::vector<float> x(2 * kRate);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = 0.3f * std::sin(2 * M_PI * 220 * double(i) / kRate);
        return x;
    }();
    return samples;
}

void put(std::ofstream& file, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        file.put(char(value >> (8 * i)));
}

/// A 16-bit WAVE file of the tone in every channel.
void writeTone(const fs::path& path, int channels)
{
    const uint32_t frames = uint32_t(tone().size()), data = frames * channels * 2;
    std::ofstream file(path, std::ios::binary);
    file << "RIFF";
    put(file, 36 + data, 4);
    file << "WAVEfmt ";
    put(file, 16, 4), put(file, 1, 2), put(file, channels, 2), put(file, kRate, 4);
    put(file, kRate * channels * 2, 4), put(file, channels * 2, 2), put(file, 16, 2);
    file << "data";
    put(file, data, 4);
    for (float sample : tone())
        for (int c = 0; c < channels; ++c)
            put(file, uint32_t(int16_t(sample * 32767)), 2);
}

/// Renders a score to its end; returns the seconds of sound it made per second of rendering,
/// or NaN if it fails.
double speed(const std::string& score)
{
    static std::vector<float> input = [] {
        std::vector<float> x;
        for (float sample : tone())
            x.insert(x.end(), kChannels, sample);
        return x;
    }();
    bool finished = false;
    Vornic_init();
    Vornic_setPrintLevel(0);
    Vornic_setInteractive(0);
    Vornic_setFinishedCallback([](long long, void* flag) { *static_cast<bool*>(flag) = true; },
                               &finished);
    Vornic_setAudioBufferFormat(VORNIC_FORMAT_FLOAT, kChannels);
    Vornic_setparams(kRate, kChannels, kFrames, 1, 0);
    Vornic_setInputBuffer("input", input.data(), int(tone().size()), kChannels, 0);

    const auto start = std::chrono::steady_clock::now();
    const int status = Vornic_parseScore(score.data(), int(score.size()));
    float in[kFrames * kChannels] = {}, out[kFrames * kChannels];
    long ticks = 0;
    for (; !finished && ticks < 600 * kRate / kFrames; ++ticks)
        if (Vornic_runAudio(in, out, kFrames) != 0)
            break;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    Vornic_destroy();
    return status == 0 ? double(ticks) * kFrames / kRate / took.count() : NAN;
}

void example(benchmark::State& state, std::string score)
{
    for (auto _ : state) {
        const double timesRealTime = speed(score);
        if (std::isnan(timesRealTime))
            return state.SkipWithError("the score failed");
        state.counters["x_real_time"] = timesRealTime;
    }
}

[[maybe_unused]] const bool registered = [] {
    const fs::path folder = fs::temp_directory_path() / "vornic-bench";
    fs::create_directories(folder);
    writeTone(folder / "mono.wav", 1);
    writeTone(folder / "stereo.wav", 2);
    fs::current_path(folder);

    std::vector<fs::path> pages;
    for (const auto& entry : fs::directory_iterator(DOCS "/instruments"))
        pages.push_back(entry.path());
    std::ranges::sort(pages);
    for (const fs::path& page : pages) {
        std::ifstream file(page);
        std::string line, score;
        for (int number = 1, start = 0; std::getline(file, line); ++number) {
            if (line == "```zizo") {
                start = number, score.clear();
            } else if (start && line == "```") {
                const std::string name =
                    "instrument/" + page.stem().string() + ":" + std::to_string(start);
                benchmark::RegisterBenchmark(name.c_str(), example, score)
                    ->Iterations(1)
                    ->Unit(benchmark::kMillisecond);
                start = 0;
            } else if (start) {
                score += line + "\n";
            }
        }
    }
    return true;
}();

}  // namespace
