/*
 * Keeps the numbered data files in one array of streams. infile opens a file under a number, and
 * infile_desc later lends its stream without giving up ownership.
 */
#include "functions/gens/dataFiles.h"

#include "base/Stream.h"
#include "base/messages.h"

#include <array>

namespace vornic {
namespace {

std::array<Stream, kDataFiles> streams;

bool isDataFileNumber(int number)
{
    return number >= 1 && number <= kDataFiles;
}

}  // namespace

FILE* infile_desc(int number)
{
    return isDataFileNumber(number) ? streams[number - 1].get() : nullptr;
}

int infile(const char* name, int number)
{
    if (!isDataFileNumber(number))
        return die("infile", "File number must be between 1 and %d.", kDataFiles);
    if (!name)
        return die("infile", "File name must be a string.");
    Stream stream = openStream(name, "r");
    if (!stream)
        return die("infile", "Cannot find %s ... not opened.", name);

    // Replaces whatever was open under this number, but only once the new file has opened, so a
    // failed call leaves the old one usable.
    streams[number - 1] = std::move(stream);
    vornic_advise("infile", "Datafile %s opened as file %d.", name, number);
    return number;
}

}  // namespace vornic
