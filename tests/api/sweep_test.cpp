// No instrument call takes the host down. Each instrument example of the documentation is played
// again and again, with each argument of each instrument call replaced in turn by a value that a
// careless or hostile score might give, and with the argument list cut short at every length. Any
// status, any message and any sample will do (an infinite amplitude is heard as one): what must
// not happen is a crash, an overrun or an undefined conversion (under the sanitizers), or a hang.
#include "support/TempDir.h"
#include "support/examples.h"
#include "support/timing.h"

#include "engine/FunctionTable.h"

#include <vornic/vornic.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace vornic::test {
namespace {

/// Defines what the replacements refer to. Zizo has no literal for infinity or NaN.
constexpr const char* kPrelude = R"(
sweep_inf = 1.0e300 * 1.0e300
sweep_nan = sweep_inf - sweep_inf
sweep_table = maketable("line", "nonorm", 1000, 0,-100000, 1,100000)
)";

constexpr const char* kReplacements[] = {
    "0",         "-1",         "1.0e-9",    "1.0e9",     "-1.0e9",
    "sweep_inf", "-sweep_inf", "sweep_nan", "\"sweep\"", "sweep_table",
};

/// Seconds of each variant that are played: enough for set-up, the first control points and the
/// first buffers of every stage.
constexpr double kPlayed = 0.3;

/// An instrument call in a score: where its arguments lie, and where each one starts and ends.
struct Call {
    size_t open, close;                                // the parentheses
    std::vector<std::pair<size_t, size_t>> arguments;  // [begin, end) of each
};

std::vector<Call> instrumentCalls(const std::string& score)
{
    std::vector<Call> calls;
    for (const auto& [name, open] : capitalCalls(score)) {
        Call call{open, 0, {}};
        int depth = 0;
        size_t begin = call.open + 1;
        bool quoted = false;
        for (size_t i = call.open; i < score.size(); ++i) {
            const char c = score[i];
            if (c == '"')
                quoted = !quoted;
            if (quoted)
                continue;
            if (c == '(' || c == '{' || c == '[')
                ++depth;
            else if (c == ')' || c == '}' || c == ']')
                --depth;
            if ((c == ',' && depth == 1) || depth == 0) {
                if (i > begin || c == ',')
                    call.arguments.emplace_back(begin, i);
                begin = i + 1;
            }
            if (depth == 0) {
                call.close = i;
                break;
            }
        }
        if (call.close)
            calls.push_back(std::move(call));
    }
    return calls;
}

/// The score with one argument replaced.
std::string replaced(const std::string& score, std::pair<size_t, size_t> argument,
                     const char* value)
{
    return score.substr(0, argument.first) + value + score.substr(argument.second);
}

/// The score with a call's arguments cut after the first `count`.
std::string shortened(const std::string& score, const Call& call, size_t count)
{
    const size_t end = count == 0 ? call.open + 1 : call.arguments[count - 1].second;
    return score.substr(0, end) + score.substr(call.close);
}

// Long enough for any call that ends, on cores that the other tests share.
constexpr double kSecondsPerCall = 20 * kBuildSlowdown;

/// Plays the variants of a score one after the other in one engine, each after a flush. With
/// VORNIC_SWEEP_TRACE set in the environment, each variant is printed before it plays, so that the
/// one that crashed is the last printed.
class Player {
public:
    Player() { provideInputs(_host); }

    void play(const std::string& score)
    {
        if (std::getenv("VORNIC_SWEEP_TRACE"))
            std::fprintf(stderr, "----\n%s", score.c_str());
        const auto start = std::chrono::steady_clock::now();
        Vornic_flushScore();
        _host.parse(kPrelude + score);
        _host.render(kPlayed);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(took.count(), kSecondsPerCall) << score;
    }

private:
    TempDir _folder;
    Host _host{{.record = true, .printLevel = 0}};
};

class Sweep : public testing::TestWithParam<Example> {};

TEST_P(Sweep, NoArgumentTakesTheHostDown)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "one thread only: the build with the address sanitizer sweeps";
#endif
    const std::string& score = GetParam().score;
    Player player;
    for (const Call& call : instrumentCalls(score)) {
        for (const auto& argument : call.arguments)
            for (const char* value : kReplacements)
                player.play(replaced(score, argument, value));
        for (size_t count = 0; count < call.arguments.size(); ++count)
            player.play(shortened(score, call, count));
    }
}

/// Score functions that run programs, draw plots, end the process or wait for standard input.
bool outOfReach(const std::string& name)
{
    return name == "system" || name == "exit" || name == "plottable" || name == "fplot" ||
           name == "oldmatrix";
}

/// Every score function, called with no arguments and with one, two and six of each value. The
/// functions are shared out among kShares tests that run side by side.
constexpr int kShares = 8;
class FunctionSweep : public testing::TestWithParam<int> {};

TEST_P(FunctionSweep, NoArgumentTakesTheHostDown)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "one thread only: the build with the address sanitizer sweeps";
#endif
    TempDir folder;
    Host host({.record = true, .printLevel = 0});
    provideInputs(host);
    std::vector<std::string> names = scoreFunctions().names();
    std::ranges::sort(names);
    for (size_t i = GetParam(); i < names.size(); i += kShares) {
        if (outOfReach(names[i]))
            continue;
        std::vector<std::string> calls = {names[i] + "()"};
        for (const char* value : kReplacements) {
            const std::string v = value;
            calls.push_back(names[i] + "(" + v + ")");
            calls.push_back(names[i] + "(" + v + ", " + v + ")");
            calls.push_back(names[i] + "(" + v + ", " + v + ", " + v + ", " + v + ", " + v + ", " +
                            v + ")");
        }
        for (const std::string& call : calls) {
            if (std::getenv("VORNIC_SWEEP_TRACE"))
                std::fprintf(stderr, "%s\n", call.c_str());
            // The name is reached through a string, as the score function map must be.
            host.parse(std::string(kPrelude) + "sweep_f = \"" + names[i] + "\"\n" + "sweep_f" +
                       call.substr(names[i].size()) + "\n");
        }
        host.render(0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(, FunctionSweep, testing::Range(0, kShares));

INSTANTIATE_TEST_SUITE_P(, Sweep,
                         testing::ValuesIn(examplesIn(VORNIC_SOURCE_DIR "/docs/instruments")),
                         [](const auto& info) { return testName(info.param); });

}  // namespace
}  // namespace vornic::test
