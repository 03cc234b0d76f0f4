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
    for (Butter& section : _sections) {
        switch (_type) {
        case ButterType::kLowPass:
            section.setLowPass(frequency);
            break;
        case ButterType::kHighPass:
            section.setHighPass(frequency);
            break;
        case ButterType::kBandPass:
            section.setBandPass(frequency, bandwidth);
            break;
        case ButterType::kBandReject:
            section.setBandReject(frequency, bandwidth);
            break;
        }
    }
}

void ButterCascade::process(std::span<float> signal)
{
    for (Butter& section : _sections)
        for (float& x : signal)
            x = static_cast<float>(section.tick(x));
}

}  // namespace vornic
