/*
 * Gives a test a scratch folder as its working directory for the length of a scope, with helpers
 * that write and read whole files as raw bytes.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vornic::test {

/// A new, empty folder that is the working directory while this lives, and is then removed.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp overwrites the six X in place, so it needs a writable string.
        std::string name = std::filesystem::temp_directory_path() / "vornic_test_XXXXXX";
        _path = mkdtemp(name.data());
        std::filesystem::current_path(_path);
    }

    ~TempDir()
    {
        // Goes back first, so that the process does not stay in a folder that is gone.
        std::filesystem::current_path(_previous);
        std::filesystem::remove_all(_path);
    }

    const std::filesystem::path& path() const { return _path; }

private:
    // Initialised before the constructor's body runs, and so before that changes the directory.
    std::filesystem::path _previous = std::filesystem::current_path(), _path;
};

inline void writeFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

}  // namespace vornic::test
