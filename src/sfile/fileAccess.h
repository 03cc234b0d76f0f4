// Whole reads and writes: short transfers are continued and interrupted ones repeated.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vornic {

/// As a position: wherever the descriptor stands, which then moves on. At any other position the
/// descriptor does not move.
inline constexpr int64_t kCurrentPosition = INT64_MIN;

/// The bytes read, which are fewer than asked only at the end of the file; or -1 with errno set.
int64_t readBytes(int fd, int64_t position, std::span<uint8_t> bytes);

/// The bytes written. If they are fewer than asked, errno says why.
int64_t writeBytes(int fd, int64_t position, std::span<const uint8_t> bytes);

/// True if all were written.
bool writeAll(int fd, int64_t position, std::string_view bytes);

/// -1 with errno set if it cannot be had.
int64_t fileLength(int fd);

}  // namespace vornic
