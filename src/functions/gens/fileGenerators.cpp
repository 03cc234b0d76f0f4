/*
 * Fills tables from outside data: a sound file, numbers in text, or raw floats. gen2 and gen3
 * share loadDataFile and differ in how one value is read; the stream has to be opened with infile
 * first. gen1 leaves the reading to loadSound, then normalises and can append the result to a dump
 * file.
 */
#include "base/Stream.h"
#include "base/messages.h"
#include "base/numeric.h"
#include "functions/gens/GenRecord.h"
#include "functions/gens/dataFiles.h"
#include "functions/tables/soundLoader.h"
#include "functions/tables/tableUtilities.h"

#include <algorithm>
#include <cstdlib>

namespace vornic {
namespace {

void dumpAudio(std::span<const double> samples)
{
    constexpr const char* kPath = "dumpaudio.raw";
    static Stream file;  // stays open, so that later dumps are appended
    // The stream stays set after a successful open, so the notice appears once. After a failure it
    // is still null, and the next dump tries again.
    if (!file && (file = openStream(kPath, "wb")))
        std::fprintf(stderr, "Dumping audio (as double samps) to \"%s\".\n", kPath);
    if (file && !samples.empty())
        std::fwrite(samples.data(), sizeof(double), samples.size(), file.get());
    // Flushed at every dump, as the stream is not closed here and a write error would otherwise go
    // unnoticed.
    if (!file || !flushed(file.get()))
        rterror("gen1", "Can't write \"%s\".", kPath);
}

void reportLoaded(const char* name, int count)
{
    vornic_advise(name, "%d values loaded into table.", count);
}

/// Fills the table from a numbered data file, for as long as `read(file, slot)` succeeds. Returns
/// the count, or -1 after a fatal error.
template <class Read>
int loadDataFile(GenRecord& record, const char* name, Read read)
{
    // A missing argument reads as 0 and is refused by the range test.
    const int number = saturate(record.argument(0));
    if (number < 1 || number > kDataFiles)
        return die(name, "Data file number must be between 1 and %d", kDataFiles);
    FILE* file = infile_desc(number);
    if (!file)
        return die(name, "Call infile() to open the data file before using %s.", name);

    int count = 0;
    // The bound is tested first, so the reader never gets a slot past the end. A file that runs
    // out early leaves zeros in the rest.
    while (count < std::ssize(record.table) && read(file, record.table[count]))
        ++count;
    // The file stays open under its number, so the next generator to use it starts from the
    // beginning again.
    std::rewind(file);
    reportLoaded(name, count);
    return count;
}

/// Reads one line of numbers, and returns how many of them the table took.
int loadStandardInput(std::span<double> table)
{
    size_t count = 0;
    for (float number; std::scanf("%f", &number) == 1;) {
        // Counting goes on after the table is full, so that the excess is read and can be
        // reported. Five numbers for a table of three give a count of 5 and a result of 3.
        if (count++ < table.size())
            table[count - 1] = number;
        // Takes the one character after each number; a newline there ends the reading.
        if (std::getchar() == '\n')
            break;
    }
    if (count > table.size())
        vornic_warn("gen2", "Table not large enough to hold all the data in file.");
    const int stored = std::min(count, table.size());
    reportLoaded("gen2", stored);
    return stored;
}

}  // namespace

int gen1(GenRecord& record)
{
    constexpr const char* kName = "gen1";
    enum { kFileName, kSkip, kChannel, kDump };
    if (!record.fileName)
        return die(kName, "File name must be a string.");
    const std::optional<SoundFile> file = open_sound_file(kName, record.fileName);
    if (!file)
        return die(kName, "Can't open input file: \"%s\"!", record.fileName);

    // A channel argument counts only for a file with several channels; otherwise all channels are
    // read.
    const bool chosen = file->channels > 1 && record.arguments.size() > kChannel;
    const Excerpt excerpt{.duration = record.size,
                          .skip = record.argument(kSkip),
                          .channel =
                              chosen ? saturate(record.argument(kChannel)) : Excerpt::kAllChannels,
                          .rounded = false};
    switch (loadSound(*file, excerpt, record.table, kName, record.fileName)) {
    case LoadResult::kLoaded:
        break;
    case LoadResult::kRefused:
        // Adds no message, unlike the two cases below.
        return -1;
    case LoadResult::kNoMemory:
        return die(kName, "Not enough memory for function table %d.", record.slot);
    case LoadResult::kReadError:
        return die(kName, "read() failed");
    }
    // Comes before the dump, which therefore holds the normalised values unless the slot is
    // negative.
    fnscl(record);
    if (saturate(record.argument(kDump)) != 0)
        dumpAudio(record.table);
    // Gives frames, not values. With all channels of a stereo file in the table, 88200 values make
    // 44100 frames; a single chosen channel is not divided.
    return record.table.size() / (excerpt.channel == Excerpt::kAllChannels ? file->channels : 1);
}

int gen2(GenRecord& record)
{
    // A single value is no table but the number of a file.
    if (record.arguments.size() != 1) {
        // Surplus arguments are dropped, and missing ones leave the zeros that the table came
        // with.
        const size_t count = std::min(record.arguments.size(), record.table.size());
        std::ranges::copy(record.arguments.first(count), record.table.begin());
        return count;
    }
    // File number 0 means standard input.
    if (saturate(record.arguments[0]) == 0)
        return loadStandardInput(record.table);
    return loadDataFile(record, "gen2", [](FILE* file, double& slot) {
        const std::string word = readWord(file);
        // A word that is no number becomes 0 and reading goes on; only an empty word ends it. The
        // slot is set to 0 then, which it held already.
        slot = std::strtod(word.c_str(), nullptr);
        return !word.empty();
    });
}

int gen3(GenRecord& record)
{
    const int count = loadDataFile(record, "gen3", [](FILE* file, double& slot) {
        float number = 0;
        // The slot is written only after a whole float has been read, so leftover bytes at the end
        // of the file do not touch it.
        if (std::fread(&number, sizeof number, 1, file) != 1)
            return false;
        slot = number;
        return true;
    });
    // The count serves only the report; success is always 0 here, unlike gen2.
    return count < 0 ? -1 : 0;
}

}  // namespace vornic
