#pragma once

#include "base/Descriptor.h"
#include "zizo/Grammar.h"

#include <set>
#include <string>
#include <vector>

namespace vornic {

/// Cuts a score, and the files that it includes, into tokens. It reads no further than it is asked
/// to, because statements run between one token and the next. It keeps scorePosition.scannedLine.
class Scanner {
public:
    using Token = Grammar::symbol_type;

    Scanner(std::string_view score, SymbolTable& symbols, std::string includeDirectory);

    Token next();

private:
    /// The host's text, or the part of an included file that has been read and not yet used.
    struct Source {
        std::string text;
        Descriptor file;
        int includerLine = 0;
        size_t position = 0;
        bool atLineStart = true;

        bool refill();
    };

    static constexpr int kEnd = -1;

    /// The byte that lies `offset` ahead in the current source, or kEnd: no token spans two.
    int peek(size_t offset = 0);
    bool lookingAt(std::string_view text);

    /// The offset of the first byte from `offset` on that fails a test.
    size_t span(size_t offset, bool (*test)(int));

    /// Consumes bytes. They stay good until the next peek.
    std::string_view take(size_t length);
    bool takeIf(std::string_view text);

    /// Leaves the included files that have ended. False at the end of the host's text.
    bool more();

    void skipBlanksAndComments();
    void skipBlockComment();
    void include();
    size_t numberLength();
    Token word(std::string_view text);
    Token string();
    Token punctuation();
    [[noreturn]] void invalidCharacter();

    SymbolTable& _symbols;
    const std::string _includeDirectory;
    std::vector<Source> _sources;
    std::set<std::string> _includedFilenames;
};

}  // namespace vornic
