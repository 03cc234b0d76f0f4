#include "sfile/fileAccess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vornic {

int64_t readBytes(int fd, int64_t position, std::span<uint8_t> bytes)
{
    int64_t done = 0;
    while (done < std::ssize(bytes)) {
        const auto rest = bytes.subspan(done);
        const ssize_t count = position == kCurrentPosition
                                  ? ::read(fd, rest.data(), rest.size())
                                  : ::pread(fd, rest.data(), rest.size(), position + done);
        if (count > 0)
            done += count;
        else if (count == 0)
            break;
        else if (errno != EINTR)
            return -1;
    }
    return done;
}

int64_t writeBytes(int fd, int64_t position, std::span<const uint8_t> bytes)
{
    int64_t done = 0;
    while (done < std::ssize(bytes)) {
        const auto rest = bytes.subspan(done);
        const ssize_t count = position == kCurrentPosition
                                  ? ::write(fd, rest.data(), rest.size())
                                  : ::pwrite(fd, rest.data(), rest.size(), position + done);
        if (count > 0)
            done += count;
        else if (count == 0 || errno != EINTR)
            break;
    }
    return done;
}

bool writeAll(int fd, int64_t position, std::string_view bytes)
{
    const std::span raw(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return writeBytes(fd, position, raw) == std::ssize(raw);
}

int64_t fileLength(int fd)
{
    struct stat status;
    return ::fstat(fd, &status) == 0 ? status.st_size : -1;
}

}  // namespace vornic
