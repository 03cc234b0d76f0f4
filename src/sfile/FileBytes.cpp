/*
 * Serves the bytes of a file at any position by reading a block into the buffer whenever a
 * position falls outside the one held.
 */
#include "sfile/FileBytes.h"

#include "sfile/fileAccess.h"

#include <algorithm>
#include <cerrno>

namespace vornic {

FileBytes::FileBytes(int fd) : _fd(fd), _size(fileLength(fd))
{
    if (_size < 0)
        _error = errno;
    else
        moveWindow(0);
}

std::string FileBytes::text(int64_t position, int64_t length)
{
    std::string result(std::max<int64_t>(std::min(length, _size - position), 0), '\0');
    for (char& character : result)
        character = static_cast<char>((*this)[position++]);
    return result;
}

bool FileBytes::moveWindow(int64_t position)
{
    if (position < 0 || position >= _size || _error)
        return false;
    const int64_t count = readBytes(_fd, position, _buffer);
    // A failed read leaves an empty window and a lasting error, so every later byte reads as 0
    // without another try.
    if (count <= 0)
        _error = count < 0 ? errno : EIO;  // or else the file has shrunk
    _windowStart = position;
    _window = std::span(_buffer).first(std::max<int64_t>(count, 0));
    return count > 0;
}

}  // namespace vornic
