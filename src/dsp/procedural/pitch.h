// Conversions between the notations of pitch, each named result first:
//   cps   cycles per second
//   oct   octave.decimal: 8.0 is middle C, 8.5 the tritone above
//   pch   octave.pitch-class: 8.00 is middle C, 8.06 the tritone above
//   midi  note number: 60 is middle C
//   let   a name such as "C4" (middle C), "F#3" or "Bb3+50"
#pragma once

#include <vornic/vornic.h>

#include <cmath>
#include <numbers>

namespace vornic {

/// The frequency of octave 0.0, in Hz.
inline constexpr double kOctaveZeroHz = 1.0219748644554636;

inline double cpsoct(double oct)
{
    return std::pow(2.0, oct) * kOctaveZeroHz;
}

inline double octcps(double cps)
{
    return std::log(cps / kOctaveZeroHz) / std::numbers::ln2;
}

inline double octpch(double pch)
{
    const double octave = std::trunc(pch);
    return octave + (pch - octave) * (100.0 / 12);
}

inline double pchoct(double oct)
{
    const double octave = std::trunc(oct);
    return octave + (oct - octave) * 0.12;
}

inline double midioct(double oct)
{
    return (oct - 3) * 12;
}

inline double octmidi(double note)
{
    return note / 12 + 3;
}

inline double cpspch(double pch)
{
    return cpsoct(octpch(pch));
}

inline double pchcps(double cps)
{
    return pchoct(octcps(cps));
}

inline double midipch(double pch)
{
    return midioct(octpch(pch));
}

inline double pchmidi(double note)
{
    return pchoct(octmidi(note));
}

inline double midicps(double cps)
{
    return midioct(octcps(cps));
}

inline double cpsmidi(double note)
{
    return cpsoct(octmidi(note));
}

/// A name is a letter A to G, an optional accidental (#, b, x, bb), an octave digit and optional
/// cents within ±100. Anything else is reported on standard error and taken as middle C.
VORNIC_API double octlet(const char* name);

inline double cpslet(const char* name)
{
    return cpsoct(octlet(name));
}

inline double pchlet(const char* name)
{
    return pchoct(octlet(name));
}

}  // namespace vornic
