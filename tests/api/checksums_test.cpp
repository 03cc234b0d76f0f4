// The sound of every example score and of every workload in bench/scores stays what it was, to the
// last bit: each rendering is hashed and compared with the hash recorded in checksums.txt beside
// this file. A hash changes only with a mend that changes the sound on purpose; to record the new
// ones, run this test with VORNIC_RECORD_CHECKSUMS naming a file, which receives every line, and
// put the lines that changed into checksums.txt.
//
// Scores that draw seeds from the clock get a fixed one, and each score is rendered on every path
// of the wide kernels that the processor has, which must give the same samples. Each rendering runs
// in a process of its own, since some random sequences go on from one engine to the next.
#include "dsp/timeSeed.h"
#include "support/TempDir.h"
#include "support/examples.h"
#include "support/widePaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <span>

#include <sys/wait.h>
#include <unistd.h>

namespace vornic::test {
namespace {

namespace fs = std::filesystem;

constexpr int kPrinted = 3;  // warnings, and what a score prints

struct Score {
    std::string name, text;
    bool workload = false;
};

std::vector<Score> allScores()
{
    const fs::path top = VORNIC_SOURCE_DIR;
    std::vector<Example> examples = examplesIn(top / "docs");
    std::ranges::move(examplesIn(top / "examples"), std::back_inserter(examples));
    std::ranges::move(examplesOf(top / "README.md"), std::back_inserter(examples));
    std::vector<Score> scores;
    for (const Example& example : examples)
        scores.push_back({testName(example), example.score});
    for (const Example& workload : examplesIn(top / "bench" / "scores"))
        scores.push_back({testName(workload), workload.score, true});
    return scores;
}

/// What a score gives: its samples and what it printed.
struct Rendering {
    Sound sound;
    std::string messages;
};

/// 64-bit FNV-1a over the bytes of the samples, frame by frame, and then of the messages.
uint64_t hashOf(const Rendering& rendering)
{
    uint64_t hash = 0xcbf29ce484222325;
    const auto add = [&](const void* data, size_t size) {
        for (const auto byte : std::span(static_cast<const unsigned char*>(data), size))
            hash = (hash ^ byte) * 0x100000001b3;
    };
    const Sound& sound = rendering.sound;
    for (size_t frame = 0; frame < sound.at(0).size(); ++frame)
        for (const Signal& channel : sound)
            add(&channel[frame], sizeof(float));
    add(rendering.messages.data(), rendering.messages.size());
    return hash;
}

/// The workloads play as the benchmark plays them: interactive, on ten seconds of noise lent by
/// the host. The examples play with what support/examples.h gives them. Warnings and what the
/// score prints count.
Rendering render(const Score& score)
{
    TempDir folder;
    fixSeedClock(1234567);  // the child process ends with the rendering
    if (score.workload) {
        // In interactive mode only the end of a note tells that play is over.
        Host host({.interactive = !capitalCalls(score.text).empty(), .printLevel = kPrinted});
        std::minstd_rand random;
        std::uniform_real_distribution<float> sample(-0.5f * 32767, 0.5f * 32767);
        Signal noise(10 * int(kRate));
        std::ranges::generate(noise, [&] { return sample(random); });
        host.setInput({noise});
        EXPECT_EQ(host.parse(score.text), 0);
        Sound sound = host.render();
        return {std::move(sound), host.messages()};
    }
    Host host({.record = true, .printLevel = kPrinted});
    provideInputs(host);
    EXPECT_EQ(host.parse(score.text), 0);
    Sound sound = host.render();
    return {std::move(sound), host.messages()};
}

/// The hash of a rendering made in a child process, which starts from this one's state.
uint64_t hashInChild(const Score& score, const PathCase& path)
{
    int channel[2];
    if (pipe(channel) != 0)
        return ADD_FAILURE() << "no pipe", 0;
    const pid_t child = fork();
    if (child == 0) {
        takePath(path);
        const uint64_t hash = hashOf(render(score));
        const bool written = write(channel[1], &hash, sizeof hash) == sizeof hash;
        _exit(written && !testing::Test::HasFailure() ? 0 : 1);
    }
    close(channel[1]);
    uint64_t hash = 0;
    const bool read = ::read(channel[0], &hash, sizeof hash) == sizeof hash;
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(read && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the rendering failed: run it alone to see why";
    return hash;
}

std::map<std::string, std::string> recorded()
{
    std::map<std::string, std::string> hashes;
    std::ifstream file(fs::path(VORNIC_SOURCE_DIR) / "tests" / "api" / "checksums.txt");
    for (std::string name, hash; file >> name >> hash;)
        hashes[name] = hash;
    return hashes;
}

class Checksums : public testing::TestWithParam<Score> {};

TEST_P(Checksums, AreThoseRecorded)
{
    const Score& score = GetParam();
    const uint64_t plain = hashInChild(score, kPaths[0]);

    char line[200];
    std::snprintf(line, sizeof line, "%s %016" PRIx64, score.name.c_str(), plain);
    if (const char* record = std::getenv("VORNIC_RECORD_CHECKSUMS"))
        std::ofstream(record, std::ios::app) << line << "\n";
    for (const PathCase& path : pathsHere().subspan(1))
        EXPECT_EQ(hashInChild(score, path), plain)
            << "the " << path.name << " path sounds different";
    const auto hashes = recorded();
    const auto found = hashes.find(score.name);
    ASSERT_NE(found, hashes.end()) << "no checksum recorded; the line would be\n" << line;
    EXPECT_EQ(score.name + " " + found->second, line);
}

INSTANTIATE_TEST_SUITE_P(, Checksums, testing::ValuesIn(allScores()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vornic::test
