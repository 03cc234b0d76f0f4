/*
 * Turns the text of a score into tokens for the grammar, one for each call of next(). Text comes
 * from a stack of sources, with the score at the bottom and the open includes above it: include()
 * pushes one and more() pops those that are finished. Characters are looked at through peek(),
 * which reads more of a file on demand, and consumed through take(), which also keeps the shared
 * line count and the start-of-line flag. So a token is measured first, and taken once its length
 * is known.
 */
#include "zizo/Scanner.h"

#include <fcntl.h>
#include <locale.h>
#ifdef __APPLE__
#include <xlocale.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace vornic {
namespace {

constexpr size_t kMaxTokenLength = 2047, kMaxIncludeDepth = 10, kMaxIncludePath = 1053;

using enum Grammar::token::token_kind_type;

struct Spelling {
    std::string_view text;
    int token;
};

// clang-format off
constexpr auto kKeywords = std::to_array<Spelling>({
    {"if", TOK_IF}, {"else", TOK_ELSE}, {"for", TOK_FOR}, {"while", TOK_WHILE},
    {"return", TOK_RETURN}, {"and", TOK_AND}, {"or", TOK_OR}, {"not", TOK_NOT},
    {"true", TOK_TRUE}, {"TRUE", TOK_TRUE}, {"false", TOK_FALSE}, {"FALSE", TOK_FALSE},
    {"float", TOK_FLOAT_DECL}, {"string", TOK_STRING_DECL}, {"handle", TOK_HANDLE_DECL},
    {"list", TOK_LIST_DECL}, {"map", TOK_MAP_DECL}, {"mfunction", TOK_MFUNC_DECL},
    {"struct", TOK_STRUCT_DECL}, {"method", TOK_METHOD},
});

/// The longer ones come first.
constexpr auto kOperators = std::to_array<Spelling>({
    {"&&", TOK_AND}, {"||", TOK_OR}, {"==", TOK_EQU}, {"!=", TOK_UNEQU}, {"<>", TOK_UNEQU},
    {"<=", TOK_LESSEQU}, {">=", TOK_GTREQU}, {"+=", TOK_PLUSEQU}, {"-=", TOK_MINUSEQU},
    {"*=", TOK_MULEQU}, {"/=", TOK_DIVEQU}, {"++", TOK_PLUSPLUS}, {"--", TOK_MINUSMINUS},
    {"**", TOK_POW}, {"^", TOK_POW}, {"!", TOK_NOT}, {"~", TOK_NOT},
});
// clang-format on

constexpr std::string_view kPunctuation = "()[]{},;.=+-*/%<>";

// Neither these tests nor numbers may depend on the host's locale.
constexpr auto isDigit = [](int c) { return c >= '0' && c <= '9'; };
constexpr auto isLetter = [](int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
};
constexpr auto isLetterOrDigit = [](int c) { return isLetter(c) || isDigit(c); };
// A `#` goes on with a name but cannot begin one: `c#4` is a single name, while a `#` after a
// blank starts a comment.
constexpr auto continuesName = [](int c) { return isLetterOrDigit(c) || c == '#'; };
constexpr auto isBlank = [](int c) { return c == ' ' || c == '\t' || c == '\n'; };

// The copy ends the text where the token ends. Read in place, the 1 of `1e5` would run on into the
// exponent that numberLength() left out.
double toNumber(std::string_view text)
{
    static const locale_t plain = newlocale(LC_ALL_MASK, "C", nullptr);
    return strtod_l(std::string(text).c_str(), nullptr, plain);
}

Descriptor openForReading(const std::string& path)
{
    return Descriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

}  // namespace

Scanner::Scanner(std::string_view score, SymbolTable& symbols, std::string includeDirectory)
    : _symbols(symbols), _includeDirectory(std::move(includeDirectory))
{
    // The score has no file, so its refill() fails at once and its end is the end of all input.
    _sources.push_back({std::string(score), {}});
}

// Drops the consumed text before appending, so offsets from `position` still hold, but a view that
// take() gave does not: use or copy it before the next peek(). False means the end of the file,
// which is then closed.
bool Scanner::Source::refill()
{
    if (!file)
        return false;
    std::array<char, 8192> chunk;
    ssize_t count;
    while ((count = read(file.get(), chunk.data(), chunk.size())) < 0)
        if (errno != EINTR)
            yyfatalerror("input in flex scanner failed");
    if (count == 0)
        file.close();
    text.erase(0, std::exchange(position, 0)).append(chunk.data(), count);
    return count > 0;
}

// Gives kEnd at the end of the innermost source even when an includer has more text, so no token
// runs across the end of an include.
int Scanner::peek(size_t offset)
{
    Source& source = _sources.back();
    while (source.position + offset >= source.text.size())
        if (!source.refill())
            return kEnd;
    return static_cast<unsigned char>(source.text[source.position + offset]);
}

bool Scanner::lookingAt(std::string_view text)
{
    return std::ranges::all_of(text, [&, i = 0](char c) mutable { return peek(i++) == c; });
}

// Stops at 2048 at the latest, one more than a token may have, which is enough for take() to
// refuse it.
size_t Scanner::span(size_t offset, bool (*test)(int))
{
    while (offset <= kMaxTokenLength && test(peek(offset)))
        ++offset;
    return offset;
}

// `length` must be at least 1, as the last character decides whether a line starts next. Newlines
// are counted here, so a string over several lines keeps the line right.
std::string_view Scanner::take(size_t length)
{
    if (length > kMaxTokenLength)
        yyfatalerror("token too large, exceeds YYLMAX");
    Source& source = _sources.back();
    const auto text = std::string_view(source.text).substr(source.position, length);
    source.position += length;
    source.atLineStart = text.back() == '\n';
    scorePosition.scannedLine += static_cast<int>(std::ranges::count(text, '\n'));
    return text;
}

bool Scanner::takeIf(std::string_view text)
{
    const bool found = lookingAt(text);
    if (found)
        take(text.size());
    return found;
}

bool Scanner::more()
{
    // A loop, as the includer may itself have ended right after the name of the file.
    while (peek() == kEnd) {
        if (_sources.size() == 1)
            return false;
        scorePosition.scannedLine = _sources.back().includerLine;
        _sources.pop_back();
    }
    return true;
}

void Scanner::skipBlanksAndComments()
{
    while (more()) {
        if (isBlank(peek()))
            take(1);
        else if (takeIf("/*"))
            skipBlockComment();
        else if (takeIf("//") || takeIf("#"))
            while (more() && take(1) != "\n") {
            }
        else
            return;
    }
}

void Scanner::skipBlockComment()
{
    for (size_t depth = 1; depth > 0 && more();) {
        if (takeIf("/*"))
            ++depth;
        else if (takeIf("*/"))
            --depth;
        else
            take(1);
    }
}

void Scanner::include()
{
    while (more() && isBlank(peek()))
        ++_sources.back().position;  // a newline before the name is not counted
    if (!more())
        return;
    const std::string name(take(span(0, [](int c) { return c != kEnd && !isBlank(c); })));
    // The score counts as a source too, so ten includes may be open within one another. The test
    // comes before the look-up of the name, and so applies to a repeated include as well.
    if (_sources.size() > kMaxIncludeDepth)
        yyfatalerror("Includes nested too deeply");
    // A name is included once, which also stops a file from including itself. Names are compared
    // as written, so two spellings of one path count as two files.
    if (!_includedFilenames.insert(name).second)
        return;
    Descriptor file = openForReading(name);
    if (const std::string path = _includeDirectory + "/" + name;
        !file && path.size() <= kMaxIncludePath)
        file = openForReading(path);
    if (!file)
        yyfatalerror(formatted("Unable to open include file \"%s\"", name.c_str()).c_str());
    // Lines start again at 1 in the new file; the includer's line is kept for more() to restore.
    _sources.push_back({"", std::move(file), std::exchange(scorePosition.scannedLine, 1)});
}

/// An exponent needs a point before it: 1e5 is the number 1 and the name e5.
size_t Scanner::numberLength()
{
    const size_t whole = span(0, isDigit);
    if (peek(whole) != '.')
        return whole;
    const size_t mantissa = span(whole + 1, isDigit);
    if (peek(mantissa) != 'e' && peek(mantissa) != 'E')
        return mantissa;
    const bool hasSign = peek(mantissa + 1) == '+' || peek(mantissa + 1) == '-';
    const size_t exponent = mantissa + (hasSign ? 2 : 1);
    // Without a digit the exponent is left out: `1.5e+x` gives length 3, and the `e` begins the
    // next token.
    return isDigit(peek(exponent)) ? span(exponent, isDigit) : mantissa;
}

// Case matters: `true` and `TRUE` are keywords, but `True` is a name.
Scanner::Token Scanner::word(std::string_view text)
{
    const auto keyword = std::ranges::find(kKeywords, text, &Spelling::text);
    if (keyword != kKeywords.end())
        return {keyword->token, {}};
    return Grammar::make_TOK_IDENT(&_symbols.strsave(text), {});
}

// There are no escapes; the other kind of quote may stand inside. Nothing is taken until the
// closing quote is found, so the message for an unclosed string shows its opening quote. Both
// quotes count towards the token's length, which leaves 2045 characters between them.
Scanner::Token Scanner::string()
{
    const int quote = peek();
    size_t closing = 1;
    for (; peek(closing) != quote; ++closing)
        if (peek(closing) == kEnd)
            invalidCharacter();
    return Grammar::make_TOK_STRING(&_symbols.strsave(take(closing + 1).substr(1, closing - 1)),
                                    {});
}

Scanner::Token Scanner::punctuation()
{
    const int first = peek();
    for (const auto& [text, token] : kOperators)
        if (text[0] == first && takeIf(text))
            return {token, {}};
    if ((first == '?' || first == '$') && isLetter(peek(1))) {
        take(span(1, isLetterOrDigit));
        return {first == '?' ? TOK_ARG_QUERY : TOK_ARG, {}};
    }
    if (kPunctuation.find(static_cast<char>(first)) == kPunctuation.npos)
        invalidCharacter();
    take(1);
    // A single character is its own token number. `<` gets here only after `<>` and `<=` have
    // failed to match.
    return {first, {}};
}

void Scanner::invalidCharacter()
{
    mm_yyerror(formatted("invalid character: (%d) '%c'", peek(), peek()).c_str());
}

Scanner::Token Scanner::next()
{
    for (skipBlanksAndComments(); more(); skipBlanksAndComments()) {
        const int first = peek();
        if (isDigit(first) || (first == '.' && isDigit(peek(1))))
            return Grammar::make_TOK_NUM(toNumber(take(numberLength())), {});
        if (first == '"' || first == '\'')
            return string();
        if (!isLetter(first))
            return punctuation();
        // Read before take(), which overwrites the flag. An indented `include` is an ordinary
        // name, since the blank taken before it cleared the flag.
        const bool startsLine = _sources.back().atLineStart;
        const std::string_view text = take(span(1, continuesName));
        if (!startsLine || text != "include")
            return word(text);
        // Goes round again, as the new source may be empty or begin with blanks, a comment or
        // another include.
        include();
    }
    return Grammar::make_END({});
}

}  // namespace vornic
