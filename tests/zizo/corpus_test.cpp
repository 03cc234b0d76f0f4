// Everything the interpreter prints stays what it was: each program of the corpus beside this file
// (one case after each line that starts with "//== "), and every example score of the
// documentation and of examples/, is run at the highest print level, at the level of warnings and
// at level 0, and what it printed, its parse status and a hash of any sound it made are compared
// with the record in the corpus folder. Below level 3 a score prints nothing of its own, so a case
// may name expressions in lines that start with "//-> ", whose numbers are recorded after it. Each
// case of the corpus is a test of its own, named by its program and its title. To record them
// anew, run this program alone with VORNIC_RECORD_CORPUS set; each test then rewrites its sections
// of the record file, and the differences are there for review.
//
// Each case runs in a process of its own, from a fresh engine, with seeds drawn from a fixed clock.
#include "base/messages.h"
#include "dsp/timeSeed.h"
#include "support/TempDir.h"
#include "support/examples.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <span>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace vornic::test {
namespace {

namespace fs = std::filesystem;

constexpr int kLevels[] = {kPrintDebug, kPrintWarnings, kPrintFatal};
const std::string kHeading = "@@@@ ";
constexpr unsigned kLongestCase = 120;  // seconds

const fs::path& corpusFolder()
{
    static const fs::path folder = fs::path(VORNIC_SOURCE_DIR) / "tests" / "zizo" / "corpus";
    return folder;
}

/// The cases of one program of the corpus.
std::vector<Example> casesOf(const fs::path& program)
{
    std::vector<Example> cases;
    std::ifstream file(program);
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with("//== "))
            cases.push_back({line.substr(5), ""});
        else if (!cases.empty())
            cases.back().score += line + "\n";
    }
    return cases;
}

/// 64-bit FNV-1a over the samples, frame by frame; nothing where every sample is 0.
std::string soundHash(const Sound& sound)
{
    uint64_t hash = 0xcbf29ce484222325;
    bool heard = false;
    for (size_t frame = 0; frame < sound.at(0).size(); ++frame) {
        for (const Signal& channel : sound) {
            heard |= channel[frame] != 0;
            const auto* bytes = reinterpret_cast<const unsigned char*>(&channel[frame]);
            for (const unsigned char byte : std::span(bytes, sizeof(float)))
                hash = (hash ^ byte) * 0x100000001b3;
        }
    }
    char text[40];
    std::snprintf(text, sizeof text, "sound %016" PRIx64 "\n", hash);
    return heard ? text : "";
}

/// What a score gives at a print level. Addresses of handles and functions differ from run to run,
/// and so does the name of the working folder; both are left out.
std::string run(const std::string& score, int level)
{
    TempDir folder;
    fixSeedClock(1234567);  // the child process ends with the run
    Host host({.record = true, .printLevel = level});
    provideInputs(host);
    host.messages();
    const int status = host.parse(score);
    std::string text = "status " + std::to_string(status) + "\n" + host.messages();
    if (status == 0) {
        const Sound sound = host.render();
        text += host.messages() + soundHash(sound);
        std::istringstream lines(score);
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with("//-> "))
                continue;
            text += line.substr(5) + " =";
            for (const double value : host.values(line.substr(5)))
                text += " " + formatted("%.17g", value);
            text += "\n" + host.messages();
        }
    }
    text = std::regex_replace(text, std::regex("0x[0-9a-f]+|\\(nil\\)"), "ADDRESS");
    const std::string where = folder.path().string();
    for (size_t at; (at = text.find(where)) != text.npos;)
        text.replace(at, where.size(), "FOLDER");
    return text;
}

/// run() in a child process, which starts from this one's state.
std::string runInChild(const std::string& score, int level)
{
    int channel[2];
    if (pipe(channel) != 0)
        return ADD_FAILURE() << "no pipe", "";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        alarm(kLongestCase);  // a case that never ends fails instead of holding up the test
        const std::string text = run(score, level);
        const bool written = write(channel[1], text.data(), text.size()) == ssize_t(text.size());
        _exit(written && !testing::Test::HasFailure() ? 0 : 1);
    }
    close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(got));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the run failed: run it alone to see why";
    return text;
}

/// The sections of a record, by their headings.
std::map<std::string, std::string> sectionsOf(const std::string& record)
{
    std::map<std::string, std::string> sections;
    std::string* section = nullptr;
    std::istringstream lines(record);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(kHeading))
            section = &sections[line.substr(kHeading.size())];
        else if (section)
            *section += line + "\n";
    }
    return sections;
}

/// Runs the cases that `chosen` picks at every level and compares with the record, or writes the
/// record of every case in order, those not run as they were.
void checkAgainstRecord(const std::vector<Example>& cases, const std::string& recordName,
                        auto&& chosen)
{
    const fs::path recordPath = corpusFolder() / recordName;
    std::ifstream file(recordPath);
    auto recorded = sectionsOf(std::string(std::istreambuf_iterator<char>(file), {}));
    std::string record;
    for (const Example& example : cases) {
        for (const int level : kLevels) {
            const std::string heading = example.where + " @ " + std::to_string(level);
            const auto found = recorded.find(heading);
            if (!chosen(example)) {
                if (found != recorded.end())
                    record += kHeading + heading + "\n" + found->second;
                continue;
            }
            const std::string text = runInChild(example.score, level);
            // A section ends with a line end, which the record's reader gives back.
            record += kHeading + heading + "\n" + text + (text.ends_with("\n") ? "" : "\n");
            if (found == recorded.end())
                ADD_FAILURE() << "nothing recorded for " << heading;
            else
                EXPECT_EQ(found->second, sectionsOf(kHeading + "x\n" + text)["x"]) << heading;
        }
    }
    if (std::getenv("VORNIC_RECORD_CORPUS"))
        std::ofstream(recordPath) << record;
}

std::vector<Example> casesIn(const fs::path& program)
{
    std::vector<Example> cases = casesOf(program);
    for (Example& example : cases)
        example.where = program.stem().string() + ": " + example.where;
    return cases;
}

/// A case of the corpus: the program that holds it, and where it is there.
struct CorpusCase {
    std::string program;
    Example example;
};

void PrintTo(const CorpusCase& corpusCase, std::ostream* out)
{
    *out << corpusCase.example.where;
}

std::vector<CorpusCase> corpusCases()
{
    std::vector<CorpusCase> all;
    for (const char* program : {"statements", "operators", "calls", "builtins", "errors", "names",
                                "lines", "frames", "locals"})
        for (Example& example : casesIn(corpusFolder() / (std::string(program) + ".sco")))
            all.push_back({program, std::move(example)});
    return all;
}

class Corpus : public testing::TestWithParam<CorpusCase> {};

TEST_P(Corpus, PrintsWhatItPrinted)
{
    const CorpusCase& corpusCase = GetParam();
    checkAgainstRecord(
        casesIn(corpusFolder() / (corpusCase.program + ".sco")), corpusCase.program + ".out",
        [&](const Example& example) { return example.where == corpusCase.example.where; });
}

INSTANTIATE_TEST_SUITE_P(, Corpus, testing::ValuesIn(corpusCases()),
                         [](const auto& info) { return testName(info.param.example); });

/// The examples of the documentation, of examples/ and of the README, each with its own record.
class CorpusOfExamples : public testing::TestWithParam<std::string> {};

TEST_P(CorpusOfExamples, PrintWhatTheyPrinted)
{
    const fs::path where = fs::path(VORNIC_SOURCE_DIR) / GetParam();
    checkAgainstRecord(fs::is_directory(where) ? examplesIn(where) : examplesOf(where),
                       "examples-" + where.stem().string() + ".out",
                       [](const Example&) { return true; });
}

INSTANTIATE_TEST_SUITE_P(, CorpusOfExamples, testing::Values("docs", "examples", "README.md"),
                         [](const auto& info) { return fs::path(info.param).stem().string(); });

}  // namespace
}  // namespace vornic::test
