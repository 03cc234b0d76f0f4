#pragma once

#include "engine/dso.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vornic {

/// Things that a score calls by name, each with the library it came from. The parsing thread's.
template <class Callable>
class Registry {
public:
    struct Entry {
        Callable callable;
        Library library;  // null for what is built in
    };

    /// False if the name is taken.
    bool add(std::string_view name, Callable callable)
    {
        return _entries.emplace(name, Entry{callable, libraryBeingLoaded()}).second;
    }

    const Entry* find(std::string_view name) const
    {
        const auto found = _entries.find(name);
        return found == _entries.end() ? nullptr : &found->second;
    }

    /// Returns whether the library had any entries.
    bool withdraw(const Library& library)
    {
        return std::erase_if(_entries, [&](const auto& e) { return e.second.library == library; });
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (const auto& entry : _entries)
            all.push_back(entry.first);
        return all;
    }

    void clear() { _entries.clear(); }

private:
    /// Not declared noexcept, which leads the table to keep each name's hash beside it: a look-up
    /// then hashes the name sought alone, rather than every name that it passes in the bucket.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const
        {
            return std::hash<std::string_view>{}(name);
        }
    };

    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> _entries;
};

}  // namespace vornic
