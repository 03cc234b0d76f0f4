#pragma once

#include <cstdio>
#include <memory>

namespace vornic {

struct StreamCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

/// Owns an open stdio stream, or nothing.
using Stream = std::unique_ptr<FILE, StreamCloser>;

/// Null, with errno set, if the file cannot be opened.
inline Stream openStream(const char* path, const char* mode)
{
    return Stream(std::fopen(path, mode));
}

/// Whether everything that was written to a stream has reached its file.
inline bool flushed(FILE* file)
{
    return std::fflush(file) == 0 && !std::ferror(file);
}

}  // namespace vornic
