// The options' way into and out of a configuration file. Complaints go to the console, not to the
// host's print buffer.
#include "base/Config.h"
#include "base/messages.h"
#include "base/optionTable.h"

#include <unistd.h>

#include <array>
#include <cerrno>

namespace vornic {
namespace {

// The `store` callback runs only when the key was found and read without error. A key that is
// absent leaves the option at its present value without a word, and any other error is printed
// along with the key, after which the caller carries on with its next option.
template <class Type, class Store>
void readOption(Config& config, const char* key, Store store)
{
    Type value{};
    const ConfigError error = config.getValue(key, value);
    if (error == ConfigError::kNone)
        store(value);
    else if (error != ConfigError::kNoSuchKey)
        Option::reportError("%s: %s.", config.getLastErrorText(), key);
}

/// As "%g" has it, but with the point that the reader needs before an exponent.
std::string readableNumber(double number)
{
    // The search stops at whichever comes first, a point or an "e". So 0.00001, printed as
    // "1e-05", becomes "1.0e-05", while "1.5e-05" already has its point and "100" has neither, and
    // both pass unchanged.
    std::string text = formatted("%g", number);
    if (const auto exponent = text.find_first_of(".e");
        exponent != text.npos && text[exponent] == 'e')
        text.insert(exponent, ".0");
    return text;
}

std::string textLine(const OptionRow& row, const OptionText& text)
{
    // An empty text is written as a commented-out line that shows the placeholder, so reading the
    // file back does not touch the option.
    if (text.empty())
        return formatted("# %s = \"%s\"\n", row.key, row.placeholder);
    // The file has no escapes, but two kinds of quote.
    const char quote = text.str().find('"') == std::string::npos ? '"' : '\'';
    return formatted("%s = %c%s%c\n", row.key, quote, text.c_str(), quote);
}

std::string fileText()
{
    // Three strings are filled in one pass, so each section keeps the order of the table however
    // the kinds are mixed there.
    std::string flags, numbers, texts;
    for (const OptionRow& row : optionTable()) {
        if (row.traits & OptionRow::kNotWritten)
            continue;
        if (const auto flag = row.as<OptionRow::Flag>())
            flags += formatted("%s = %s\n", row.key, *flag ? "true" : "false");
        else if (const auto integer = row.as<OptionRow::Integer>())
            numbers += formatted("%s = %d\n", row.key, integer->load());
        else if (const auto real = row.as<OptionRow::Real>())
            numbers += formatted("%s = %s\n", row.key, readableNumber(*real).c_str());
        else
            texts += textLine(row, *row.as<OptionText>());
    }
    return "# Default configuration file\n"
           "\n# Boolean options: key = [true | false]\n" +
           flags + "\n# Number options: key = value\n" + numbers +
           "\n# String options: key = \"quoted string\"\n" + texts +
           "\n# dso_path is a colon-separated list of directories (full path names) to \n"
           "# search for instruments.\n" +
           formatted("# dso_path = \"%s\"\n\n", kDefaultLibraryFolder);
}

// Returns -1 so that a caller can report and fail in one statement. The text goes out through
// fputs because a file name inside it may contain a percent sign.
int complain(const std::string& complaint)
{
    std::fputs(complaint.c_str(), stderr);
    return -1;
}

}  // namespace

void Option::reportError(const char* format, const char* first, const char* second)
{
    std::array<char, 1024> text{};
    std::snprintf(text.data(), text.size(), format, first, second);
    std::printf("Config file error:  %s\n", text.data());
}

int Option::readConfigFile(const char* fileName)
{
    // A null name, a missing file and a file that does not parse all give -1, but the missing file
    // is not reported. Trouble with a single option is reported and still ends in 0.
    if (!fileName)
        return -1;
    Config config;
    if (const ConfigError error = config.parseFile(fileName); error != ConfigError::kNone) {
        if (error != ConfigError::kNoFile)
            reportError("%s \"%s\"", config.getLastErrorText(), fileName);
        return -1;
    }
    for (const OptionRow& row : optionTable()) {
        if (row.traits & OptionRow::kNotRead)
            continue;
        if (const auto flag = row.as<OptionRow::Flag>())
            readOption<bool>(config, row.key, [&](bool value) { *flag = value; });
        else if (const auto text = row.as<OptionText>())
            readOption<std::string>(config, row.key, [&](auto& value) { text->set(value); });
        else
            readOption<double>(config, row.key, [&](double value) { row.setNumber(value); });
    }
    return 0;
}

int Option::writeConfigFile(const char* fileName)
{
    if (!fileName || !*fileName)
        return complain("Config file name is NULL or empty.\n");
    // Any failure other than ENOENT, such as a folder that may not be searched, counts as an
    // existing file, so the write is refused when in doubt.
    if (access(fileName, F_OK) == 0 || errno != ENOENT)
        return complain(
            formatted("Config file \"%s\" already exists. Move it out of the way.\n", fileName));

    const std::string text = fileText();
    // The "x" makes fopen fail if the file has appeared since the check above, so nothing is
    // overwritten.
    if (std::FILE* file = std::fopen(fileName, "wx")) {
        const bool written = std::fputs(text.c_str(), file) != EOF;
        // Output is buffered, so a full disk may show only at fclose. It is called first in the
        // condition so that the file is closed even when fputs has failed.
        if (std::fclose(file) == 0 && written)
            return 0;
        // A half-written file left here would make the next attempt stop at the check for an
        // existing file.
        std::remove(fileName);
    }
    return complain(formatted("Can't open \"%s\" for writing.\n", fileName));
}

}  // namespace vornic
