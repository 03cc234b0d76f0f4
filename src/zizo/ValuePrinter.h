#pragma once

#include "zizo/ZizoValue.h"

namespace vornic {

/// The lowest print level at which `print`, `printf` and the trace of script functions write.
inline constexpr int kPrintScoreOutput = 3;

/// Composes one message of texts and values. It stops growing at the size of the print buffer, so
/// even a container that holds another a billion times over prints quickly.
class ValuePrinter {
public:
    /// What becomes of containers nested absurdly deep, as one that holds itself is: a score
    /// error, or "...".
    enum class Nesting { kRefuse, kElide };

    explicit ValuePrinter(Nesting nesting = Nesting::kRefuse) : _nesting(nesting) {}

    ValuePrinter& text(std::string_view text);
    ValuePrinter& value(const ZizoValue& value);

    /// With commas between them.
    ValuePrinter& values(ZizoValues values);

    /// The entries of a map or the members of a struct, without their brackets.
    ValuePrinter& members(const ZizoValue& container);

    /// Hands the message to the print buffer.
    void post() const;

private:
    bool full() const;
    void container(const ZizoValue& value);

    template <class Range, class Write>
    void separated(const Range& items, Write write);

    const Nesting _nesting;
    std::string _message;
    int _depth = 0;
};

}  // namespace vornic
