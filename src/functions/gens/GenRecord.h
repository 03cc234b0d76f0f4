#pragma once

#include <span>
#include <vector>

namespace vornic {

/// What makegen hands to a generator, which returns makegen's result: -1 after a fatal error.
struct GenRecord {
    int slot;  ///< negative if the raw values are wanted
    double size;
    std::span<const float> arguments;
    const char* fileName;
    std::vector<double> table;  ///< comes filled with zeros

    std::vector<double> numbers() const { return {arguments.begin(), arguments.end()}; }
    float argument(size_t index) const { return index < arguments.size() ? arguments[index] : 0; }
};

/// Normalises the table, unless the slot is negative.
void fnscl(GenRecord& record);

// The generators that read files: a sound, numbers in text, raw floats.
int gen1(GenRecord& record);
int gen2(GenRecord& record);
int gen3(GenRecord& record);

}  // namespace vornic
