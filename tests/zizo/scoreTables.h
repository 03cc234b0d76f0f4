// The tests of the language are mostly tables of short scores.
#pragma once

#include "support/Host.h"
#include "zizo/parser.h"

#include <gmock/gmock.h>

#include <initializer_list>
#include <string>

namespace vornic::test {

struct Case {
    std::string score;
    std::string expected;
};

inline std::string repeated(const std::string& text, int times)
{
    std::string all;
    while (times-- > 0)
        all += text;
    return all;
}

/// The messages, without the lines that trace the calls of script functions.
inline std::string untraced(std::string text)
{
    const std::string rule = "============================\n";
    for (size_t at; (at = text.find(rule)) != text.npos;)
        text.erase(at, text.find('\n', at + rule.size()) + 1 - at);
    return text;
}

/// How a warning of the interpreter reads in the messages.
inline std::string warning(const std::string& text, int line = 1)
{
    return "\n*** WARNING [parser]:  " + text + " (near line " + std::to_string(line) + ")\n\n";
}

class ScoreTest : public testing::Test {
protected:
    /// Each score runs from a clean slate, succeeds, and prints just this and a line end.
    void expectPrinted(std::initializer_list<Case> cases)
    {
        for (const auto& [score, expected] : cases) {
            destroy_parser();
            EXPECT_EQ(host.parse(score), 0) << score.substr(0, 200);
            EXPECT_EQ(untraced(host.messages()), expected + "\n") << score.substr(0, 200);
        }
    }

    /// Each score fails with this status, and says this among other things.
    void expectRefused(std::initializer_list<Case> cases, int status = -2)
    {
        for (const auto& [score, expected] : cases) {
            destroy_parser();
            EXPECT_EQ(host.parse(score), status) << score.substr(0, 200);
            EXPECT_THAT(host.messages(), testing::HasSubstr(expected)) << score.substr(0, 200);
        }
    }

    Host host;
};

}  // namespace vornic::test
