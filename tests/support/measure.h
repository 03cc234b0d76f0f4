// Measurements of sound, made without any of the engine's own signal processing.
#pragma once

#include <functional>
#include <span>
#include <vector>

namespace vornic::test {

inline constexpr double kRate = 44100;

using Signal = std::vector<float>;
using Samples = std::span<const float>;

Signal impulse(int frames, float height = 1);
Signal sine(double hz, int frames, double amplitude = 1, double rate = kRate);
/// Uniform white noise within ±amplitude; the same for the same seed.
Signal noise(int frames, double amplitude = 1, unsigned seed = 1);
/// The first `frames` results of a function.
Signal collect(int frames, const std::function<double()>& next);
/// A signal passed through a function, sample by sample.
Signal process(Samples input, const std::function<double(float)>& filter);

/// The stretch from one time to another, in seconds.
Samples between(Samples signal, double from, double to, double rate = kRate);

bool allFinite(Samples signal);
double peak(Samples signal);
double rms(Samples signal);
double decibels(double ratio);
/// The largest difference between two signals; infinite if their lengths differ or one has a NaN.
double maxDifference(Samples a, Samples b);

/// The index of the sample of largest magnitude.
int peakIndex(Samples signal);
/// The indices of all samples whose magnitude exceeds the threshold.
std::vector<int> indicesAbove(Samples signal, double threshold = 0);

/// The amplitude of the steady sinusoid at a frequency, through a Hann window.
double amplitudeAt(Samples signal, double hz, double rate = kRate);
/// A filter's gain at a frequency, from its impulse response.
double gainAt(Samples response, double hz, double rate = kRate);
/// The frequency of the strongest partial between two frequencies, to a small fraction of a bin.
double strongestFrequency(Samples signal, double low = 20, double high = 20000,
                          double rate = kRate);
/// The time that a decay takes to fall by 60 dB, from the slope of its energy over -5 to -25 dB.
double decayTime(Samples signal, double rate = kRate);

}  // namespace vornic::test
