#pragma once

#include "dsp/Biquad.h"

namespace vornic {

using EQType = EqType;

/// A double-precision equaliser section, made from a rate and a type. Silent until it is set.
class Equalizer : public EqualizerSection<double> {
public:
    using EqualizerSection::EqualizerSection;

    /// In Hz and dB. False, and the filter stays as it was, if type and settings describe none.
    bool setCoeffs(double frequency, double q, double gain = 0)
    {
        return design(frequency, q, gain);
    }

    double tick(double x) { return step(x); }
    double lastOut() const { return output(); }
};

}  // namespace vornic
