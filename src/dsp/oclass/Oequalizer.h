#pragma once

#include "dsp/Biquad.h"

namespace vornic {

using OeqType = EqType;

/// A single-precision equaliser section, made from a rate and a type. Silent until it is set.
class Oequalizer : public EqualizerSection<float> {
public:
    using EqualizerSection::EqualizerSection;

    /// In Hz and dB. False, and the filter stays as it was, if type and settings describe none.
    bool setparams(float frequency, float q, float gain = 0) { return design(frequency, q, gain); }

    float next(float x) { return step(x); }
    float last() const { return output(); }
};

}  // namespace vornic
