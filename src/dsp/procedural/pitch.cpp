/*
 * Turns a note name into octave.decimal. The parser gives up with an empty optional at the first
 * thing it cannot read, and octlet alone reports that and falls back to middle C.
 */
#include "dsp/procedural/pitch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace vornic {
namespace {

std::optional<double> parsePitchName(std::string name)
{
    constexpr int kSemitoneOfLetter[] = {9, 11, 0, 2, 4, 5, 7};
    constexpr int kOctaveOfDigitZero = 4;
    constexpr double kMostCents = 100;

    std::erase_if(name, [](char c) { return c == ' ' || c == '\t'; });
    const char* next = name.c_str();
    // Moves on only when the character matches, so a failed attempt leaves the next alternative
    // the same place to look at.
    const auto take = [&](char wanted) { return *next == wanted && ++next; };

    if (*next < 'A' || *next > 'G')
        return std::nullopt;
    int semitones = kSemitoneOfLetter[*next++ - 'A'];
    semitones += take('#') ? 1 : take('b') ? -1 : take('x') ? 2 : 0;
    if (take('b'))
        --semitones;

    if (*next < '0' || *next > '9')
        return std::nullopt;
    const int octave = *next++ - '0' + kOctaveOfDigitZero;

    // strtod would also take hexadecimal, which no name holds.
    if (std::strspn(next, "+-.0123456789eE") != std::strlen(next))
        return std::nullopt;
    char* end = nullptr;
    const double cents = std::strtod(next, &end);
    // Without cents strtod stops at the terminator and gives 0; the lone sign in "C4+" stays
    // unread and is refused here.
    if (*end != '\0' || !(std::abs(cents) <= kMostCents))
        return std::nullopt;
    // "Bb3+50" has octave 7 and 11 - 1 = 10 semitones: 7 + 10/12 + 50/1200 = 7.875.
    return octave + semitones * 0.08333333333333333 + cents * 0.0008333333333333333;
}

}  // namespace

double octlet(const char* name)
{
    constexpr double kMiddleC = 8;
    // Building a std::string from null would be undefined.
    if (!name)
        name = "";
    if (const std::optional<double> oct = parsePitchName(name))
        return *oct;
    std::fprintf(stderr, "pitch conversion: Invalid pitch representation '%s'.\n", name);
    return kMiddleC;
}

}  // namespace vornic
