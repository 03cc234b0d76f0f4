#include "instruments/common/ButterCascade.h"

#include "base/LiveString.h"
#include "base/numeric.h"

#include <algorithm>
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

namespace {

/// Two sections in series, sample by sample, on copies that stay in registers. Each section's
/// recurrence waits on its own last sample only, so the two run side by side, where a section at
/// a time waits on every sample in turn. With more than two, the path of a sample through them
/// outgrows what the processor keeps in flight, and it is slower again.
void pairInSeries(Butter& first, Butter& second, std::span<float> signal)
{
    Butter a = first, b = second;
    for (float& x : signal)
        x = static_cast<float>(b.tick(static_cast<float>(a.tick(x))));
    first = a;
    second = b;
}

}  // namespace

void ButterCascade::process(std::span<float> signal)
{
    // A float passes from each section to the next, so pairs in turn give the samples of tick().
    size_t k = 0;
    for (; k + 1 < _sections.size(); k += 2)
        pairInSeries(_sections[k], _sections[k + 1], signal);
    if (k < _sections.size()) {
        Butter last = _sections[k];
        for (float& x : signal)
            x = static_cast<float>(last.tick(x));
        _sections[k] = last;
    }
}

}  // namespace vornic
