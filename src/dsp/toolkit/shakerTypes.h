#pragma once

#include <array>
#include <string_view>

namespace vornic::toolkit {

/// The constants of one kind of shaker.
struct ShakerType {
    static constexpr int kMaxResonators = 8;

    enum class Action { kShake, kScrape, kDrip, kChime };

    struct Resonance {
        double frequency = 0, radius = 0;
        double weight = 1;      ///< its gain, relative to the others
        double randomness = 0;  ///< how far a collision may detune it, as a fraction
    };

    std::string_view name;
    Action action = Action::kShake;
    double objects;
    double soundDecay, systemDecay;  ///< per sample: of one collision, and of the whole shake
    double decayScale;               ///< how far setDecay can move the system decay toward 1
    double baseGain;
    double tuningStep = 1.015;  ///< the ratio of frequencies per 128th of setResonance
    bool keepsWeights = true;   ///< through setDecay and setNumObjects
    std::array<double, 3> shape = {1, 0, -1};  ///< the FIR filter after the resonators
    int count;                                 ///< of the resonances that sound
    std::array<Resonance, kMaxResonators> resonances;
};

/// By type number.
extern const std::array<ShakerType, 23> kShakerTypes;

}  // namespace vornic::toolkit
