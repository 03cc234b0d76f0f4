/*
 * Runs numbered table generators and installs what they make. m_makegen unpacks a score call for
 * makegen, which checks the slot, allocates the table and puts everything in a GenRecord; generate
 * then finds the function by number. Generators fill the record's table in place and return a
 * result, negative on failure. Some are wrapped in normalized, which rescales the table after
 * success. The finished table goes into its slot last.
 */
#include "functions/gens/makegen.h"

#include "base/functionTables.h"
#include "base/messages.h"
#include "dsp/procedural/tables.h"
#include "fields/Random.h"
#include "functions/gens/GenRecord.h"
#include "functions/tables/shapes.h"
#include "functions/tables/tableUtilities.h"

#include <algorithm>

namespace vornic {
namespace {

/// The generators' own 2π. Their waves differ from maketable's in the eighth place.
constexpr double kShortTwoPi = 6.2831853;

int gen4(GenRecord& record)
{
    constexpr const char* kName = "gen4";
    constexpr size_t kMostPoints = 1024;
    const size_t count = record.arguments.size();
    // Triples of time, value and curvature, without a curvature after the last point: n points
    // take 3n - 1 numbers, so the valid counts are 5, 8, 11 and so on.
    if (count < 5 || count % 3 != 2)
        return die(kName, "usage: t1 v1 a1 ... tn vn");
    // 1024 points take 3071 numbers, which is the largest valid count below this limit.
    if (count >= 3 * kMostPoints)
        return die(kName, "too many arguments");
    return fillCurve<float>(
        record.numbers(), record.table,
        {kName, "non-increasing time values",
         "trying to transition over 1 array slot; time between points is too short"});
}

/// Walks value, slot count, value, ... and has `draw(start, end, count, from, to)` fill each
/// segment. Unlike maketable, it neither warns of an excess nor fills what remains.
template <class Draw>
int drawSegments(const GenRecord& record, const char* name, Draw draw)
{
    int start = 0;
    // Visits the slot counts, which stand at odd positions between the values. For 0, 100, 1, 50,
    // 0 it draws slots 0 to 100 from 0 to 1, then 100 to 150 from 1 to 0. If the last value is
    // missing, the segment ends at 0.
    for (size_t i = 1; i < record.arguments.size(); i += 2) {
        const float count = record.arguments[i];
        // Written as a negation so that NaN is refused too.
        if (!(count >= 0))
            return die(name, "Bad time argument.");
        // A large start can round down when it becomes a float, and the maximum keeps the segment
        // from running backwards. The end is not cut to the table, so `draw` has to accept one
        // that lies beyond it.
        const int end = std::max(saturate(static_cast<float>(start) + count), start);
        draw(start, end, count, record.argument(i - 1), record.argument(i + 1));
        start = end;
    }
    return 0;
}

int gen5(GenRecord& record)
{
    return drawSegments(record, "gen5", [&](int start, int end, float count, float from, float to) {
        // Even a segment without slots gets one to fill; the next segment begins at that same slot
        // and overwrites it. The count is passed unrounded beside the whole number of slots.
        fillExponential(slotsFrom(record.table, start, std::max(end - start, 1)), count, from, to);
    });
}

int gen7(GenRecord& record)
{
    return drawSegments(record, "gen7", [&](int start, int end, float, float from, float to) {
        fillRamp(record.table, start, end - start, from, to);
    });
}

int gen9(GenRecord& record)
{
    // The partials use the short constant, so replacing it with an exact 2π would change the
    // stored values.
    fillPartials(record.numbers(), record.table, kShortTwoPi);
    return 0;
}

int gen10(GenRecord& record)
{
    fill_wave_table(record.numbers(), record.table, kShortTwoPi);
    return 0;
}

int gen17(GenRecord& record)
{
    return fillChebyshev(record.numbers(), record.table, "gen17");
}

int gen18(GenRecord& record)
{
    return setline(record.arguments, record.table);
}

int gen20(GenRecord& record)
{
    constexpr const char* kName = "gen20";
    enum { kType, kSeed, kMin, kMax };
    const size_t count = record.arguments.size();
    // Three arguments would be a minimum without a maximum. A range is taken only from exactly
    // four; otherwise the values lie between 0 and 1.
    if (count == kMin + 1)
        return die(kName, "usage: makegen(x, 20, size, dist_type[, seed[, min, max]])");
    const bool ranged = count == kMax + 1;
    const float one = ranged ? record.argument(kMin) : 0,
                other = ranged ? record.argument(kMax) : 1;
    // Only equal bounds fail. Reversed ones are sorted below, so 3 and 1 give the range from 1 to
    // 3.
    if (one == other)
        return die(kName, "<min> must be lower than <max>");
    const auto type = static_cast<Distribution>(saturate(record.argument(kType)));
    // Relies on the order of the enumerators: the accepted types are those from kLinear to
    // kCauchy. The generator gets 0 for both the middle and the tightness.
    if (type < Distribution::kLinear || type > Distribution::kCauchy)
        return die(kName, "don't know about distribution %d\n", static_cast<int>(type));

    const Ref<Random> random = makeRandom(type, std::min(one, other), std::max(one, other), 0, 0,
                                          seedOrClock(record.argument(kSeed)));
    std::ranges::generate(record.table, [&] { return random->value(); });
    return 0;
}

int gen24(GenRecord& record)
{
    std::vector<double> pairs = record.numbers();
    // Cuts an odd last number, so that 5 become 4, and pads an empty list to one pair, so that the
    // first and last times can be read.
    pairs.resize(std::max<size_t>(pairs.size() / 2, 1) * 2);
    pairs[0] = 0;  // the first time is not read
    const float size = record.table.size(), lastTime = pairs[pairs.size() - 2];
    // A single pair fails here, as its time is also the first one and has just been set to 0. A
    // NaN fails as well, and the division below never meets a zero.
    if (!(lastTime > 0) || !timesAscend(pairs, 2))
        return die("gen24", "Times must be in ascending order.");

    int start = 0;
    for (size_t i = 2; i < pairs.size(); i += 2) {
        // Scales the times to the table. With 100 slots and times 0, 1 and 4, the segments end at
        // 26 and 101. The added 1 takes the last segment past the final slot, so rounding cannot
        // leave that slot unfilled.
        const int end = std::max(saturate(size * record.arguments[i] / lastTime + 1), start);
        fillRamp(record.table, start, end - start, pairs[i - 1], pairs[i + 1]);
        start = end;
    }
    return 0;
}

int gen25(GenRecord& record)
{
    const int type = saturate(record.argument(0));
    return fillWindow(type, record.table) ? 0
                                          : die("gen25", "don't know about window type %d\n", type);
}

// Wraps a generator so that its table is normalised only after success. The result passes through
// unchanged, and fnscl still leaves the table alone for a negative slot.
template <int kGenerator(GenRecord&)>
int normalized(GenRecord& record)
{
    const int result = kGenerator(record);
    if (result >= 0)
        fnscl(record);
    return result;
}

constexpr int kSoundGenerator = 1;

// Rows without the wrapper keep the values as generated, except that gen1 calls fnscl itself.
// Numbers 6 and 18 share one function: 6 normalises its line segments and 18 does not.
constexpr std::pair<int, int (*)(GenRecord&)> kGenerators[] = {
    {kSoundGenerator, gen1},
    {2, gen2},
    {3, gen3},
    {4, normalized<gen4>},
    {5, normalized<gen5>},
    {6, normalized<gen18>},
    {7, normalized<gen7>},
    {9, normalized<gen9>},
    {10, normalized<gen10>},
    {17, gen17},
    {18, gen18},
    {20, gen20},
    {24, normalized<gen24>},
    {25, normalized<gen25>},
};

int generate(int generator, GenRecord& record)
{
    for (const auto& [number, fill] : kGenerators)
        if (number == generator)
            return fill(record);
    return die("makegen", "There is no gen%d.", generator);
}

}  // namespace

void fnscl(GenRecord& record)
{
    if (record.slot >= 0)
        normalize(record.table);
}

double makegen(int slot, int generator, double size, std::span<const float> arguments,
               const char* fileName)
{
    // The sign only asks for raw values, and the table goes to the slot's absolute value. Both
    // signs are therefore bounded alike, and slot 0 has no raw form.
    if (slot <= -kFunctionSlots || slot >= kFunctionSlots)
        return die("makegen", "No more simultaneous function tables available!");
    // A sound's length is known only once its file is open, so gen1 starts with an empty table and
    // the loader sizes it.
    auto table = newTable(generator == kSoundGenerator ? 0 : size);
    if (!table)
        return die("makegen", "Not enough memory for function table %d.", std::abs(slot));
    if (functionTablesUsedUp())
        return die("makegen", "No more function tables available!");

    // The slot takes the new table even from a generator that has failed, but only once it is
    // finished: notes may be looking.
    GenRecord record{slot, size, arguments, fileName, std::move(*table)};
    // The result is kept until the table has been moved out of the record, so a failure is
    // returned only after the slot has changed.
    const int result = generate(generator, record);
    install_gen(std::abs(slot), std::move(record.table));
    return result;
}

double m_makegen(float p[], int n, double pp[])
{
    enum { kSlot, kGenerator, kSize, kFirstArgument };
    // With fewer than three parameters the maximum makes the argument span empty instead of
    // letting it end before it begins. The file name comes from the double array, as a float is
    // too narrow to carry a string passed as a number.
    return makegen(saturate(p[kSlot]), saturate(p[kGenerator]), p[kSize],
                   {p + kFirstArgument, p + std::max<int>(n, kFirstArgument)},
                   numberToString(pp[kFirstArgument]));
}

}  // namespace vornic
