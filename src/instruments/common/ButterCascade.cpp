#include "instruments/common/ButterCascade.h"

#include "base/LiveString.h"
#include "base/numeric.h"

#include <array>
#include <cstring>

namespace vornic {

std::optional<ButterType> parseButterType(double field, bool* fromString)
{
    if (fromString)
        *fromString = false;
    if (field >= 1 && field <= 4)
        return static_cast<ButterType>(static_cast<int>(field) - 1);
    const char* text = numberToString(field);
    if (!text)
        return std::nullopt;
    static constexpr std::array kNames = {"lowpass", "highpass", "bandpass", "bandreject"};
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (std::strncmp(text, kNames[i], 5) == 0) {
            if (fromString)
                *fromString = true;
            return static_cast<ButterType>(i);
        }
    }
    return std::nullopt;
}

ButterType butterTypeDuring(double field)
{
    const int number = saturate(field);
    return number >= 2 && number <= 4 ? static_cast<ButterType>(number - 1) : ButterType::kLowPass;
}

void ButterCascade::design(double frequency, double bandwidth)
{
    if (_sections.empty())
        return;
    // The sections are identical, so one design serves them all.
    Butter& first = _sections.front();
    switch (_type) {
    case ButterType::kLowPass:
        first.setLowPass(frequency);
        break;
    case ButterType::kHighPass:
        first.setHighPass(frequency);
        break;
    case ButterType::kBandPass:
        first.setBandPass(frequency, bandwidth);
        break;
    case ButterType::kBandReject:
        first.setBandReject(frequency, bandwidth);
        break;
    }
    for (Butter& section : std::span(_sections).subspan(1))
        section.copyDesign(first);
}

void ButterCascade::process(std::span<float> signal)
{
    Butter::inSeries(_sections, signal);
}

}  // namespace vornic
