// Tables of score expressions, with what each must give or why it must be refused.
#pragma once

#include "support/Host.h"

#include <gmock/gmock.h>

namespace vornic::test {

struct Result {
    const char* expression;
    double value;
    double tolerance = 0;
};

/// Evaluates the expressions in order.
inline void expectResults(Host& host, std::initializer_list<Result> results)
{
    for (const auto& [expression, value, tolerance] : results)
        EXPECT_NEAR(host.eval(expression), value, tolerance) << expression;
}

struct Refusal {
    const char* score;
    const char* message;
    int status = -2;
};

inline void expectRefusals(Host& host, std::initializer_list<Refusal> refusals)
{
    for (const auto& [score, message, status] : refusals) {
        EXPECT_EQ(host.parse(score), status) << score;
        EXPECT_THAT(host.messages(), testing::HasSubstr(message)) << score;
    }
}

/// For calls that report trouble in their result and let the score go on.
inline void expectReport(Host& host, const char* expression, double value, const char* message)
{
    host.messages();
    EXPECT_EQ(host.eval(expression), value) << expression;
    EXPECT_THAT(host.messages(), testing::HasSubstr(message)) << expression;
}

}  // namespace vornic::test
