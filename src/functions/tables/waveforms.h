#pragma once

#include <span>
#include <string_view>

namespace vornic {

/// Fills a table with one cycle of a named waveform, not normalised: "sine", "saw", "sawdown",
/// "sawup", "square", "tri" or "buzz", or "saw", "square", "tri" or "buzz" followed by a number of
/// partials. Returns 0, or -1 after a fatal error under the name `caller`.
int wavetable_from_string(std::string_view name, std::span<double> table, const char* caller);

}  // namespace vornic
