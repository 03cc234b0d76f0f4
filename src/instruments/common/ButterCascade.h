#pragma once

#include "dsp/objlib/Butter.h"

#include <optional>
#include <span>
#include <vector>

namespace vornic {

/// The four kinds of Butterworth section, in the order in which scores number them from 1.
enum class ButterType { kLowPass, kHighPass, kBandPass, kBandReject };

/// A filter type p-field as a note reads it at init: a number from 1 to 4 (truncated), or a score
/// string whose first five letters are those of "lowpass", "highpass", "bandpass" or "bandreject".
/// Nothing for anything else; a number that is no live string's address is never taken for one.
/// `fromString` tells the caller that the type was a string, and so never changes.
VORNIC_API std::optional<ButterType> parseButterType(double field, bool* fromString = nullptr);

/// A numeric type p-field as a note re-reads it while it plays: 2, 3 and 4 (truncated) are the
/// highpass, bandpass and bandreject, and any other number the lowpass.
VORNIC_API ButterType butterTypeDuring(double field);

/// A cascade of identical second-order Butterworth sections, which pass their input unchanged
/// until the first design. Frequencies are in Hz; a bandwidth matters to the band types only.
class VORNIC_API ButterCascade {
public:
    static constexpr int kMaxSections = 30;

    ButterCascade() = default;
    /// `sections` is 1 to kMaxSections.
    ButterCascade(double rate, int sections, ButterType type = ButterType::kLowPass)
        : _sections(static_cast<size_t>(sections), Butter(rate)), _type(type)
    {
    }

    ButterType type() const { return _type; }
    /// Takes effect at the next design.
    void setType(ButterType type) { _type = type; }

    /// Designs every section for the cutoff or centre frequency and the bandwidth.
    void design(double frequency, double bandwidth = 0);

    /// The signal is a float between sections, as it is between instruments.
    float tick(float x)
    {
        for (Butter& section : _sections)
            x = static_cast<float>(section.tick(x));
        return x;
    }

    /// Filters a span in place, with the same result as tick() on each sample.
    void process(std::span<float> signal);

    int sections() const { return static_cast<int>(_sections.size()); }

private:
    std::vector<Butter> _sections;
    ButterType _type = ButterType::kLowPass;
};

}  // namespace vornic
