// The cost of six typical scores, parsing included, in yardsticks per unit of work. Run
// build/release/vornic-bench by hand, on an idle machine.
#include "yardstick.h"

#include <vornic/vornic.h>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <random>

namespace {

constexpr int kRate = 44100, kChannels = 2, kFrames = 256;
constexpr int kTenSeconds = 10 * kRate;

std::vector<float> noise(int frames)
{
    std::minstd_rand random;
    std::uniform_real_distribution<float> sample(-0.5f, 0.5f);
    std::vector<float> samples(frames);
    std::ranges::generate(samples, [&] { return sample(random); });
    return samples;
}

/// The seconds from the start of the parse to the end of the last note; NaN if the score fails.
double timeScore(const std::string& score, bool interactive)
{
    static std::vector<float> input = noise(kTenSeconds);
    bool finished = false;
    Vornic_init();
    Vornic_setPrintLevel(0);
    Vornic_setInteractive(interactive);
    Vornic_setFinishedCallback([](long long, void* flag) { *static_cast<bool*>(flag) = true; },
                               &finished);
    Vornic_setAudioBufferFormat(VORNIC_FORMAT_FLOAT, kChannels);
    Vornic_setparams(kRate, kChannels, kFrames, 0, 0);
    Vornic_setInputBuffer("input", input.data(), kTenSeconds, 1, 0);

    const auto start = std::chrono::steady_clock::now();
    const int status = Vornic_parseScore(score.data(), static_cast<int>(score.size()));
    float output[kFrames * kChannels];
    while (!finished && Vornic_runAudio(nullptr, output, kFrames) == 0) {
    }
    const std::chrono::duration<double> time = std::chrono::steady_clock::now() - start;
    Vornic_destroy();
    return status == 0 ? time.count() : NAN;
}

/// `work` counts frames of all voices together, or turns of a loop. The machine's pace drifts, so
/// the yardstick is measured again beside every run; the quietest run of each counts.
void workload(benchmark::State& state, const char* name, double work, double target,
              bool interactive)
{
    std::ifstream file(SCORES + std::string(name) + ".sco");
    const std::string score(std::istreambuf_iterator<char>(file), {});
    double best = INFINITY, unit = INFINITY;
    for (auto _ : state) {
        unit = std::min(unit, yardstickNow());
        const double seconds = timeScore(score, interactive);
        if (std::isnan(seconds))
            return state.SkipWithError("the score failed");
        state.SetIterationTime(seconds);
        best = std::min(best, seconds);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["yardsticks"] = best / work / unit;
    state.counters["yardstick_ns"] = unit * 1e9;
    state.counters["target"] = target;
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
}

[[maybe_unused]] const bool registered = [] {
    const struct {
        const char* name;
        double work, target;
        bool sounds = true;  // in interactive mode, only a note's end tells that a score is over
    } workloads[] = {
        {"oscillators", 256.0 * kTenSeconds, 0.8},
        {"fm", 128.0 * kTenSeconds, 1.3},
        {"filters", 64.0 * kTenSeconds, 4.6},
        {"delays", 128.0 * kTenSeconds, 0.7},
        {"script", 2e6, 10, false},
        {"notes", 1e5 * kRate / 100, 1.0},
    };
    for (const auto& [name, work, target, sounds] : workloads)
        benchmark::RegisterBenchmark(name, workload, name, work, target, sounds)
            ->UseManualTime()
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
