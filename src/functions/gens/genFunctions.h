// The score functions that derive one numbered function table from others, and those that show one.
// All return -1 after a fatal error.
#pragma once

#include <optional>

namespace vornic {

// These put a new table into `slot`, and return its length.
int addgens(int slot, int a, int b, int normalized);
int multgens(int slot, int a, int b, int normalized);
int copygen(int slot, int sourceSlot, std::optional<int> size, std::optional<int> interpolation);
int offsetgen(int slot, float offset);
int scalegen(int slot, float factor);
int invertgen(int slot);
int reversegen(int slot);
int shiftgen(int slot, int shift);
int quantizegen(int slot, float quantum);

// A null string is an argument that was given but is no string.
double fdump(int slot, std::optional<const char*> fileName);
double fplot(int slot, std::optional<int> pause, std::optional<const char*> commands);

}  // namespace vornic
