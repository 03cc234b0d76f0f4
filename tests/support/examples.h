// The example scores of the documentation and of examples/, and what they may read.
#pragma once

#include "support/Host.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vornic::test {

struct Example {
    std::string where;  // the file and the line of the block, fit to be a test's name
    std::string score;
};

/// The ```zizo blocks of the Markdown files under a folder, and the scores (.sco) in it.
std::vector<Example> examplesIn(const std::filesystem::path& folder);

/// The same for one Markdown file.
std::vector<Example> examplesOf(const std::filesystem::path& markdown);

/// Gives an example what it may read: the host buffer "input" and the live input (two seconds of
/// a 220 Hz tone in stereo), and the files "mono.wav" and "stereo.wav" (the same tone) in the
/// working directory. The host must record.
void provideInputs(Host& host);

/// The calls in a score of names in capitals, such as instruments: each name, and the offset of
/// the parenthesis that opens its arguments.
std::vector<std::pair<std::string, size_t>> capitalCalls(const std::string& score);

/// Names a test after an example.
std::string testName(const Example& example);

}  // namespace vornic::test
