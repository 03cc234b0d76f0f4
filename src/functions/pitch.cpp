/*
 * Converts note names after checking that one was given, adds pitches, and works out the length of
 * a transposed passage. Sums and means are taken in octaves, where intervals add up, rather than
 * in octave.pitch-class.
 */
#include "functions/pitch.h"

#include "dsp/procedural/pitch.h"
#include "fields/PField.h"
#include "functions/refuse.h"

#include <array>
#include <cmath>

namespace vornic {
namespace {

const char* required(const char* function, const char* noteName)
{
    // A score argument that is not a string arrives as null, so it is stopped here, before the
    // conversion.
    if (!noteName)
        refuse(function, formatted(R"(usage: %s("pitch"), where pitch is "Ab3", etc.)", function));
    return noteName;
}

/// The mean of some intervals in octave.pitch-class, in octaves.
double meanOctaves(std::span<const double> intervals)
{
    double sum = 0;
    for (double interval : intervals)
        sum += octpch(interval);
    // No intervals count as no transposition. Averaging 0.00 and 1.00 gives half an octave.
    return intervals.empty() ? 0 : sum / static_cast<double>(intervals.size());
}

double meanOctaves(const _handle* handle)
{
    if (!handle)
        refuse("translen", "NULL handle for arg 1!");
    if (handle->type != HandleKind::kField)
        refuse("translen", "arg1 Handle can only be a table!");
    PField* field = fieldOf(handle);
    if (!field)
        refuse("translen", "NULL table handle for arg 1!");

    std::array<double, 100> intervals;
    // The field is sampled at 100 evenly spaced places, from 0 to 0.99.
    for (size_t i = 0; i < intervals.size(); ++i)
        intervals[i] = field->doubleValue(static_cast<double>(i) / intervals.size());
    return meanOctaves(intervals);
}

}  // namespace

double m_octlet(const char* noteName)
{
    return octlet(required("octlet", noteName));
}

double m_cpslet(const char* noteName)
{
    return cpslet(required("cpslet", noteName));
}

double m_pchlet(const char* noteName)
{
    return pchlet(required("pchlet", noteName));
}

double m_pchadd(double a, double b)
{
    // Plain addition would miscount, as twelve pitch classes make an octave: 8.07 and 0.07 give
    // 9.02, not 8.14.
    return pchoct(octpch(a) + octpch(b));
}

double translen(Args args)
{
    if (args.size() != 2 || !args[0].isNumber())
        refuse("translen", "usage: translen(orig_length, transp), where 'orig_length' is a float "
                           "and 'transp' is float, array, or table in pch format");

    const auto lengthAfter = [&](double octaves) {
        // Each octave up halves the length: 10 transposed by 1.00 becomes 5.
        return args[0].number() / std::pow(2, octaves);
    };
    const Arg& transposition = args[1];
    switch (transposition.type()) {
    case DoubleType:
        return lengthAfter(octpch(transposition.number()));
    case ArrayType:
        return lengthAfter(meanOctaves(transposition.array()));
    case HandleType:
        return lengthAfter(meanOctaves(transposition.handle()));
    default:
        return 0;
    }
}

}  // namespace vornic
