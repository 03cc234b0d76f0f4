// The numbered function tables that makegen fills. A table is never freed, so one that a note has
// fetched stays good when its slot is filled again. The parsing thread installs; any thread reads.
#pragma once

#include <vornic/vornic.h>

#include <span>
#include <vector>

namespace vornic {

inline constexpr int kFunctionSlots = 300;

constexpr bool isFunctionSlot(int slot)
{
    return slot >= 0 && slot < kFunctionSlots;
}

/// The table in a slot; empty if there is none, or no such slot.
VORNIC_API std::span<double> functionTable(int slot);

/// The array in a slot, or null.
VORNIC_API double* floc(int slot);

/// The length of the table in a slot, or -1 after a fatal error if there is none.
VORNIC_API int fsize(int slot);

/// Whether 9,999 tables have been made, which is all that the life of a process allows.
bool functionTablesUsedUp();

/// Puts a new table into a slot. False if there is no such slot, or the tables are used up.
VORNIC_API bool install_gen(int slot, std::vector<double> values);

}  // namespace vornic
