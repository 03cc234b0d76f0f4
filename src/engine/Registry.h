#pragma once

#include "engine/dso.h"

#include <atomic>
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

    Registry() = default;
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    /// False if the name is taken.
    bool add(std::string_view name, Callable callable)
    {
        changed();
        return _entries.emplace(name, Entry{callable, libraryBeingLoaded()}).second;
    }

    /// A score calls the same name note after note, so each thread keeps its last answer, found or
    /// not, until the registry changes.
    const Entry* find(std::string_view name) const
    {
        Answer& last = sLastAnswer;
        if (last.version == _version && last.name == name)
            return last.entry;
        const auto found = _entries.find(name);
        const Entry* const entry = found == _entries.end() ? nullptr : &found->second;
        last.version = 0;  // until the name is in place
        last.name = name;
        last.entry = entry;
        last.version = _version;
        return entry;
    }

    /// Returns whether the library had any entries.
    bool withdraw(const Library& library)
    {
        changed();
        return std::erase_if(_entries, [&](const auto& e) { return e.second.library == library; });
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
        changed();
        _entries.clear();
    }

private:
    struct Answer {
        unsigned long long version = 0;
        std::string name;
        const Entry* entry = nullptr;
    };

    /// A version that no registry has had, so that an answer kept from another registry, or from
    /// this one before a change, is never taken for this one's.
    static unsigned long long nextVersion()
    {
        static std::atomic<unsigned long long> versions = 0;
        return ++versions;
    }
    void changed() { _version = nextVersion(); }

    static thread_local inline Answer sLastAnswer;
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
    unsigned long long _version = nextVersion();
};

}  // namespace vornic
