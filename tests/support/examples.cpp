/*
 * Gathers scores from Markdown files and score files as test cases, and sets up the sounds that
 * they may read. examplesIn walks a folder and leaves each Markdown file to examplesOf, which cuts
 * out its fenced blocks; both label an example with its path below the source folder, and testName
 * turns that label into an identifier. provideInputs puts one tone into the host's named buffer,
 * its live input and two files in the working directory, so that folder must be chosen first.
 */
#include "support/examples.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <fstream>

namespace vornic::test {
namespace {

namespace fs = std::filesystem;

/// Writes a tone of full scale 32768 into a 16-bit WAVE file.
void writeTone(const char* path, const Signal& tone, int channels)
{
    SF_INFO info{0, int(kRate), channels, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, 0};
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    // ASSERT_NE returns from this function on failure, so a null file is never written to.
    ASSERT_NE(file, nullptr) << path;
    std::vector<float> frames;
    // Repeats each sample once per channel and scales it to the range of -1 to 1 that libsndfile
    // expects of floats: 10000 becomes about 0.305.
    for (float sample : tone)
        frames.insert(frames.end(), channels, sample / 32768);
    // The count is in frames and not in floats, hence the length of the tone.
    sf_writef_float(file, frames.data(), sf_count_t(tone.size()));
    sf_close(file);
}

std::string label(const fs::path& path)
{
    return fs::relative(path, VORNIC_SOURCE_DIR).string();
}

}  // namespace

std::vector<Example> examplesOf(const fs::path& markdown)
{
    std::vector<Example> examples;
    std::ifstream file(markdown);
    std::string line, score;
    bool inside = false;
    for (int number = 1, start = 0; std::getline(file, line); ++number) {
        // The fence must be the whole line, so blocks in other languages are passed over. The
        // label takes the number of the fence's own line, and a block that is never closed is not
        // added.
        if (!inside && line == "```zizo") {
            inside = true, start = number, score.clear();
        } else if (inside && line == "```") {
            inside = false;
            examples.push_back({label(markdown) + ":" + std::to_string(start), score});
        } else if (inside) {
            score += line + "\n";
        }
    }
    return examples;
}

std::vector<Example> examplesIn(const fs::path& folder)
{
    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".md" || entry.path().extension() == ".sco")
            paths.push_back(entry.path());
    // A directory is walked in no specified order; sorting keeps the examples in the same order on
    // every run.
    std::ranges::sort(paths);

    std::vector<Example> examples;
    for (const fs::path& path : paths) {
        if (path.extension() == ".md") {
            std::ranges::move(examplesOf(path), std::back_inserter(examples));
        } else {
            std::ifstream file(path);
            examples.push_back(
                {label(path), std::string(std::istreambuf_iterator<char>(file), {})});
        }
    }
    return examples;
}

void provideInputs(Host& host)
{
    const Signal tone = sine(220, 2 * int(kRate), 10000);
    host.setInput({tone, tone});
    host.setLiveInput({tone, tone});
    writeTone("mono.wav", tone, 1);
    writeTone("stereo.wav", tone, 2);
}

std::vector<std::pair<std::string, size_t>> capitalCalls(const std::string& score)
{
    const auto isNamePart = [](char c) { return std::isalnum(c) || c == '_' || c == '#'; };
    std::vector<std::pair<std::string, size_t>> calls;
    for (size_t i = 0; i < score.size(); ++i) {
        if (!std::isupper(score[i]) || (i > 0 && isNamePart(score[i - 1])))
            continue;
        size_t end = i;
        while (end < score.size() && isNamePart(score[end]))
            ++end;
        const std::string name = score.substr(i, end - i);
        size_t open = end;
        while (open < score.size() && score[open] == ' ')
            ++open;
        // Single letters and names with a lower-case letter do not count. Spaces before the
        // parenthesis are allowed: "AB  (1)" gives "AB" with offset 4.
        if (open < score.size() && score[open] == '(' && name.size() > 1 &&
            std::ranges::none_of(name, [](char c) { return std::islower(c); }))
            calls.emplace_back(name, open);
        // The loop's own increment then skips the character at `end`, which is no name part and so
        // cannot start a name.
        i = end;
    }
    return calls;
}

std::string testName(const Example& example)
{
    std::string name = example.where;
    // GoogleTest takes only letters, digits and underscores in such names: "docs/a.md:12" becomes
    // "docs_a_md_12".
    std::ranges::replace_if(
        name, [](char c) { return !std::isalnum(c); }, '_');
    return name;
}

}  // namespace vornic::test
