// Other tunings. A pitch here is octave.step: 8.07 is step 7 of octave 8, and further digits are a
// fraction of a step. The state belongs to the parsing thread and outlives the engine.
#pragma once

#include "functions/legacy.h"

#include <array>

namespace vornic {

// A scale is the frequency ratios of its steps, followed by that of its octave.
// clang-format off
inline constexpr std::array justScale = {
    1., 16./15, 9./8, 6./5, 5./4, 4./3, 45./32, 3./2, 8./5, 5./3, 9./5, 15./8, 2.};
inline constexpr std::array youngScale = {
    1., 567./512, 9./8, 147./128, 1323./1024, 21./16, 189./128, 3./2, 49./32, 441./256, 7./4,
    63./32, 2.};
inline constexpr std::array meanScale = {
    1., 1.069984, 1.118034, 1.196279, 1.25, 1.337481, 1.397542, 1.495349, 1.5625, 1.671851,
    1.746928, 1.869186, 2.};
inline constexpr std::array pythagScale = {
    1., 9./8, 81./64, 4./3, 3./2, 27./16, 243./128, 2.};
inline constexpr std::array partchScale = {
    1., 81./80, 33./32, 21./20, 16./15, 12./11, 11./10, 10./9, 9./8, 8./7, 7./6, 32./27, 6./5,
    11./9, 5./4, 14./11, 9./7, 21./16, 4./3, 27./20, 11./8, 7./5, 10./7, 16./11, 40./27, 3./2,
    32./21, 14./9, 11./7, 8./5, 18./11, 5./3, 27./16, 12./7, 7./4, 16./9, 9./5, 20./11, 11./6,
    15./8, 40./21, 64./33, 160./81, 2.};
// clang-format on

/// The frequency of a pitch in a scale of at least one step.
double parse(double pitch, Doubles scale);

/// The LegacyFunction for a built-in scale.
template <const auto& kScale>
double inScale(float[], int, double pp[])
{
    return parse(pp[0], kScale);
}

/// Sets the frequency of step 0 of one octave. A reference below 18 is a pitch, not a frequency.
double m_diapason(double reference, std::optional<double> octave);
double m_eqtemp(double pitch);
double m_create_scale(Doubles ratios);
double m_myscale(double pitch);

}  // namespace vornic
