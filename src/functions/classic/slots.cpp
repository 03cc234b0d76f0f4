/*
 * Holds the slots and opens, finds and closes them for the other classic functions. m_open(),
 * m_input() and m_output() all lead to openSlot(), which also sets the sampling rate if there is
 * none yet. A bad number, path or mode closes every slot, and ends the process if the option says
 * so; otherwise callers get null or -1 and must stop there.
 */
#include "functions/classic/slots.h"

#include "base/Option.h"
#include "base/messages.h"
#include "engine/Vornic.h"
#include "sfile/formats.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace vornic {
namespace {

constexpr int kSlots = 12;

// Builds each element in place with its own index, 0 to 11, so ClassicFile needs no default
// constructor and no copy.
auto slots = []<int... kNumber>(std::integer_sequence<int, kNumber...>)
{
    return std::array{ClassicFile(kNumber)...};
}
(std::make_integer_sequence<int, kSlots>());

void describe(const char* path, const ClassicFile& file)
{
    const SoundHeader& header = file.header();
    vornic_advise(nullptr, "name: %s   sr: %.3f  nchans: %d  class: %d", path, header.samplingRate,
                  header.channels, header.sampleClass);
    vornic_advise(nullptr, "Soundfile type: %s", sfl_header_type_name(header.headerType));
    vornic_advise(nullptr, "   data format: %s", sfl_data_format_name(header.dataFormat));
    vornic_advise(nullptr, "Duration of file is %f seconds.", file.duration());
}

int openSlot(const char* path, int number, int mode, bool tape = false)
{
    if (!path) {
        vornic_warn("m_open", "NULL filename!");
        return classicFailure();
    }
    ClassicFile* file = classicFile("m_open", number);
    if (!file)
        return -1;
    // The range has to be checked before the number is cast to a Mode.
    if (mode < ClassicFile::kReadOnly || mode > ClassicFile::kReadWrite) {
        vornic_warn("m_open", "The mode must be 0, 1 or 2.");
        return classicFailure();
    }
    if (file->open(path, static_cast<ClassicFile::Mode>(mode), tape) != 0)
        return -1;

    describe(path, *file);
    // The first file sets the rate if it is still 0. A later one with another rate only causes a
    // note: after 44100, a file of 48000 leaves 44100 in force.
    if (Vornic::sSamplingRate == 0)
        set_SR(file->header().samplingRate);
    if (file->header().samplingRate != Vornic::sSamplingRate)
        vornic_advise(kClassicName, "Note--> SR reset to %f", Vornic::sSamplingRate);
    return 0;
}

}  // namespace

ClassicFile* classicFile(const char* caller, int number)
{
    if (number >= 0 && number < kSlots)
        return &slots[number];
    vornic_warn(caller, "Only %d files allowed", kSlots);
    closesf();
    return nullptr;
}

void closesf_noexit()
{
    for (ClassicFile& file : slots)
        file.close();
}

void closesf()
{
    closesf_noexit();
    if (Option::_exitOnError)
        std::exit(1);
}

int classicFailure(const char* call)
{
    // Comes before closesf(), because closing files may change errno.
    if (call)
        std::perror(call);
    closesf();
    return -1;
}

double m_open(const char* path, int number, Singles rest)
{
    // The mode counts only when it is the last argument. With two arguments the slot becomes a
    // tape, opened for reading and writing whatever the first of them says.
    const int mode = rest.size() == 1 ? saturate(rest[0]) : ClassicFile::kReadWrite;
    return openSlot(path, number, mode, rest.size() == 2);
}

double m_input(const char* path, std::optional<int> number)
{
    const int unit = number.value_or(0);
    vornic_advise(nullptr, "Opening input file as unit %d\n", unit);
    return openSlot(path, unit, ClassicFile::kReadOnly);
}

double m_output(const char* path, std::optional<int> number)
{
    const int unit = number.value_or(1);
    vornic_advise("output", "Opening output file as unit %d\n", unit);
    return openSlot(path, unit, ClassicFile::kReadWrite);
}

double m_exit(const char* message)
{
    if (message)
        vornic_warn(nullptr, "%s -- exiting if allowed", message);
    closesf();
    return 0;
}

}  // namespace vornic
