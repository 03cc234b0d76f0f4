// The one table of options, which the defaults, the accessors by name, set_option and the
// configuration file all work from.
#pragma once

#include "base/Option.h"

#include <span>
#include <variant>

namespace vornic {

struct OptionRow {
    using Flag = std::atomic<bool>;
    using Integer = std::atomic<int>;
    using Real = std::atomic<double>;

    enum Trait : unsigned {
        kPositiveInteger = 1 << 0,  ///< set_option takes only whole numbers above 0
        kSurvivesInit = 1 << 1,
        kNotInScores = 1 << 2,
        kNotRead = 1 << 3,     ///< from a configuration file
        kNotWritten = 1 << 4,  ///< to a configuration file
    };

    const char* key;
    std::variant<Flag*, Integer*, Real*, OptionText*> field;
    double initial = 0;  ///< of a flag or number
    unsigned traits = 0;
    const char* placeholder = nullptr;  ///< stands for an empty text in a written file

    /// The field, if it is of that type.
    template <class Field>
    Field* as() const
    {
        const auto held = std::get_if<Field*>(&field);
        return held ? *held : nullptr;
    }

    /// For a number option. An integer one truncates.
    void setNumber(double value) const;
};

/// In the order of a written configuration file.
std::span<const OptionRow> optionTable();

}  // namespace vornic
