// A tick asks nothing of the system allocator, counted as a host would count it: every call of
// malloc, free, new and delete on the audio thread around each tick after the first, in
// interactive mode, for a usual note of every instrument and for many notes at once.
#include "engine/InstrumentList.h"
#include "engine/NoteMemory.h"
#include "instruments/lpc/lpcTestFiles.h"
#include "support/TempDir.h"
#include "support/allocator.h"
#include "support/examples.h"

#include <vornic/vornic.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace vornic::test {
namespace {

/// Ticks until the score has played to its end, or for `limit` seconds, and counts the calls
/// of every tick after the first.
AllocatorCalls countTicks(Host& host, double limit = 30)
{
    bool finished = false;
    // The callbacks that the host installs allocate as they collect.
    Vornic_setPrintCallback(nullptr, nullptr);
    Vornic_setValuesCallback(nullptr, nullptr);
    Vornic_setFinishedCallback([](long long, void* flag) { *static_cast<bool*>(flag) = true; },
                               &finished);
    host.tick();
    AllocatorCalls total;
    for (double frame = 0; !finished && frame < limit * 44100; frame += 256) {
        const CountAllocatorCalls counting;
        host.tick();
        total.allocations += counting.calls().allocations;
        total.frees += counting.calls().frees;
    }
    EXPECT_TRUE(finished) << "still playing after " << limit << " s";
    return total;
}

/// Notes for the instruments whose documentation shows none that plays here: they read an
/// analysis file, which each test writes as "a.lpc", or a numbered table.
constexpr std::pair<const char*, const char*> kOwnNotes[] = {
    {"LPCPLAY", R"(bus_config("LPCPLAY", "out 0") dataset("a.lpc") autocorrect(1)
                   LPCPLAY(0, 1, 1, 0, 0, 111))"},
    {"LPCIN", R"(bus_config("LPCIN", "in 0", "out 0") dataset("a.lpc")
                 LPCIN(0, 0, 1, 1, 0, 111, 0, 0.3, 500, 0.2))"},
    {"TRANS3", R"(rtinput("mono.wav") TRANS3(0, 0, 1, 1, 1.00))"},
    {"MOCKBEND", R"(rtinput("mono.wav") makegen(21, 2, 2, 1, 1) MOCKBEND(0, 0, 1, 1, 21))"},
};

/// The examples of the instruments' documentation, by the names in capitals that they call.
const std::map<std::string, std::vector<Example>>& examplesByCall()
{
    static const auto found = [] {
        std::map<std::string, std::vector<Example>> found;
        const auto folder = std::filesystem::path(VORNIC_SOURCE_DIR) / "docs" / "instruments";
        for (Example& example : examplesIn(folder))
            for (const auto& [name, offset] : capitalCalls(example.score))
                found[name].push_back(example);
        for (const auto& [name, score] : kOwnNotes)
            found[name].push_back({"this test", score});
        return found;
    }();
    return found;
}

std::vector<std::string> calledNames()
{
    std::vector<std::string> names;
    for (const auto& [name, examples] : examplesByCall())
        names.push_back(name);
    return names;
}

TEST(Ticks, EveryInstrumentHasAnExampleToCount)
{
    const Host host;
    for (const std::string& name : instrumentList().names())
        EXPECT_TRUE(examplesByCall().contains(name)) << name;
}

// One process for each, as numbered tables outlive the engine. The usual note of an instrument is
// the first example of it that plays: some show a refusal, or need a file that is not here.
class UsualNote : public testing::TestWithParam<std::string> {};

TEST_P(UsualNote, NeitherAllocatesNorFreesInATick)
{
    const std::string& name = GetParam();
    bool instrument = false;
    {
        const Host host;
        instrument = instrumentList().find(name.c_str()) != nullptr;
    }
    if (!instrument)
        GTEST_SKIP() << "a score function";
    for (const Example& example : examplesByCall().at(name)) {
        TempDir folder;
        Host host({.record = true, .interactive = true, .printLevel = 0});
        provideInputs(host);
        writeFile("a.lpc", lpcFile(steadyFrames(112, 150, std::vector<float>(24, 0.01f))));
        if (host.parse(example.score) != 0)
            continue;
        const AllocatorCalls calls = countTicks(host);
        EXPECT_EQ(calls.allocations, 0) << example.where;
        EXPECT_EQ(calls.frees, 0) << example.where;
        return;
    }
    ADD_FAILURE() << "no example plays";
}

INSTANTIATE_TEST_SUITE_P(, UsualNote, testing::ValuesIn(calledNames()),
                         [](const auto& info) { return info.param; });

// More notes at once than any queue held before it grew: 300 that start and end together, 300
// that overlap, starting 2 ms apart, notes through an aux bus and back, and a note whose handle
// the score keeps.
constexpr const char* kManyNotes = R"(
    wave = maketable("wave", 1024, "sine")
    env = maketable("line", 1000, 0,0, 1,1, 2,0)
    for (i = 0; i < 300; i += 1)
        WAVETABLE(0.1, 0.2, 20 * env, 200 + i, i / 300, wave)
    for (i = 0; i < 300; i += 1)
        WAVETABLE(0.4 + i * 0.002, 0.3, 20, 300 + i, 0.5, wave)
    kept = WAVETABLE(0.2, 0.5, 20, 440, 0.5, wave)
    bus_config("WAVETABLE", "aux 0-1 out")
    for (i = 0; i < 200; i += 1)
        WAVETABLE(0.3, 0.25, 20, 500 + i, 0.5, wave)
    bus_config("MIX", "aux 0-1 in", "out 0-1")
    MIX(0.3, 0, 0.3, 1, 0, 1)
)";
constexpr int kNotes = 802;

TEST(Ticks, NeitherAllocateNorFreeForManyNotesThatStartEndAndOverlapTogether)
{
    Host host({.interactive = true, .printLevel = 0});
    ASSERT_EQ(host.parse(kManyNotes), 0) << host.messages();
    const AllocatorCalls calls = countTicks(host);
    EXPECT_EQ(calls.allocations, 0);
    EXPECT_EQ(calls.frees, 0);

    // The notes that ended are freed when the score is next parsed, on the thread that parses,
    // and with them their slabs: all but the one being cut and the one that holds the note kept.
    const size_t slabs = noteMemory::slabsHeld();
    EXPECT_GT(slabs, 2u);
    const CountAllocatorCalls counting;
    ASSERT_EQ(host.parse("x = 1"), 0);
    EXPECT_LE(noteMemory::slabsHeld(), 2u);
    EXPECT_GE(counting.calls().frees, static_cast<long>(slabs - noteMemory::slabsHeld()));
}

// The workloads of the benchmarks, each as long as it plays, on ten seconds of a tone as input.
class Workload : public testing::TestWithParam<const char*> {};

TEST_P(Workload, NeitherAllocatesNorFreesInATick)
{
    std::ifstream file(std::string(VORNIC_SOURCE_DIR) + "/bench/scores/" + GetParam() + ".sco");
    const std::string score(std::istreambuf_iterator<char>(file), {});
    ASSERT_FALSE(score.empty());
    Host host({.interactive = true, .printLevel = 0});
    host.setInput({sine(220, 10 * int(kRate), 10000)});
    ASSERT_EQ(host.parse(score), 0) << host.messages();
    const AllocatorCalls calls = countTicks(host);
    EXPECT_EQ(calls.allocations, 0);
    EXPECT_EQ(calls.frees, 0);
}

// The script workload is left out: it plays no note and does all its work in the parse, on the
// thread that parses, so its ticks are those of an engine with nothing to play, which never
// reports an end. The examples of the score language that play nothing count such ticks.
INSTANTIATE_TEST_SUITE_P(, Workload,
                         testing::Values("oscillators", "fm", "filters", "delays", "notes"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace vornic::test
