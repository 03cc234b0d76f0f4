// The older ways in which scores choose settings: a type by its name or its number.
#pragma once

#include "base/LiveString.h"
#include "base/messages.h"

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

}  // namespace vornic
