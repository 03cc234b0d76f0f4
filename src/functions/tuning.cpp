#include "functions/tuning.h"

#include "base/messages.h"
#include "dsp/procedural/pitch.h"

#include <cmath>
#include <vector>

namespace vornic {
namespace {

constexpr double kMiddleC = 261.625565301, kMiddleOctave = 8;
constexpr size_t kMaxRatios = 64;

struct {
    double diap = kMiddleC;
    double octaveOffset = kMiddleOctave;
    std::vector<double> myScale;
} tuning;

/// The frequency of a pitch in a scale of `steps` steps. `ratioAt` gives the ratio at a position
/// from 0 up to `steps`; steps beyond the scale go on into higher octaves.
double frequency(double pitch, double steps, double octaveRatio, auto ratioAt)
{
    constexpr double kStepsWritten = 100, kHair = 1e-6;
    if (!std::isfinite(pitch))
        return std::numeric_limits<double>::quiet_NaN();

    const double reference = tuning.diap / std::pow(octaveRatio, tuning.octaveOffset);
    double octave = std::floor(pitch);
    double step = (pitch - octave) * kStepsWritten;
    if (kStepsWritten - step <= kHair)
        return reference * std::pow(octaveRatio, octave + 1);
    for (; step >= steps; step -= steps)
        ++octave;
    return reference * std::pow(octaveRatio, octave) * ratioAt(step);
}

}  // namespace

double parse(double pitch, Doubles scale)
{
    return frequency(pitch, static_cast<double>(scale.size() - 1), scale.back(), [&](double step) {
        const int i = saturate(step);
        return scale[i] + (step - i) * (scale[i + 1] - scale[i]);
    });
}

double m_diapason(double reference, std::optional<double> octave)
{
    constexpr double kLowestFrequency = 18;
    tuning.diap = reference < kLowestFrequency ? cpspch(reference) : reference;
    tuning.octaveOffset = octave.value_or(kMiddleOctave);
    return 0;
}

double m_eqtemp(double pitch)
{
    constexpr double kSemitones = 12;
    return frequency(pitch, kSemitones, 2,
                     [](double step) { return std::pow(2, step / kSemitones); });
}

double m_create_scale(Doubles ratios)
{
    if (ratios.size() > kMaxRatios) {
        vornic_warn("create_scale", "Only the first %zu ratios are used.", kMaxRatios);
        ratios = ratios.first(kMaxRatios);
    }
    tuning.myScale.assign(ratios.begin(), ratios.end());
    return 0;
}

double m_myscale(double pitch)
{
    if (tuning.myScale.size() >= 2)
        return parse(pitch, tuning.myScale);
    vornic_warn("myscale", "Give create_scale at least two ratios first.");
    return 0;
}

}  // namespace vornic
