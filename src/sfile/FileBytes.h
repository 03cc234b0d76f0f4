#pragma once

#include "sfile/byteOrder.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace vornic {

/// The bytes of a file or of a block of memory, at any position: those that do not exist read as 0.
/// A file is read through a small window, and its descriptor does not move.
class FileBytes {
public:
    explicit FileBytes(int fd);
    explicit FileBytes(std::span<const uint8_t> memory) : _size(std::ssize(memory)), _window(memory)
    {
    }
    FileBytes(const FileBytes&) = delete;

    int64_t size() const { return _size; }
    /// The errno of a read that failed, or 0.
    int error() const { return _error; }

    uint8_t operator[](int64_t position)
    {
        const bool inWindow =
            position >= _windowStart && position < _windowStart + std::ssize(_window);
        return inWindow || moveWindow(position) ? _window[position - _windowStart] : 0;
    }

    /// Cut at the end of the file.
    std::string text(int64_t position, int64_t length);

private:
    bool moveWindow(int64_t position);

    int _fd = -1, _error = 0;
    int64_t _size = 0, _windowStart = 0;
    std::span<const uint8_t> _window;
    std::array<uint8_t, 4096> _buffer;
};

/// The fields of a record: offsets count from its position, and numbers are in its byte order.
struct Record {
    FileBytes& file;
    int64_t position = 0;
    std::endian order = kBigEndian;

    Record at(int64_t offset) const { return {file, position + offset, order}; }
    Record in(std::endian other) const { return {file, position, other}; }
    Record little() const { return in(kLittleEndian); }

    int u8(int64_t offset) const { return file[position + offset]; }
    int i16(int64_t offset) const { return number<int16_t>(offset); }
    int u16(int64_t offset) const { return number<uint16_t>(offset); }
    int i32(int64_t offset) const { return number<int32_t>(offset); }
    int64_t u32(int64_t offset) const { return number<uint32_t>(offset); }
    float f32(int64_t offset) const { return number<float>(offset); }
    double f64(int64_t offset) const { return number<double>(offset); }
    /// Four characters, as they lie in memory.
    int code(int64_t offset) const { return in(std::endian::native).i32(offset); }

    std::string text(int64_t offset, int64_t length) const
    {
        return file.text(position + offset, length);
    }
    bool is(int64_t offset, std::string_view tag) const
    {
        return text(offset, std::ssize(tag)) == tag;
    }

    /// Of two data formats, the one that has this record's byte order.
    int pick(int bigFormat, int littleFormat) const
    {
        return order == kBigEndian ? bigFormat : littleFormat;
    }

    template <typename T>
    T number(int64_t offset) const
    {
        std::array<uint8_t, sizeof(T)> bytes;
        for (uint8_t& byte : bytes)
            byte = file[position + offset++];
        return loadNumber<T>(bytes.data(), order);
    }
};

}  // namespace vornic
