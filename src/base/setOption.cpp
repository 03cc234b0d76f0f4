// The score function set_option.
#include "base/LiveString.h"
#include "base/messages.h"
#include "base/optionTable.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>

namespace vornic {
namespace {

constexpr const char* kName = "set_option";
// In characters. split() drops whatever lies beyond this without a message.
constexpr std::size_t kLongestArgument = 127;

/// A word that switches a flag by standing alone.
struct Word {
    const char* key;
    OptionRow::Flag* alone;
    bool value;
    OptionRow::Flag* withValue;  ///< what "word = value" sets, if anything
};

// Scores rely on two quirks: the audio words switch play, and a bare key counts as its _OFF word.
constexpr Word kWords[] = {
    {"audio", &Option::_play, false, &Option::_audio},
    {"audio_on", &Option::_play, true, &Option::_audio},
    {"audio_off", &Option::_play, false, &Option::_audio},
    {"play_on", &Option::_play, true, &Option::_audio},
    {"play_off", &Option::_play, false, &Option::_audio},
    {"record", &Option::_record, false, &Option::_record},
    {"record_on", &Option::_record, true, &Option::_record},
    {"record_off", &Option::_record, false, &Option::_record},
    {"clobber", &Option::_clobber, false, &Option::_clobber},
    {"clobber_on", &Option::_clobber, true, &Option::_clobber},
    {"clobber_off", &Option::_clobber, false, &Option::_clobber},
    {"report_clipping", &Option::_reportClipping, false, &Option::_reportClipping},
    {"report_clipping_on", &Option::_reportClipping, true, &Option::_reportClipping},
    {"report_clipping_off", &Option::_reportClipping, false, &Option::_reportClipping},
    {"check_peaks", &Option::_checkPeaks, false, &Option::_checkPeaks},
    {"check_peaks_on", &Option::_checkPeaks, true, &Option::_checkPeaks},
    {"check_peaks_off", &Option::_checkPeaks, false, &Option::_checkPeaks},
    {"full_duplex_on", &Option::_record, true, nullptr},
    {"full_duplex_off", &Option::_record, false, nullptr},
};

bool matches(const std::string& text, const char* word)
{
    return strcasecmp(text.c_str(), word) == 0;
}

// Serves both the option table and the word list, ignoring case. The pointer leads into the table
// itself, not into the span, so it outlasts the call. Null means that no row has the key.
template <class Row>
const Row* find(std::span<const Row> rows, const std::string& key)
{
    const auto row = std::ranges::find_if(rows, [&](auto& row) { return matches(key, row.key); });
    return row == rows.end() ? nullptr : &*row;
}

// An option marked kNotInScores looks the same to the callers as one that does not exist.
const OptionRow* findOption(const std::string& key)
{
    const OptionRow* row = find(optionTable(), key);
    return row && !(row->traits & OptionRow::kNotInScores) ? row : nullptr;
}

// The value has three states: absent when there was no "=", empty when nothing but white space
// followed it, and otherwise the text. set_option treats each differently.
struct Setting {
    std::string key;
    std::optional<std::string> value;
};

/// Splits at the first "=". White space counts only from the first character of the value on.
Setting split(std::string_view argument)
{
    constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
    Setting setting;
    for (const char c : argument.substr(0, kLongestArgument)) {
        // " a b = 1 2 " gives the key "ab" and the value "1 2 ", with its last space kept. Only
        // the first "=" divides, so "a=b=c" has the value "b=c".
        const bool inValue = setting.value && !setting.value->empty();
        if (!inValue && kWhiteSpace.find(c) != kWhiteSpace.npos)
            continue;
        if (setting.value)
            *setting.value += c;
        else if (c == '=')
            setting.value.emplace();
        else
            setting.key += c;
    }
    return setting;
}

// The result is always false, so the setters can put this call last in a chain of "||", where it
// runs only if all else failed. die() merely reports, and control comes back here.
bool troubleParsing(const std::string& value)
{
    die(kName, "Trouble parsing value \"%s\"", value.c_str());
    return false;
}

std::optional<int> wholeInteger(const std::string& text)
{
    // strtol leaves `end` at the first character it could not use, so "12.5", "12 " and "abc" all
    // give nothing. A number too large is no failure: "3000000000" becomes 2147483647.
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0')
        return std::nullopt;
    return std::clamp<long>(value, INT_MIN, INT_MAX);
}

// A flag, a plain integer or a real number that does not parse is stored all the same, as 0.

bool setFlag(OptionRow::Flag& flag, const std::string& key, const std::string& value)
{
    const auto is = [&](const char* word) { return matches(value, word); };
    const bool on = is("yes") || is("true") || is("on") || is("1");
    flag = on;
    // The option is recognised by the address of its field, so the test does not depend on how the
    // key was spelled.
    if (on && &flag == &Option::_fastUpdate)
        vornic_warn(kName,
                    "With \"%s\" on, certain instruments run faster at the expense of reduced "
                    "capabilities.\n",
                    key.c_str());
    return on || is("no") || is("false") || is("off") || is("0") || troubleParsing(value);
}

bool setInteger(OptionRow::Integer& integer, const std::string& value)
{
    const auto number = wholeInteger(value);
    integer = number.value_or(0);
    // This tests whether a number is present, not its value, so "0" is a success.
    return number || troubleParsing(value);
}

bool setReal(OptionRow::Real& real, const std::string& value)
{
    char* end = nullptr;
    // strtod sets errno on a range error but does not reset it on success, so an old ERANGE would
    // otherwise make a good number fail.
    errno = 0;
    real = std::strtod(value.c_str(), &end);
    return (errno != ERANGE && end != value.c_str()) || troubleParsing(value);
}

bool setPositive(const OptionRow& row, const std::string& key, const std::string& value)
{
    // Both checks come before the store, so a rejected value leaves the option as it was, unlike
    // in the setters above.
    const auto number = wholeInteger(value);
    if (!number)
        return troubleParsing(value);
    if (*number <= 0) {
        die(kName, "\"%s\" value must be > 0", key.c_str());
        return false;
    }
    row.setNumber(*number);
    return true;
}

bool assign(const std::string& key, const std::string& value)
{
    // The option table is asked before the word list. A word with no `withValue`, such as
    // "full_duplex_on", accepts any value after its "=" and changes nothing.
    const OptionRow* row = findOption(key);
    if (!row) {
        const Word* word = find<Word>(kWords, key);
        return word && (!word->withValue || setFlag(*word->withValue, key, value));
    }
    // This must come before the tests by type, since setInteger() would accept 0 and negative
    // numbers.
    if (row->traits & OptionRow::kPositiveInteger)
        return setPositive(*row, key, value);
    if (const auto flag = row->as<OptionRow::Flag>())
        return setFlag(*flag, key, value);
    if (const auto integer = row->as<OptionRow::Integer>())
        return setInteger(*integer, value);
    if (const auto real = row->as<OptionRow::Real>())
        return setReal(*real, value);
    // Text is the only kind left of the four that a row can hold, so the pointer is not null.
    row->as<OptionText>()->set(value);
    return true;
}

bool applyWord(const std::string& key)
{
    // Here the word list goes first, the reverse of assign(), so that a bare key with a word of
    // its own acts on its flag instead of being accepted without effect.
    const Word* word = find<Word>(kWords, key);
    if (!word)
        return findOption(key) != nullptr;  // the other keys are accepted, and mean nothing
    // Recording without playing is not duplex, so it goes on.
    if (Option::_play || !matches(key, "full_duplex_off"))
        *word->alone = word->value;
    return true;
}

}  // namespace

double set_option(float[], int n, double pp[])
{
    // Arguments take effect from left to right, and the first bad one ends the call. Those before
    // it stay applied, and those after it are not looked at.
    for (int i = 0; i < n; ++i) {
        const char* argument = pp[i] == 0 ? "" : numberToString(pp[i]);
        if (!argument) {
            die(kName, "Argument %d is not a string.", i + 1);
            return rtOptionalThrow(VORNIC_PARAM_ERROR);
        }
        const auto [key, value] = split(argument);
        if (value && value->empty())
            return die(kName, "Missing value for key \"%s\"", key.c_str());
        if (!(value ? assign(key, *value) : applyWord(key))) {
            vornic_warn(kName, "Unrecognized option \"%s\" ignored", key.c_str());
            // Called for its throw while bail_on_error is on. Otherwise its result is ignored and
            // the score gets -1.
            rtOptionalThrow(VORNIC_PARAM_ERROR);
            return -1;
        }
    }
    return 0;
}

}  // namespace vornic
