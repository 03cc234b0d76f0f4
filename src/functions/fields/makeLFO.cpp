/*
 * Builds an oscillator field from a waveform and scales its output, either by an amplitude or into
 * a range. The arguments are taken from the front: the wave, an optional string, then the numbers
 * or fields that remain. The control rate is read when the field is made.
 */
#include "base/Option.h"
#include "fields/filters.h"
#include "fields/modulators.h"
#include "functions/fields/arguments.h"
#include "functions/fields/fieldFunctions.h"
#include "functions/tables/waveforms.h"

namespace vornic {
namespace {

constexpr const char* kName = "makeLFO";
constexpr int kWaveformLength = 1000;

Handle usage()
{
    return noHandle(kName, "\n   usage: lfo = makeLFO(wave, [interp,] freq, amp)\nOR"
                           "\n   usage: lfo = makeLFO(wave, [interp,] freq, min, max)\n");
}

}  // namespace

Handle makeLFO(Args args)
{
    if (args.size() < 3)
        return usage();

    Ref<PField> wave = fieldOf(args[0]);
    // A named wave gets a new table, which is filled in place before any field reads it. A wave
    // given as a field keeps its own table.
    if (const char* name = args[0].string()) {
        wave = makeRef<TablePField>(Array(kWaveformLength));
        if (wavetable_from_string(name, wave->table(), kName) != 0)
            return nullptr;
    }
    // Tested after the name is handled, so one check covers a missing wave and a table of fewer
    // than two values.
    if (!wave || wave->table().size() < 2)
        return usage();

    const char* option = args[1].string();
    const bool truncate = args[1] == "nointerp";
    if (option && !truncate && args[1] != "interp")
        return noHandle(kName, formatted("Invalid string option \"%s\".", option));

    // After this the frequency is at index 0 with or without the option: ("sine", "interp", 5, 1,
    // 2) and ("sine", 5, 1, 2) both leave 5, 1, 2.
    args = args.subspan(option ? 2 : 1);
    const auto frequency = parameterAt(args, 0);
    const auto ampOrMin = parameterAt(args, 1), max = parameterAt(args, 2);
    // A third value that is given but unusable is refused here; otherwise the call would pass for
    // the amplitude form.
    if (!frequency || !ampOrMin || (args.size() > 2 && !max))
        return usage();

    const auto reader = truncate ? LFOPField::Truncate : LFOPField::Interpolate1stOrder;
    const auto lfo = makeRef<LFOPField>(resetval.load(), wave, frequency, reader);
    if (max)
        return fieldHandle(makeRef<RangePField>(lfo, ampOrMin, max, RangePField::BipolarSource));
    return fieldHandle(makeRef<MultPField>(lfo, ampOrMin));
}

}  // namespace vornic
