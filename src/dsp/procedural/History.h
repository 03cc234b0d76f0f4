#pragma once

namespace vornic {

/// What a set-up routine does with the signal that is in its state.
enum class History { kClear, kKeep };

}  // namespace vornic
