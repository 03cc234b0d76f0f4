/*
 * Loads key and value statements into a list and answers look-ups from it. A file is opened and
 * handed to the stream parser, which reads all of the text before confparse() runs over it through
 * a scanner. Items are added at the front, so a search meets the latest value for a key first.
 */
#include "base/Config.h"

#include "base/ConfigScanner.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

namespace vornic {

void DictItem::dump(std::FILE* stream) const
{
    if (const auto truth = std::get_if<bool>(&value))
        std::fprintf(stream, "%s: %s\n", key.c_str(), *truth ? "true" : "false");
    else if (const auto number = std::get_if<double>(&value))
        std::fprintf(stream, "%s: %f\n", key.c_str(), *number);
    else
        std::fprintf(stream, "%s: \"%s\"\n", key.c_str(), std::get<std::string>(value).c_str());
}

ConfigError Config::parseFile(const char* path)
{
    using enum ConfigError;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "r"), std::fclose);
    // The reason is read from errno at once, before another library call can change it.
    if (!file)
        return _lastError = errno == ENOENT   ? kNoFile
                            : errno == EACCES ? kNoPermission
                                              : kCannotOpen;
    // On failure parseStream() has left kBadStream in _lastError, and this assignment replaces it
    // with kBadFile.
    return _lastError = parseStream(file.get()) == kNone ? kNone : kBadFile;
}

ConfigError Config::parseStream(std::FILE* stream)
{
    std::string text;
    for (int c; (c = std::getc(stream)) != EOF;)
        text += static_cast<char>(c);

    ConfigScanner scanner(text);
    confdebug = _debug;
    // After a read error the text may be cut short, so it is not parsed.
    const bool parsed = !std::ferror(stream) && confparse(scanner, *this) == 0;
    return _lastError = parsed ? ConfigError::kNone : ConfigError::kBadStream;
}

const DictItem* Config::insertDictItem(DictItem item)
{
    // The pointer outlives the insertion, because a forward_list never moves its nodes.
    const DictItem* newest = _items.empty() ? nullptr : &_items.front();
    _items.push_front(std::move(item));
    return newest;
}

const DictItem* Config::findDictItem(std::string_view key) const
{
    // Keys that agree in their first 1024 characters count as the same key.
    constexpr std::size_t kSignificant = 1024;
    const auto item = std::ranges::find_if(_items, [&](const DictItem& item) {
        return item.key.compare(0, kSignificant, key, 0, kSignificant) == 0;
    });
    return item == _items.end() ? nullptr : &*item;
}

void Config::dump(std::FILE* stream) const
{
    for (const DictItem& item : _items)
        item.dump(stream);
}

const char* Config::getLastErrorText() const
{
    // Indexed by ConfigError, so the order must follow the enumerators.
    static constexpr std::array<const char*, 8> kTexts = {
        nullptr,
        "Configuration file doesn't exist",
        "No read permission for configuration file",
        "Can't open configuration file",
        "Trouble parsing configuration file",
        "Trouble parsing configuration stream",
        "Can't find a configuration value for key",
        "Configuration value is wrong type for key",
    };
    return kTexts[static_cast<int>(_lastError)];
}

}  // namespace vornic
