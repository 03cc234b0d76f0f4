// Every example score in the documentation and in examples/ plays as it stands: it parses, prints
// no error, gives finite samples, and sounds if it plays an instrument that makes sound. What the
// examples may read is in support/examples.h. A block marked ```zizo-needs-file needs a file that
// the reader makes first, and is not played here.
#include "support/TempDir.h"
#include "support/allocator.h"
#include "support/examples.h"

#include <vornic/vornic.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <set>

namespace vornic::test {
namespace {

std::vector<Example> allExamples()
{
    const std::filesystem::path top = VORNIC_SOURCE_DIR;
    std::vector<Example> examples = examplesIn(top / "docs");
    std::ranges::move(examplesIn(top / "examples"), std::back_inserter(examples));
    std::ranges::move(examplesOf(top / "README.md"), std::back_inserter(examples));
    return examples;
}

/// Whether a score calls an instrument that is meant to be heard.
bool soundsOut(const std::string& score)
{
    static const std::set<std::string> silent = {"MAXBANG", "MAXMESSAGE", "PFSCHED",
                                                 "CHANS",   "DUR",        "SR",
                                                 "PEAK",    "LEFT_PEAK",  "RIGHT_PEAK"};
    return std::ranges::any_of(capitalCalls(score),
                               [](const auto& call) { return !silent.contains(call.first); });
}

class Examples : public testing::TestWithParam<Example> {};

TEST_P(Examples, PlayAsTheyStand)
{
    const Example& example = GetParam();
    TempDir folder;
    Host host({.record = true, .printLevel = 2});
    provideInputs(host);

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

// Interactive play, as in a host: notes make their buffers before their first tick.
TEST_P(Examples, AllocateNothingInATick)
{
    const Example& example = GetParam();
    TempDir folder;
    Host host({.record = true, .interactive = true, .printLevel = 0});
    provideInputs(host);
    ASSERT_EQ(host.parse(example.score), 0) << example.score << host.messages();
    // The fixture's callbacks allocate.
    Vornic_setPrintCallback(nullptr, nullptr);
    Vornic_setValuesCallback(nullptr, nullptr);
    Vornic_setFinishedCallback(nullptr, nullptr);

    const long before = allocationsSoFar();
    for (int tick = 0; tick < 2 * kRate / 256; ++tick)
        host.tick();
    EXPECT_EQ(allocationsSoFar() - before, 0) << example.score;
}

INSTANTIATE_TEST_SUITE_P(, Examples, testing::ValuesIn(allExamples()),
                         [](const auto& info) { return testName(info.param); });

}  // namespace
}  // namespace vornic::test
