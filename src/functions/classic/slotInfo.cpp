/*
 * Answers questions about a slot from the header record it holds, through ask(), which finds the
 * slot and reports one that is not open. askPeaks() adds a check for statistics. m_info() reads
 * the file itself again, and sfprint() prints the record without asking whether the slot is open.
 */
#include "functions/classic/slotInfo.h"

#include "base/messages.h"
#include "functions/classic/slots.h"

#include <cstdio>

namespace vornic {
namespace {

double ask(const char* name, int number, auto question)
{
    const ClassicFile* file = classicFile(name, number);
    if (!file)
        return -1;
    if (!file->isOpen()) {
        vornic_warn(name, "You haven't opened file %d yet!", number);
        // closesf() may end the process. If it returns, the question is still put, so the caller
        // gets the old file's value and not -1.
        closesf();
    }
    return question(*file);
}

double askPeaks(const char* name, int number, float (*question)(const MaxampBlock&))
{
    return ask(name, number, [&](const ClassicFile& file) {
        // A time of 0 means that no peaks were recorded; the answer is then 0 after a warning.
        if (file.header().peaks.time > 0)
            return question(file.header().peaks);
        vornic_warn(name, "File %d has no peak stats!", number);
        return 0.f;
    });
}

}  // namespace

double m_sr(int number)
{
    return ask("sr", number, [](auto& file) { return file.header().samplingRate; });
}

double m_chans(int number)
{
    return ask("chans", number, [](auto& file) { return file.header().channels; });
}

double m_class(int number)
{
    return ask("class", number, [](auto& file) { return file.header().sampleClass; });
}

double m_dur(int number)
{
    return ask("dur", number, [](auto& file) { return file.duration(); });
}

double m_peak(int number)
{
    return askPeaks("peak", number, [](auto& peaks) { return peaks.largest(); });
}

double m_left(int number)
{
    return askPeaks("left", number, [](auto& peaks) { return peaks.value[0]; });
}

double m_right(int number)
{
    return askPeaks("right", number, [](auto& peaks) { return peaks.value[1]; });
}

double m_info(int number)
{
    return ask("info", number, [](auto& file) {
        // ask() goes on after a slot that is not open, so the descriptor has to be checked here.
        if (file.isOpen())
            sfstats(file.descriptor());
        return 0;
    });
}

double sfprint(int number)
{
    const ClassicFile* file = classicFile("sfprint", number);
    if (!file)
        return -1;
    std::fprintf(stderr, "Header info for file number %d\n", number);
    printsf(file->header());
    return 0;
}

}  // namespace vornic
