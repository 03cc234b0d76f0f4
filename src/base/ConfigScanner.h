#pragma once

#include "configParser.h"

#include <string_view>

namespace vornic {

/// Cuts the text of a configuration file, which it borrows, into the tokens of configGrammar.y.
class ConfigScanner {
public:
    explicit ConfigScanner(std::string_view text) : _rest(text) {}

    /// The next token. Characters that begin none are reported and skipped.
    int next(CONFSTYPE& value);
    void report(const char* complaint) const;

private:
    struct Match {
        int token = CONF_END;
        std::size_t length = 0;  ///< 0 if no token begins here
    };

    void skipSpaceAndComments();
    Match match() const;
    std::string_view take(std::size_t length);

    std::string_view _rest;
    int _line = 1;
};

}  // namespace vornic
