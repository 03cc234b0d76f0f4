#pragma once

#include "dsp/oclass/Oreson.h"
#include "functions/legacy.h"

#include <array>
#include <span>
#include <vector>

namespace vornic {

class Instrument;

/// The score function `setup`: triples of centre frequency, bandwidth and gain, one for each
/// resonator of the notes that follow. Returns how many, or -1 after a fatal error, which leaves
/// the bank in force as it was.
VORNIC_API double IIR_setup(Singles triples);

/// Copies the bank in force into three arrays of at least 64 values each, and returns its size.
VORNIC_API int get_iir_filter_specs(float* centres, float* bandwidths, float* gains);

/// Up to 64 two-pole resonators in parallel, each with its gain; what `setup` last described when
/// the note was made.
class VORNIC_API ResonatorBank {
public:
    static constexpr int kMostFilters = 64;

    /// Copies the bank in force. False after a fatal error in the note's name if there is none.
    bool init(const Instrument& note);

    /// Replaces a span of excitation by the sum of the resonators' answers.
    void filter(std::span<float> signal)
    {
        for (float& x : signal) {
            float sum = 0;
            for (int i = 0; i < _count; ++i)
                sum += _filters[i].next(x) * _gains[i];
            x = sum;
        }
    }

private:
    std::vector<Oreson> _filters;
    std::vector<float> _gains;
    int _count = 0;
};

}  // namespace vornic
