// The older ways in which scores choose settings: a type by its name or its number, and a setting
// that the note does not give from a numbered table.
#pragma once

#include "base/LiveString.h"
#include "base/functionTables.h"
#include "base/messages.h"
#include "dsp/objlib/Oscil.h"

#include <cstring>
#include <initializer_list>
#include <optional>

namespace vornic {

/// The index of the first name whose first `letters` letters the score string in `field` shares.
/// Nothing if none does, or if the number is no live string's address.
inline std::optional<int> matchName(double field, std::initializer_list<const char*> names,
                                    size_t letters = 5)
{
    const char* text = numberToString(field);
    if (!text)
        return std::nullopt;
    int index = 0;
    for (const char* name : names) {
        if (std::strncmp(text, name, letters) == 0)
            return index;
        ++index;
    }
    return std::nullopt;
}

/// The numbered table in `slot` spread over `seconds`, read by TableL (or TableN); nothing if
/// there is none.
template <class Reader = TableL>
std::optional<Reader> spreadTable(int slot, float rate, double seconds)
{
    const std::span<const double> table = functionTable(slot);
    if (table.empty())
        return std::nullopt;
    return Reader(rate, seconds, table);
}

/// What a note says when it must spread a table over no time at all.
inline constexpr const char* kNoTimeForTable =
    "The duration must be greater than zero to read an old-style gen function.";

/// Spreads the numbered table in `slot` into `table`, for a note called `name`. False, after a
/// fatal error, if there is a table but no time to spread it over, or if there is none and the
/// note needs one; then `missing` says what to do instead.
inline bool spreadTable(std::optional<TableL>& table, const char* name, int slot, float rate,
                        double seconds, const char* missing = nullptr)
{
    table = spreadTable(slot, rate, seconds);
    const char* fault = !table ? missing : seconds > 0 ? nullptr : kNoTimeForTable;
    if (fault)
        die(name, "%s", fault);
    return !fault;
}

}  // namespace vornic
