// Every example score in the documentation and in examples/ plays as it stands: it parses, prints
// no error, gives finite samples, and sounds if it plays an instrument that makes sound.
//
// An example may read the host buffer "input" (two seconds of a 220 Hz tone in stereo), the live
// input (the same tone), or the sound files "mono.wav" and "stereo.wav" (the same tone again, at
// 44100 Hz). A block marked ```zizo-needs-file needs a file that the reader makes first, and is
// not played here.
#include "support/Host.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

namespace vornic::test {
namespace {

namespace fs = std::filesystem;

struct Example {
    std::string where;  // file and line, as a test name
    std::string score;
};

std::vector<Example> fencedBlocks(const fs::path& path, const fs::path& top)
{
    std::vector<Example> examples;
    std::ifstream file(path);
    std::string line, score;
    bool inside = false;
    for (int number = 1, start = 0; std::getline(file, line); ++number) {
        if (!inside && line == "```zizo") {
            inside = true, start = number, score.clear();
        } else if (inside && line == "```") {
            inside = false;
            examples.push_back(
                {fs::relative(path, top).string() + ":" + std::to_string(start), score});
        } else if (inside) {
            score += line + "\n";
        }
    }
    return examples;
}

std::vector<Example> allExamples()
{
    const fs::path top = VORNIC_SOURCE_DIR;
    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(top / "docs"))
        if (entry.path().extension() == ".md")
            paths.push_back(entry.path());
    for (const auto& entry : fs::recursive_directory_iterator(top / "examples"))
        if (entry.path().extension() == ".sco")
            paths.push_back(entry.path());
    paths.push_back(top / "README.md");
    std::ranges::sort(paths);

    std::vector<Example> examples;
    for (const fs::path& path : paths) {
        if (path.extension() == ".sco") {
            std::ifstream file(path);
            examples.push_back({fs::relative(path, top).string(),
                                std::string(std::istreambuf_iterator<char>(file), {})});
        } else {
            std::ranges::move(fencedBlocks(path, top), std::back_inserter(examples));
        }
    }
    return examples;
}

/// Whether a score calls an instrument that is meant to be heard.
bool soundsOut(const std::string& score)
{
    static const std::set<std::string> silent = {"MAXBANG", "MAXMESSAGE", "PFSCHED",
                                                 "CHANS",   "DUR",        "SR",
                                                 "PEAK",    "LEFT_PEAK",  "RIGHT_PEAK"};
    static const std::regex call(R"(\b([A-Z][A-Z0-9_]+)\s*\()");
    for (std::sregex_iterator it(score.begin(), score.end(), call), end; it != end; ++it)
        if (!silent.contains((*it)[1]))
            return true;
    return false;
}

/// Writes a tone of full scale 32768 into a 16-bit WAVE file.
void writeTone(const char* path, const Signal& tone, int channels)
{
    SF_INFO info{0, int(kRate), channels, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 0};
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::vector<float> frames;
    for (float sample : tone)
        frames.insert(frames.end(), channels, sample / 32768);
    sf_writef_float(file, frames.data(), sf_count_t(tone.size()));
    sf_close(file);
}

class Examples : public testing::TestWithParam<Example> {};

TEST_P(Examples, PlayAsTheyStand)
{
    const Example& example = GetParam();
    TempDir folder;
    Host host({.record = true, .printLevel = 2});
    const Signal tone = sine(220, 2 * int(kRate), 10000);
    host.setInput({tone, tone});
    host.setLiveInput({tone, tone});
    writeTone("mono.wav", tone, 1);
    writeTone("stereo.wav", tone, 2);

    ASSERT_EQ(host.parse(example.score), 0) << example.score << host.messages();
    const Sound sound = host.render();
    const std::string messages = host.messages();
    EXPECT_EQ(messages.find("ERROR"), std::string::npos) << messages;
    double loudest = 0;
    for (const Signal& channel : sound) {
        ASSERT_TRUE(allFinite(channel));
        loudest = std::max(loudest, peak(channel));
    }
    if (soundsOut(example.score)) {
        EXPECT_GT(loudest, 1) << "silent";
    }
}

INSTANTIATE_TEST_SUITE_P(, Examples, testing::ValuesIn(allExamples()),
                         [](const testing::TestParamInfo<Example>& info) {
                             std::string name = info.param.where;
                             std::ranges::replace_if(
                                 name, [](char c) { return !std::isalnum(c); }, '_');
                             return name;
                         });

}  // namespace
}  // namespace vornic::test
