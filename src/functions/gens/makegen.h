#pragma once

#include <span>

namespace vornic {

/// Fills the numbered function table |slot| with `size` values from a generator. A negative slot
/// keeps the raw values of a generator that would normalise them. Returns -1 after a fatal error,
/// the count loaded for generators 1 and 2, and otherwise 0.
///
/// Only generator 1 reads `fileName`, which stands for its first argument; its size is a duration.
double makegen(int slot, int generator, double size, std::span<const float> arguments,
               const char* fileName = nullptr);

/// The score function: makegen(slot, generator, size, ...).
double m_makegen(float p[], int n, double pp[]);

}  // namespace vornic
