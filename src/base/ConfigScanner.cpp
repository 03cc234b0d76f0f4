/*
 * Cuts borrowed text into tokens, one for each call of next(). Blanks and # comments go first,
 * then the head of what remains is matched for a kind and a length, and only then is that much
 * consumed. All consumption goes through take(), which keeps the line number for complaints in
 * step.
 */
#include "base/ConfigScanner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vornic {
namespace {

constexpr std::size_t kLongestToken = 8191;
constexpr std::string_view kTrueWords[] = {"true", "TRUE", "yes", "YES", "on", "ON"};
constexpr std::string_view kFalseWords[] = {"false", "FALSE", "no", "NO", "off", "OFF"};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isOneOf(std::string_view text, std::size_t at, std::string_view characters)
{
    return at < text.size() && characters.find(text[at]) != characters.npos;
}

/// The end of the run of characters, from `at` on, that pass a test.
std::size_t endOfRun(std::string_view text, std::size_t at, bool (*passes)(char))
{
    // A start past the end of the text is allowed and comes back unchanged.
    while (at < text.size() && passes(text[at]))
        ++at;
    return at;
}

/// A point needs a digit after it, and an exponent needs a point before it.
std::size_t numberLength(std::string_view text)
{
    const std::size_t whole = endOfRun(text, 0, isDigit);
    const std::size_t fraction = endOfRun(text, whole + 1, isDigit);
    if (!isOneOf(text, whole, ".") || fraction == whole + 1)
        return whole;
    // For "1.5e3" fraction is 3, digits 4 and exponent 5, so the length is 5. For "1.5e" digits
    // and exponent are both 4, and the length falls back to 3.
    const std::size_t digits = fraction + 1 + isOneOf(text, fraction + 1, "+-");
    const std::size_t exponent = endOfRun(text, digits, isDigit);
    return isOneOf(text, fraction, "eE") && exponent > digits ? exponent : fraction;
}

}  // namespace

void ConfigScanner::report(const char* complaint) const
{
    std::fprintf(stderr, "near line %d: %s\n", _line, complaint);
}

std::string_view ConfigScanner::take(std::size_t length)
{
    const std::string_view taken = _rest.substr(0, length);
    _rest.remove_prefix(taken.size());
    _line += static_cast<int>(std::ranges::count(taken, '\n'));
    return taken;
}

void ConfigScanner::skipSpaceAndComments()
{
    // A comment's newline is left for the next round. Without one, find() gives npos and take()
    // stops at the end of the text.
    while (isOneOf(_rest, 0, " \t\n#"))
        take(_rest[0] == '#' ? _rest.find('\n') : 1);
}

ConfigScanner::Match ConfigScanner::match() const
{
    const char first = _rest[0];
    if (isOneOf(_rest, 0, "=;+-*/^"))
        return {first, 1};
    if (isOneOf(_rest, 0, "\"'")) {
        // Only the same kind of quote closes a string, so "it's" keeps its apostrophe. If none
        // follows, the length 0 makes next() drop just the opening quote.
        const std::size_t closing = _rest.find(first, 1);
        return {CONF_STRING, closing == _rest.npos ? 0 : closing + 1};
    }
    if (!isLetter(first))
        return {CONF_NUMBER, numberLength(_rest)};

    const auto inKey = [](char c) { return isLetter(c) || isDigit(c) || c == '_' || c == '.'; };
    const std::string_view word = _rest.substr(0, endOfRun(_rest, 1, inKey));
    // Words are compared whole and in exact case: "on" is true, but "one" and "On" are keys.
    if (std::ranges::count(kTrueWords, word) > 0)
        return {CONF_TRUE, word.size()};
    return {std::ranges::count(kFalseWords, word) > 0 ? CONF_FALSE : CONF_KEY, word.size()};
}

int ConfigScanner::next(CONFSTYPE& value)
{
    for (skipSpaceAndComments(); !_rest.empty(); skipSpaceAndComments()) {
        const auto [token, length] = match();
        if (length == 0) {
            report("invalid character");
            take(1);
            continue;
        }
        if (length > kLongestToken) {
            std::fputs("token too large, exceeds YYLMAX\n", stderr);
            return CONF_CONFerror;
        }
        const std::string_view text = take(length);
        value.text = token == CONF_STRING ? text.substr(1, length - 2) : text;
        // strtod() needs a terminated string, which a view does not promise, hence the copy.
        if (token == CONF_NUMBER)
            value.number = std::strtod(std::string(text).c_str(), nullptr);
        return token;
    }
    return CONF_END;
}

}  // namespace vornic
