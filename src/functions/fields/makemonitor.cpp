/*
 * Makes a field that passes another through while writing its values to a data file. makemonitor
 * chooses by the monitor type, and makeRecorder settles the path, file rate and sample format
 * before it builds the writer. A bad rate or format is replaced with a warning, but a missing path
 * is refused.
 */
#include "base/Option.h"
#include "base/numeric.h"
#include "fields/filters.h"
#include "functions/fields/arguments.h"
#include "functions/fields/fieldFunctions.h"

#include <algorithm>

namespace vornic {
namespace {

constexpr const char *kName = "makemonitor", *kRecorderName = "makemonitor (datafile)";

/// Values are repeated to reach a high file rate, and the audio thread has to write them.
constexpr int kHighestFileRate = 1'000'000;

Handle usage()
{
    return refuseArguments(
        kName,
        "\n   usage: pfield = makemonitor(pfield, \"datafile\", filename, [filerate[, format]])\nOR"
        "\n   usage: pfield = makemonitor(pfield, \"display\"[, prefix[, units,]] [precision])\n");
}

// Brings the requested rate into a usable range. At a control rate of 1000, a request of 0 becomes
// 100; at a control rate of 5 the division gives 0, so the result is raised to 1.
int fileRate(const Arg& given, int controlRate)
{
    const int rate = saturate(given.number());
    if (rate < 1) {
        vornic_warn(kRecorderName, "<filerate> must be greater than zero...fixing.");
        return std::max(controlRate / 10, 1);
    }
    if (rate > controlRate)
        vornic_warn(kRecorderName, "Requesting a data file control rate that is higher than the "
                                   "synthesis control rate is wasteful.");
    // The cap never falls below the control rate itself. At a control rate of 1000, a request for
    // 5,000,000 is cut to 1,000,000 and one for 2000 is kept, after the warning.
    return std::min(rate, std::max(controlRate, kHighestFileRate));
}

int fileFormat(const Arg& given)
{
    // -1 stands for an unknown format, which costs only a warning and a fall back to float.
    if (const int format = DataFile::formatStringToCode(given.string()); format != -1)
        return format;
    vornic_warn(kRecorderName, "Invalid format string.  Valid strings are:\n"
                               "\"double\", \"float\", \"int64\", \"int32\", \"int16\", \"byte\"");
    return DataFile::kFloat;
}

Handle makeRecorder(PField* inner, Args args)
{
    const char* path = argumentAt(args, 0).string();
    // An empty path is treated like a missing one.
    if (!path || !*path)
        return usage();
    // Read once, so that the file rate is judged against the same control rate that the writer is
    // given.
    const int controlRate = resetval;
    // Left out, the file rate equals the control rate, and fileRate with its warnings is not
    // consulted.
    const int rate = args.size() > 1 ? fileRate(args[1], controlRate) : controlRate;
    const int format = args.size() > 2 ? fileFormat(args[2]) : DataFile::kFloat;
    return fieldHandle(makeRef<DataFileWriterPField>(inner, path, Option::_clobber.load(),
                                                     controlRate, rate, format, /*swap=*/false));
}

}  // namespace

Handle makemonitor(Args args)
{
    PField* inner = fieldOf(argumentAt(args, 0));
    if (!inner || !argumentAt(args, 1).isString())
        return usage();
    if (args[1] == "datafile")
        return makeRecorder(inner, args.subspan(2));
    if (args[1] == "display")
        return nullptr;  // like any connection to a device that a library does not have
    return refuseArguments(kName, formatted("Unsupported monitor type \"%s\".", args[1].string()));
}

}  // namespace vornic
