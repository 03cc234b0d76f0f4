#pragma once

#include <unistd.h>

#include <utility>

namespace vornic {

/// Owns an open file descriptor, or nothing.
class Descriptor {
public:
    using Closer = int (*)(int);

    Descriptor() = default;
    /// `closer` is for descriptors that a layer keeps records of and must close itself.
    explicit Descriptor(int fd, Closer closer = ::close) : _fd(fd), _closer(closer) {}
    Descriptor(Descriptor&& other) noexcept : _fd(other.release()), _closer(other._closer) {}
    ~Descriptor() { close(); }

    Descriptor& operator=(Descriptor other) noexcept
    {
        std::swap(_fd, other._fd);
        std::swap(_closer, other._closer);
        return *this;
    }

    int get() const { return _fd; }
    explicit operator bool() const { return _fd >= 0; }
    int release() { return std::exchange(_fd, -1); }

    /// 0, or -1 with errno set.
    int close() { return *this ? _closer(release()) : 0; }

private:
    int _fd = -1;
    Closer _closer = ::close;
};

}  // namespace vornic
