#pragma once

#include "engine/dso.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vornic {

/// How many times any registry has changed; what a registry remembers from before may be stale.
inline unsigned registryChanges = 0;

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
        const bool added = _entries.emplace(name, Entry{callable, libraryBeingLoaded()}).second;
        registryChanges += added;
        return added;
    }

    /// A score calls one name many times in a row, so the last answer is kept, found or not.
    const Entry* find(std::string_view name) const
    {
        if (_lastChanges == registryChanges && _lastName == name)
            return _last;
        const auto found = _entries.find(name);
        _last = found == _entries.end() ? nullptr : &found->second;
        _lastName = name;
        _lastChanges = registryChanges;
        return _last;
    }

    /// Returns whether the library had any entries.
    bool withdraw(const Library& library)
    {
        const bool withdrawn =
            std::erase_if(_entries, [&](const auto& e) { return e.second.library == library; });
        registryChanges += withdrawn;
        return withdrawn;
    }

    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (const auto& entry : _entries)
            all.push_back(entry.first);
        return all;
    }

    void clear()
    {
        _entries.clear();
        ++registryChanges;
    }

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
    mutable const Entry* _last = nullptr;  // what find() answered last, for this name
    mutable std::string _lastName;
    mutable unsigned _lastChanges = ~0u;  // the count of changes when it answered
};

}  // namespace vornic
