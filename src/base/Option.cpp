/*
 * Holds the process-wide options and one table that ties each key to its variable and default.
 * init() resets the variables by walking that table, and the exported get and set functions look
 * up a key in it and act only if the variable is of the kind asked for. Flags and numbers are
 * atomics, while strings are plain text, so a pointer to one lasts only until that string changes.
 */
#include "base/Option.h"

#include "base/numeric.h"
#include "base/optionTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace vornic {
namespace {

// Counted in characters, without the closing zero. The first four cut a longer text as it is
// stored; kLongestHome instead decides whether HOME is used at all.
constexpr std::size_t kLongestDevice = 63, kLongestHost = 127, kLongestPath = 1023;
constexpr std::size_t kLongestPathList = 2047, kLongestHome = 256;

using enum OptionRow::Trait;

}  // namespace

// These values hold until init() runs, so they repeat the defaults in optionTable(); a variable
// without one starts as false or 0.
std::atomic<bool> Option::_audio = true, Option::_play = true, Option::_record, Option::_clobber;
std::atomic<bool> Option::_reportClipping = true, Option::_checkPeaks = true, Option::_exitOnError;
std::atomic<bool> Option::_bailOnError, Option::_autoLoad, Option::_fastUpdate;
std::atomic<bool> Option::_requireSampleRate = true;
std::atomic<int> Option::_bufferCount = 2, Option::_oscInPort = 7770, Option::_print = 1;
std::atomic<int> Option::_printListLimit = 16;
// The alias gives its target by mangled name, so it must follow if _print or its scope is renamed,
// and must stay in the file that defines _print.
[[gnu::alias("_ZN6vornic6Option6_printE")]] extern std::atomic<int> printLevel;
std::atomic<double> Option::_bufferFrames = 512, Option::_muteThreshold;
OptionText Option::_device(kLongestDevice), Option::_inDevice(kLongestDevice);
OptionText Option::_midiInDevice(kLongestDevice), Option::_midiOutDevice(kLongestDevice);
OptionText Option::_oscHost(kLongestHost), Option::_dsoPath(kLongestPathList);
OptionText Option::_homeDir(kLongestPath), Option::_rcName(kLongestPath);
std::array<OptionText, 3> Option::_outDevice = {
    OptionText(kLongestDevice), OptionText(kLongestDevice), OptionText(kLongestDevice)};

std::atomic<int> resetval = 1000;

std::span<const OptionRow> optionTable()
{
    static const OptionRow rows[] = {
        {"audio", &Option::_audio, true},
        {"play", &Option::_play, true},
        {"record", &Option::_record, false},
        {"clobber", &Option::_clobber, false},
        {"report_clipping", &Option::_reportClipping, true},
        {"check_peaks", &Option::_checkPeaks, true},
        {"exit_on_error", &Option::_exitOnError, false, kNotWritten},
        {"bail_on_error", &Option::_bailOnError, false, kSurvivesInit | kNotRead | kNotWritten},
        {"auto_load", &Option::_autoLoad, false},
        {"fast_update", &Option::_fastUpdate, false},
        {"require_sample_rate", &Option::_requireSampleRate, true},
        {"buffer_frames", &Option::_bufferFrames, 512, kPositiveInteger},
        {"buffer_count", &Option::_bufferCount, 2, kPositiveInteger},
        {"osc_inport", &Option::_oscInPort, 7770, kPositiveInteger},
        {"print", &Option::_print, 1},
        {"print_list_limit", &Option::_printListLimit, 16},
        {"mute_threshold", &Option::_muteThreshold, 0},
        {"device", &Option::_device, 0, 0, "mydevice"},
        {"indevice", &Option::_inDevice, 0, 0, "myindevice"},
        {"outdevice", &Option::_outDevice[0], 0, 0, "myoutdevice"},
        {"outdevice2", &Option::_outDevice[1], 0, kNotInScores | kNotWritten},
        {"outdevice3", &Option::_outDevice[2], 0, kNotInScores | kNotWritten},
        {"midi_indevice", &Option::_midiInDevice, 0, 0, "my midi indevice"},
        {"midi_outdevice", &Option::_midiOutDevice, 0, 0, "my midi outdevice"},
        {"osc_host", &Option::_oscHost, 0, kNotWritten},
        {"dso_path", &Option::_dsoPath, 0, kNotWritten},
        {"rcname", &Option::_rcName, 0, kNotRead | kNotWritten},
    };
    return rows;
}

// Does nothing for a flag or a string. An integer option takes the value through saturate(),
// because a plain conversion of a double outside the range of int is undefined.
void OptionRow::setNumber(double value) const
{
    if (const auto integer = as<Integer>())
        *integer = saturate(value);
    else if (const auto real = as<Real>())
        *real = value;
}

void Option::init()
{
    for (const OptionRow& row : optionTable()) {
        if (row.traits & kSurvivesInit)
            continue;
        // Flags and strings are picked out first, since setNumber() passes over them.
        if (const auto flag = row.as<OptionRow::Flag>())
            *flag = row.initial != 0;
        else if (const auto text = row.as<OptionText>())
            text->set("");
        else
            row.setNumber(row.initial);
    }
    // After the loop, which has just emptied osc_host and rcname.
    oscHost("localhost");

    const char* home = std::getenv("HOME");
    // A HOME of more than 256 characters counts as unset: the home folder and rcname are then both
    // left empty. The longest one accepted gives an rcname of 256 + 10 = 266 characters, well
    // within kLongestPath, so the file name is not cut.
    const bool hasHome = home && std::strlen(home) <= kLongestHome;
    _homeDir.set(hasHome ? home : "");
    if (hasHome)
        rcName(_homeDir.str() + "/.vornicrc");
}

// "/a" put before "/b" gives "/a:/b"; an empty list gets no colon, so no empty entry arises. The
// joined text is complete before set() changes _dsoPath, and what exceeds kLongestPathList is lost
// from its end.
const char* Option::dsoPathPrepend(const std::string& folder)
{
    return dsoPath(_dsoPath.empty() ? folder : folder + ':' + _dsoPath.str());
}

const char* Option::dsoPathAppend(const std::string& folder)
{
    return dsoPath(_dsoPath.empty() ? folder : _dsoPath.str() + ':' + folder);
}

namespace {

// A null name is looked up as "", which no row has as its key. The row belongs to a static table,
// so the pointer stays good.
const OptionRow* rowNamed(const char* name)
{
    const auto rows = optionTable();
    const auto row = std::ranges::find(rows, std::string_view(name ? name : ""), &OptionRow::key);
    return row == rows.end() ? nullptr : &*row;
}

// Null both for an unknown key and for an option of another kind, so the functions below need just
// one test.
template <class Field>
Field* fieldNamed(const char* name)
{
    const OptionRow* row = rowNamed(name);
    return row ? row->as<Field>() : nullptr;
}

}  // namespace

int get_bool_option(const char* name)
{
    const auto flag = fieldNamed<OptionRow::Flag>(name);
    return flag && *flag;
}

void set_bool_option(const char* name, int value)
{
    if (const auto flag = fieldNamed<OptionRow::Flag>(name))
        *flag = value != 0;
}

double get_double_option(const char* name)
{
    // Integers and reals share this function; a flag or a string matches neither and reads as 0.
    if (const auto integer = fieldNamed<OptionRow::Integer>(name))
        return *integer;
    const auto real = fieldNamed<OptionRow::Real>(name);
    return real ? real->load() : 0;
}

void set_double_option(const char* name, double value)
{
    if (const OptionRow* row = rowNamed(name))
        row->setNumber(value);
}

const char* get_string_option(const char* name)
{
    const auto text = fieldNamed<OptionText>(name);
    // A string option that is not set gives "", which tells it apart from an unknown key.
    return text ? text->c_str() : nullptr;
}

void set_string_option(const char* name, const char* value)
{
    // Null empties the option.
    if (const auto text = fieldNamed<OptionText>(name))
        text->set(value ? value : "");
}

int get_print_option()
{
    return Option::_print;
}
const char* get_dsopath_option()
{
    return Option::_dsoPath.c_str();
}
void option_dump()
{
    Option::dump();
}

}  // namespace vornic
