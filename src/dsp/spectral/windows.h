// The analysis and synthesis windows of the overlap-add spectral processors.
#pragma once

#include <vornic/vornic.h>

#include <span>

namespace vornic {

/// Fills `window` with 0.54 - 0.46 cos(2πi / (W - 1)); a window of one value gets 1.
VORNIC_API void hammingWindow(std::span<float> window);

/// Turns two windows of W values that hold the same shape into a matched analysis and synthesis
/// pair for an FFT of `fftLength` (a divisor of W) and a synthesis hop of `hop` frames:
///
/// - when the window is longer than the FFT, the analysis window is weighted by a sinc of period
///   fftLength and the synthesis window by one of period `hop` (unless the hop is 0);
/// - the analysis window is scaled to sum to 2, and the synthesis window by the inverse of that
///   (window longer than the FFT) or by the same factor, then divided by the sum of its squares at
///   every hop (window as long as the FFT), so that overlap-add of unaltered frames gives unity.
///
/// Returns false, leaving the windows unusable, when a sum that is divided by comes out 0 or not
/// finite.
VORNIC_API bool matchWindows(std::span<float> analysis, std::span<float> synthesis, int fftLength,
                             int hop);

}  // namespace vornic
