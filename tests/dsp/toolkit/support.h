/*
 * Collects the messages of an action so that toolkit tests can compare them.
 */
#pragma once

#include "base/Option.h"
#include "base/messages.h"
#include "support/measure.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace vornic::test {

inline constexpr int kOneSecond = 44100;

/// The messages that an action prints, advisories included.
inline std::vector<std::string> advisoriesOf(auto action)
{
    Option::_print = kPrintAdvice;
    // Drops messages left over from earlier calls.
    takeMessages();
    action();
    std::vector<std::string> messages;
    // Messages lie end to end, so size plus one skips the terminating zero; an empty text ends the
    // list.
    for (const char* text = takeMessages(); text && *text; text += messages.back().size() + 1)
        messages.emplace_back(text);
    return messages;
}

}  // namespace vornic::test
