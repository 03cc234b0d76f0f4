// The slots of spectral filters that a phase vocoder may hand each analysis frame to, and the
// linear prediction with which it shapes an oscillator bank.
#pragma once

#include "base/RefCounted.h"

#include <span>

namespace vornic {

/// A filter that changes the (amplitude, frequency) pairs of one frame in place. None is built in;
/// whoever registers a constructor supplies one.
class VORNIC_API PVFilter : public RefCounted {
public:
    /// `channels` holds N2 + 1 pairs.
    virtual void run(float* channels, int N2) = 0;
    virtual int init(double* p, int n) = 0;
};

using PVFilterConstructor = PVFilter* (*)();

inline constexpr int kMaxFilters = 8;

/// Takes the next free slot and returns its number, or -6 after an error if all are taken.
VORNIC_API int RegisterFilter(PVFilterConstructor constructor);
/// The filter of the current slot, made at the first request; null if the slot has no
/// constructor. Returns 1.
VORNIC_API int GetFilter(Ref<PVFilter>& out);
/// Lets go of the current slot's filter; returns the slot.
VORNIC_API int ClearFilter();
/// Makes the current slot's filter afresh and hands it the arguments; -2 if there is none.
VORNIC_API int init_filter(float p[], int n, double pp[]);

/// The score function, which can load nothing here: it always answers -6.
double set_filter(float p[], int n, double pp[]);

/// The coefficients b[0..M] (b[0] = 1) of the order-M predictor of `x`, by the autocorrelation
/// method; returns the prediction error. `work` holds at least M + 2 values.
VORNIC_API float lpa(std::span<const float> x, float* b, int M, std::span<double> work);

/// The amplitude of the predictor b of order M with gain a0 at `omega` radians per sample.
VORNIC_API float lpamp(float omega, float a0, const float* b, int M);

}  // namespace vornic
