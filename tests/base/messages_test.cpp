/*
 * Checks the wording, print levels and buffering of messages. Reporting calls append text to a
 * shared buffer, and `drain` empties it into a vector, so each expectation covers only what was
 * posted since the last one.
 */
#include "base/Option.h"
#include "base/messages.h"

#include <gmock/gmock.h>

#include <cstring>

namespace vornic {
namespace {

using testing::ElementsAre;

std::vector<std::string> drain()
{
    std::vector<std::string> messages;
    // Messages lie one after another, each with its terminator; an empty one marks the end.
    for (const char* text = takeMessages(); text && *text; text += std::strlen(text) + 1)
        messages.push_back(text);
    return messages;
}

void sayEverything(const char* name)
{
    EXPECT_EQ(die(name, "f%d", 1), -1);
    rterror(name, "e");
    vornic_warn(name, "w");
    vornic_advise(name, "a");
    vornic_debug(name, "d");
}

TEST(Messages, HaveTheirFormsWithAndWithoutAName)
{
    Option::_print = 7;
    sayEverything("X");
    EXPECT_THAT(drain(), ElementsAre("*** FATAL ERROR [X]:  f1\n", "*** ERROR [X]: e\n",
                                     "\n*** WARNING [X]:  w\n\n", "X:  a\n", "DEBUG: X:  d\n"));
    sayEverything(nullptr);
    EXPECT_THAT(drain(), ElementsAre("*** FATAL ERROR:  f1\n", "*** ERROR: e\n",
                                     "\n*** WARNING:  w\n\n", "a\n", "DEBUG: d\n"));
}

TEST(Messages, AreGatedByThePrintLevel)
{
    // Counts by level: a further message gets through at 1, 2, 4 and 7, and none at 3, 5 or 6.
    const size_t expected[] = {1, 2, 3, 3, 4, 4, 4, 5};
    for (int level = 0; level <= 7; ++level) {
        Option::_print = level;
        sayEverything("X");
        EXPECT_EQ(drain().size(), expected[level]) << "level " << level;
    }
}

TEST(Messages, AreCutBeforeThePrefixIsAdded)
{
    Option::_print = 4;
    vornic_advise("X", "%s", std::string(2000, 'a').c_str());
    // The text is cut to 1023 characters; the prefix and newline come on top.
    EXPECT_THAT(drain(), ElementsAre("X:  " + std::string(1023, 'a') + "\n"));
}

TEST(PrintBuffer, DropsEmptyMessages)
{
    postMessage("");
    EXPECT_TRUE(is_print_cleared());
    postMessage("seen");
    EXPECT_THAT(drain(), ElementsAre("seen"));

    // A loadable writer formats in place; the piece it continues ends with the empty text.
    const auto write = [](const char* text, int end) {
        const int length = std::snprintf(get_mm_print_ptr(), get_mm_print_space(), "%s", text);
        // With `end` 0 the terminator is not counted, so the next piece overwrites it and
        // continues the message; with 1 it is kept and closes the message.
        set_mm_print_ptr(length + end);
    };
    write("", 1);
    EXPECT_TRUE(is_print_cleared());
    write("con", 0);
    write("", 1);
    write("", 1);
    write("after", 1);
    EXPECT_THAT(drain(), ElementsAre("con", "after"));
}

TEST(PrintBuffer, AcceptsOnlyWhatFitsWhole)
{
    // The filler and its terminator take 65525 of the 65535 bytes, leaving 10.
    const std::string filler(65535 - 1 - 10, 'x');
    postMessage(filler);
    ASSERT_EQ(get_mm_print_space(), 10);
    // Needs 11 bytes with its terminator, so the space stays at 10. Its first nine characters
    // still lie behind the accepted text and are drained, unless a later message such as "abc"
    // overwrites them.
    postMessage("0123456789");
    EXPECT_EQ(get_mm_print_space(), 10);
    EXPECT_THAT(drain(), ElementsAre(filler, "012345678"));

    postMessage(filler);
    postMessage("0123456789");
    postMessage("abc");
    EXPECT_THAT(drain(), ElementsAre(filler, "abc"));

    postMessage(filler);
    // Nine characters and a terminator fill the space exactly.
    postMessage("012345678");
    EXPECT_EQ(get_mm_print_space(), 0);
}

TEST(Status, IsThrownOnlyWhenBailing)
{
    // Without the option, the status is simply passed back to the caller.
    EXPECT_EQ(rtOptionalThrow(-2), -2);
    Option::_bailOnError = true;
    EXPECT_THROW(rtOptionalThrow(-2), VornicStatus);
}

}  // namespace
}  // namespace vornic
