// The table types that join points by lines, steps and curves.
#include "base/messages.h"
#include "functions/tables/shapes.h"
#include "functions/tables/tableTypes.h"
#include "functions/tables/tableUtilities.h"

namespace vornic {
namespace {

// Shared by the line builders and by the curve builder, which hands it on to fillCurve.
constexpr const char* kDisorder = "Times must be in ascending order.";

int joinPairs(Args args, std::span<double> table, const char* caller, bool inSteps)
{
    if (!args_have_same_type(args, DoubleType))
        return die(caller, "<time, value> pairs must be numbers.");
    if (args.empty() || args.size() % 2 != 0)
        return die(caller, "Incomplete <time, value> pair.");

    const std::vector<double> pairs = numbersOf(args);
    const double span = pairs[pairs.size() - 2] - pairs[0];
    // The negated test also refuses NaN, and a lone pair, whose span is zero. Equal neighbouring
    // times pass.
    if (!(span > 0) || !timesAscend(pairs, 2))
        return die(caller, kDisorder);

    // The first time lands on slot 0 and the last on the final slot; the 0.5 rounds. With 5 slots
    // and times from 10 to 18, time 14 gives 4 * 4 / 8 + 0.5 = 2.5, so slot 2.
    const auto slotOf = [&](double time) {
        return std::max(saturate((table.size() - 1) * (time - pairs[0]) / span + 0.5), 0);
    };
    // A ramp stops just before the next point's slot, so two points on one slot draw nothing
    // between them. In steps, both ends of the ramp get the same value, which holds it level.
    for (size_t i = 0; i + 2 < pairs.size(); i += 2) {
        const int start = slotOf(pairs[i]);
        fillRamp(table, start, slotOf(pairs[i + 2]) - start, pairs[i + 1],
                 pairs[inSteps ? i + 1 : i + 3]);
    }
    // The last point's own slot lies beyond the final ramp, so it is set here.
    table.back() = pairs.back();
    return 0;
}

}  // namespace

int buildLine(Args args, std::vector<double>& table, const char* caller)
{
    return joinPairs(args, table, caller, false);
}

int buildLinestep(Args args, std::vector<double>& table, const char* caller)
{
    return joinPairs(args, table, caller, true);
}

int buildLinebrk(Args args, std::vector<double>& table, const char*)
{
    return fill_linebrk_table(numbersOf(args), table);
}

int buildExpbrk(Args args, std::vector<double>& table, const char*)
{
    return fillExpbrk(numbersOf(args), table);
}

int buildCurve(Args args, std::vector<double>& table, const char* caller)
{
    // The last point has no curvature, so 256 points make 3 * 256 - 1 = 767 arguments, the largest
    // count that passes.
    constexpr size_t kMostPoints = 256;
    if (args.size() < 5 || args.size() % 3 != 2)
        return die(caller, "\nUsage: table = maketable(\"curve\", size, time1, value1, curvature1, "
                           "[ timeN-1, valueN-1, curvatureN-1, ] timeN, valueN)");
    if (args.size() >= 3 * kMostPoints)
        return die(caller, "Too many arguments.");
    if (!args_have_same_type(args, DoubleType))
        return die(caller, "<time, value, curvature> pairs must be numbers.");
    // fillCurve scales by the last time alone and starts drawing at slot 0, so a later first time
    // would pull the curve left and leave the end unfilled.
    if (args[0].number() != 0)
        return die(caller, "First time must be zero.");
    return fillCurve<double>(
        numbersOf(args), table,
        {caller, kDisorder,
         "Trying to transition over 1 array slot; time between points is too short"});
}

}  // namespace vornic
