/*
 * Exercises the options through text arguments, as set_option() takes them, through direct
 * setters, and through configuration files read and written. The options are static members of
 * Option and outlive a test; Option::init() puts them back. The helpers turn texts into arguments,
 * gather the messages and read an option back as a number, while readConfig() also collects what
 * the reading prints. The file tests use relative names and keep a TempDir alive meanwhile.
 */
#include "base/Config.h"
#include "base/LiveString.h"
#include "base/Option.h"
#include "base/messages.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>

#include <cstring>
#include <list>

namespace vornic::test {
namespace {

using namespace testing;
using namespace testing::internal;

// Each argument is a double that stands for a string's characters, so `strings` has to live until
// set_option() returns.
double set(std::initializer_list<std::string> texts)
{
    const std::list<LiveString> strings(texts.begin(), texts.end());
    std::vector<double> arguments;
    for (const LiveString& string : strings)
        arguments.push_back(stringToNumber(string.c_str()));
    return set_option(nullptr, static_cast<int>(arguments.size()), arguments.data());
}

// Walks a run of texts, each ended by a zero byte, up to an empty one: the texts "ab" and "c" give
// "abc". No messages give an empty string.
std::string said()
{
    std::string all;
    for (const char* text = takeMessages(); text && *text; text += std::strlen(text) + 1)
        all += text;
    return all;
}

// Adds both readings so that one helper serves switches and numbers; it relies on a getter giving
// 0 for a key of the other kind.
double valueOf(const char* key)
{
    return get_bool_option(key) + get_double_option(key);
}

TEST(SetOption, StoresValuesAndReportsBadOnes)
{
    // Case does not matter, spaces within a key are dropped, and a whole number that is too large
    // is held at 2147483647. A space after a whole number makes it fail, while "0.5abc" still
    // reads as 0.5.
    const struct {
        const char* argument;
        const char* key;
        double value;
        int result = 0;
        const char* message = nullptr;
    } cases[] = {
        {"Play = Off", "play", 0},
        {"play_off", "play", 0},
        {"audio", "play", 0},
        {"play", "play", 1},
        {"PLAY_ON = no", "audio", 0},
        {"clobber=1", "clobber", 1},
        {"CLOBBER_ON", "clobber", 1},
        {"check_peaks", "check_peaks", 0},
        {"full_duplex_on", "record", 1},
        {"full_duplex_on = yes", "record", 0},
        {"print", "print", 2},
        {"print = -3", "print", -3},
        {"buf fer_frames =\t256", "buffer_frames", 256},
        {"buffer_count = 99999999999999999999", "buffer_count", 2147483647},
        {"mute_threshold = 0.5abc", "mute_threshold", 0.5},
        {"fast_update = TRUE", "fast_update", 1, 0, "With \"fast_update\" on, certain"},
        {"buffer_frames = 256 ", "buffer_frames", 512, -1, "Trouble parsing value \"256 \""},
        {"osc_inport = 0", "osc_inport", 7770, -1, "\"osc_inport\" value must be > 0"},
        {"play = maybe", "play", 0, -1, "Unrecognized option \"play\" ignored"},
        {"print = 3x", "print", 0, -1, "Trouble parsing value \"3x\""},
        {"mute_threshold = abc", "mute_threshold", 0, -1, "Trouble parsing"},
        {"mute_threshold = 1e-999", "mute_threshold", 0, -1, "Trouble parsing"},
        {"play = ", "play", 1, -1, "Missing value for key \"play\""},
        {"outdevice2 = x", "play", 1, -1, "Unrecognized option \"outdevice2\" ignored"},
    };
    for (const auto& [argument, key, value, result, message] : cases) {
        SCOPED_TRACE(argument);
        Option::init();
        Option::_print = kPrintWarnings;
        EXPECT_EQ(set({argument}), result);
        EXPECT_EQ(valueOf(key), value);
        if (message)
            EXPECT_THAT(said(), HasSubstr(message));
        else
            EXPECT_EQ(said(), "");
    }
}

// "full_duplex_off" ends recording only if playing is on. The second call builds on the first,
// after which _record is still true.
TEST(SetOption, EndsDuplexOnlyWhilePlaying)
{
    set({"record_on", "play_off", "full_duplex_off"});
    EXPECT_TRUE(Option::_record);
    set({"audio_on", "full_duplex_off"});
    EXPECT_FALSE(Option::_record);
}

TEST(SetOption, StopsAtTheFirstFailureAndThrowsWhenBailing)
{
    // Arguments take effect in order: the one before the failure stays, the one after it is not
    // reached.
    EXPECT_EQ(set({"record_on", "nonsense", "clobber_on"}), -1);
    EXPECT_TRUE(Option::_record);
    EXPECT_FALSE(Option::_clobber);

    // A plain number that stringToNumber() did not make is a parameter error.
    double notAString = 4096;
    EXPECT_EQ(set_option(nullptr, 1, &notAString), VORNIC_PARAM_ERROR);

    set({"bail_on_error = yes"});
    // Throwing has to outlast a reset of the options.
    Option::init();
    EXPECT_THROW(set({"nonsense"}), VornicStatus);
}

TEST(Options, CutTextsToTheirLengths)
{
    const std::string name(200, 'x');
    set({"indevice = a = b ", "device=" + name, "dso_path = " + name});
    EXPECT_STREQ(get_string_option("indevice"), "a = b ");
    EXPECT_EQ(get_string_option("device"), name.substr(0, 63));
    // Here the limit of 127 counts the whole argument: less the 11 characters of "dso_path = ",
    // 116 remain.
    EXPECT_EQ(get_dsopath_option(), name.substr(0, 127 - std::strlen("dso_path = ")));
    EXPECT_EQ(get_string_option("Device"), nullptr);

    set_string_option("dso_path", "");
    EXPECT_STREQ(Option::dsoPathAppend("b"), "b");
    Option::dsoPathPrepend("a");
    EXPECT_STREQ(Option::dsoPathAppend("c"), "a:b:c");
    // 2045 characters, a colon and "a:b:c" would make 2051; the path is cut to 2047.
    EXPECT_EQ(std::strlen(Option::dsoPathPrepend(std::string(2045, 'x'))), 2047u);
}

TEST(Options, NameTheirFileAfterAShortEnoughHome)
{
    setenv("HOME", "/home/ada", 1);
    Option::init();
    EXPECT_EQ(Option::_rcName.str(), "/home/ada/.vornicrc");
    // With a home this long both names end up empty. HOME stays like this for later tests in the
    // process.
    setenv("HOME", std::string(257, 'x').c_str(), 1);
    Option::init();
    EXPECT_TRUE(Option::_rcName.empty() && Option::_homeDir.empty());
}

struct Reading {
    int status;
    std::string console;
};

Reading readConfig(const std::string& text)
{
    writeFile("rc", text);
    Option::init();
    CaptureStdout();
    CaptureStderr();
    const int status = Option::readConfigFile("rc");
    // Both captures have to end here, or the next call could not start its own. Errors come first
    // in the text, whenever they were printed.
    const std::string errors = GetCapturedStderr();
    return {status, errors + GetCapturedStdout()};
}

TEST(ConfigFile, EvaluatesStatements)
{
    const TempDir folder;
    // Powers group from the right and bind before the minus: 2 ^ 9 - 10 - 2 is 500, and -4 + 5 +
    // 0.25 is 1.25. "print" drops the fraction of 6.5. The unexpected parenthesis is reported and
    // skipped, which leaves 2 * 1 + 2 = 4.
    const struct {
        const char* text;
        const char* key;
        double value;
        const char* console = "";
    } cases[] = {
        {"# print = 3\n\n#", "print", 1},
        {"print = 1 + 2 * 3 - 4 / 8", "print", 6},
        {"buffer_frames = 2 ^ 3 ^ 2 - 10 - 2;", "buffer_frames", 500},
        {"mute_threshold = - 2 ^ 2 + .5e1 + 2.5E-1", "mute_threshold", 1.25},
        {"print = 1 / 0", "print", 2147483647},
        {"clobber = no; clobber = ON unknown.key_2 = 3", "clobber", 1},
        {"bail_on_error = yes", "bail_on_error", 0},
        {"record = True play = off", "play", 0, "Config: Strings must be quoted.\n"},
        {"\nprint = 2 * (1 + 2", "print", 4, "near line 2: invalid character\n"},
        {"play = 0", "play", 1,
         "Config file error:  Configuration value is wrong type for key: play.\n"},
    };
    for (const auto& [text, key, value, console] : cases) {
        SCOPED_TRACE(text);
        const Reading reading = readConfig(text);
        EXPECT_EQ(reading.status, 0);
        EXPECT_EQ(reading.console, console);
        EXPECT_EQ(valueOf(key), value);
    }
    readConfig("outdevice3 = 'a \"#\"\nb'");
    EXPECT_STREQ(get_string_option("outdevice3"), "a \"#\"\nb");
}

TEST(ConfigFile, ChangesNothingIfItDoesNotParse)
{
    const TempDir folder;
    const std::pair<std::string, const char*> cases[] = {
        {";", "near line 2: syntax error\n"},
        {"print = 1e3", "near line 2: syntax error\n"},
        {"device = \"open\nend", "near line 2: invalid character\n"},
        {"print = " + std::string(300, '-') + "1", "near line 2: memory exhausted\n"},
        {"device = '" + std::string(8190, 'x') + "'", "token too large, exceeds YYLMAX\n"},
    };
    for (const auto& [text, complaint] : cases) {
        const Reading reading = readConfig("clobber = true;\n" + text);
        EXPECT_EQ(reading.status, -1);
        EXPECT_THAT(reading.console, StartsWith(complaint));
        EXPECT_THAT(reading.console,
                    EndsWith("Config file error:  Trouble parsing configuration file \"rc\"\n"));
        EXPECT_FALSE(Option::_clobber);
    }
    EXPECT_EQ(Config().parseFile("missing/rc"), ConfigError::kNoFile);
    // The loop left "rc" as a plain file, so it cannot serve as a folder; "." is there but cannot
    // be read as a file.
    EXPECT_EQ(Config().parseFile("rc/rc"), ConfigError::kCannotOpen);
    EXPECT_EQ(Config().parseFile("."), ConfigError::kBadFile);
}

TEST(ConfigFile, IsWrittenSoThatItReadsBack)
{
    const TempDir folder;
    set({"clobber_on", "buffer_count=5", "mute_threshold=1000000", "indevice=12\" horn"});
    ASSERT_EQ(Option::writeConfigFile("new"), 0);
    EXPECT_EQ(Option::writeConfigFile("new"), -1);
    EXPECT_EQ(Option::writeConfigFile("missing/new"), -1);

    const std::string text = readFile("new");
    EXPECT_THAT(text, StartsWith("# Default configuration file\n\n"
                                 "# Boolean options: key = [true | false]\naudio = true\n"));
    EXPECT_THAT(text, HasSubstr("\"quoted string\"\n# device = \"mydevice\"\n"));
    EXPECT_THAT(text, Not(HasSubstr("on_error")));

    // readConfig() resets the options first, so the values below come from the file alone,
    // including the quote within the device's name.
    EXPECT_EQ(readConfig(text).console, "");
    EXPECT_TRUE(Option::_clobber);
    EXPECT_EQ(Option::_bufferCount, 5);
    EXPECT_EQ(Option::_muteThreshold, 1e6);
    EXPECT_EQ(Option::_inDevice.str(), "12\" horn");
}

}  // namespace
}  // namespace vornic::test
