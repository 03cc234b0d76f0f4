#pragma once

#include <cstdio>
#include <forward_list>
#include <string>
#include <string_view>
#include <variant>

namespace vornic {

enum class ConfigError {
    kNone,
    kNoFile,
    kNoPermission,
    kCannotOpen,
    kBadFile,
    kBadStream,
    kNoSuchKey,
    kWrongType,
};

/// One statement of a configuration file.
struct DictItem {
    using Value = std::variant<bool, double, std::string>;

    std::string key;
    Value value;

    void dump(std::FILE* stream) const;
};

/// The `key = value` statements of a configuration file; the last one for a key counts. The parser
/// complains on standard error, and traces its work there if `debug` is set.
class Config {
public:
    explicit Config(bool debug = false) : _debug(debug) {}

    ConfigError parseFile(const char* path);
    ConfigError parseStream(std::FILE* stream);

    /// `Type` is bool, double or std::string. After an error `value` is as it was.
    template <class Type>
    ConfigError getValue(std::string_view key, Type& value)
    {
        const DictItem* item = findDictItem(key);
        const Type* held = item ? std::get_if<Type>(&item->value) : nullptr;
        if (!held)
            return _lastError = item ? ConfigError::kWrongType : ConfigError::kNoSuchKey;
        value = *held;
        return _lastError = ConfigError::kNone;
    }

    void setValue(std::string key, DictItem::Value value)
    {
        insertDictItem({std::move(key), std::move(value)});
    }

    /// Returns the item that was the newest before, or null.
    const DictItem* insertDictItem(DictItem item);
    const DictItem* findDictItem(std::string_view key) const;
    /// Lists the items, newest first.
    void dump(std::FILE* stream) const;

    /// Null if the last parse or look-up went well.
    const char* getLastErrorText() const;

private:
    std::forward_list<DictItem> _items;
    ConfigError _lastError = ConfigError::kNone;
    bool _debug;
};

}  // namespace vornic
