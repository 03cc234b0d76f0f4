// The table types whose values are listed in the call or read from a file.
#include "base/Stream.h"
#include "base/messages.h"
#include "fields/DataFile.h"
#include "functions/tables/shapes.h"
#include "functions/tables/soundLoader.h"
#include "functions/tables/tableTypes.h"
#include "functions/tables/tableUtilities.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vornic {
namespace {

constexpr const char* kNoFileName = "File name must be a string.";

/// Returns how many slots it filled, or -1 after a fatal error.
int readNumbers(FILE* file, std::span<double> table, const char* caller)
{
    // Counts the slots filled, not the words read, so text that is not a number leaves no gap: "a
    // 1 b 2" fills two slots and warns once.
    int count = 0;
    bool warned = false;
    while (count < std::ssize(table)) {
        const std::string word = readWord(file);
        if (word.empty())
            break;
        char* end = nullptr;
        // strtod sets errno on a range error but does not clear it on success, so an old ERANGE
        // would otherwise condemn a good number.
        errno = 0;
        const double number = std::strtod(word.c_str(), &end);
        if (errno == ERANGE)
            return die(caller, "A number in the file can't be represented as a double.");
        // `end` moves if the word starts with a number, so "12abc" counts as 12.
        if (end != word.c_str())
            table[count++] = number;
        else if (!std::exchange(warned, true))
            vornic_warn(caller, "File contains some text that can't be converted to a number.");
    }
    return count;
}

}  // namespace

int buildLiteral(Args args, std::vector<double>& table, const char* caller)
{
    // A length of zero means that the list sets the length. Otherwise the length asked for wins: 4
    // slots and 3 numbers give one zero at the end, while 4 slots and 6 numbers drop the last two.
    const size_t length = table.empty() ? args.size() : table.size();
    if (args.size() < length)
        vornic_advise(caller, "Table is larger than the number of elements given to fill it.  "
                              "Adding zeros to pad.");
    else if (args.size() > length)
        vornic_warn(caller, "Table is large enough for only %zu numbers.", length);
    table = numbersOf(args);
    // One resize does both jobs, cutting the surplus or padding with zeros.
    table.resize(length);
    return 0;
}

int buildTextFile(Args args, std::vector<double>& table, const char* caller)
{
    if (args.empty())
        return die(caller, "Usage: table = maketable(\"textfile\", size, filename)");
    const char* name = args[0].string();
    if (!name)
        return die(caller, kNoFileName);
    const Stream file = openStream(name, "r");
    if (!file)
        return die(caller, "Can't open file \"%s\".", name);

    // The table came in as zeros, so slots beyond `count` are already padded. The dispatcher has
    // made sure of at least 2 slots.
    const int length = table.size(), count = readNumbers(file.get(), table, caller);
    // readNumbers has already reported the error.
    if (count < 0)
        return -1;
    // Reading stopped either at a full table or at the end of the file, so one more word shows
    // whether something was left over. It has to be read from the same stream, which continues
    // where readNumbers stopped.
    if (!readWord(file.get()).empty())
        vornic_warn(caller, "File \"%s\" has more than %d numbers.", name, length);
    if (count == length)
        vornic_advise(caller, "%d values loaded into table.", count);
    else
        vornic_warn(caller, "Only %d values loaded into table, followed by %d padding zeros.",
                    count, length - count);
    return 0;
}

int buildDataFile(Args args, std::vector<double>& table, const char* caller)
{
    constexpr int kRate = 1000;  // of no consequence: every value is read
    if (args.empty())
        return die(caller, "Usage: table = maketable(\"datafile\", size, filename, number_type)");
    const char* name = args[0].string();
    if (!name || !*name)
        return die(caller, kNoFileName);
    // Without a number type the file is read as floats. A negative code stands for a type that was
    // not recognised.
    const int format =
        args.size() > 1 ? DataFile::formatStringToCode(args[1].string()) : DataFile::kFloat;
    if (format < 0)
        return die(caller, "File number type must be a string \"double\", \"float\", \"int\", "
                           "\"int64\", \"int32\", \"int16\" or \"byte\"");

    DataFile file(name, kRate);
    if (file.openFileRead() != 0)
        return die(caller, "Can't open file.");
    // The header has to be read before the values, because its count sizes an empty table and
    // limits the read below.
    const long count = file.readHeader(kRate, format, false);
    if (count < 0)
        return die(caller, "Can't read file.");
    // With a length of zero the file decides, and the table then matches its count. The allocation
    // can fail on a large count, which is reported as an error.
    if (table.empty()) {
        auto whole = newTable(count);
        if (!whole)
            return die(caller, "Not enough memory for a table of %ld values.", count);
        table = std::move(*whole);
    }
    // slotsFrom limits the read to the slots there are: 10 values for a table of 8 fill 8, and 5
    // values leave the last 3 at zero.
    file.readFile(slotsFrom(table, 0, count));

    const long length = table.size();
    if (count > length)
        vornic_warn(caller, "File \"%s\" has %ld more numbers than table, which has %ld.", name,
                    count - length, length);
    else if (count < length)
        vornic_warn(caller, "Only %ld values loaded into table, followed by %ld padding zero%s.",
                    count, length - count, length - count > 1 ? "s" : "");
    else
        vornic_advise(caller, "%ld values loaded into table.", count);
    return 0;
}

int buildSoundFile(Args args, std::vector<double>& table, const char* caller)
{
    if (args.empty())
        return die(caller, "\nUsage: table = maketable(\"soundfile\", size=0, filename"
                           "[, duration[, inskip[, inchan]]])");
    if (!args[0].isString())
        return die(caller, kNoFileName);
    // Pairs the optional arguments at positions 1 to 3 with their names for the message. Those
    // left out are skipped, since `i` stops at the end of the list.
    for (size_t i = 1; const char* what : {"duration", "inskip", "inchan"})
        if (i < args.size() && !args[i++].isNumber())
            return die(caller, "<%s> must be a number.", what);

    const std::optional<SoundFile> file = open_sound_file(caller, args[0].string());
    if (!file)
        return VORNIC_FILE_ERROR;
    const std::vector<double> numbers = numbersOf(args);
    // Position 0 is the file name, so the numbers start at 1. The channel is tested by argument
    // count because leaving it out means all channels, which has to be told apart from a number
    // given.
    const Excerpt excerpt{.duration = numberAt(numbers, 1),
                          .skip = numberAt(numbers, 2),
                          .channel = args.size() > 3 ? saturate(numbers[3]) : Excerpt::kAllChannels,
                          .rounded = true};
    switch (loadSound(*file, excerpt, table, caller, args[0].string())) {
    case LoadResult::kLoaded:
        return 0;
    case LoadResult::kNoMemory:
        return die(caller, "Not enough memory for a table of this sound.");
    case LoadResult::kReadError:
        // errno still describes the failed read here, so nothing that might change it should come
        // between loadSound and this line.
        return die(caller, "File read error: %s", std::strerror(errno));
    default:
        return -1;
    }
}

}  // namespace vornic
