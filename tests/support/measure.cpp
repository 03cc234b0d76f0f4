/*
 * Generates test signals and measures sound in double precision, apart from the float samples
 * themselves. The sine, the noise and the filtered signals are all drawn through collect. The
 * spectral measures share one Hann window: gainAt evaluates a single frequency, transform a whole
 * spectrum, and strongestFrequency uses the second to find a bin and the first to refine it. Times
 * become frame indices through the rate passed in, so it must be the signal's own.
 */
#include "support/measure.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>

namespace vornic::test {
namespace {

constexpr double kTurn = 2 * std::numbers::pi;
using Complex = std::complex<double>;

Signal hannWindowed(Samples signal)
{
    Signal windowed(signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
        windowed[i] = float(signal[i] * (0.5 - 0.5 * std::cos(kTurn * i / signal.size())));
    return windowed;
}

// A recursive FFT that splits the input into even and odd elements. The length must be a power of
// two, since an odd length above 1 would lose its last element; strongestFrequency pads for this
// reason.
std::vector<Complex> transform(const std::vector<Complex>& x)
{
    const size_t half = x.size() / 2;
    if (half == 0)
        return x;
    std::vector<Complex> even(half), odd(half), result(x.size());
    for (size_t i = 0; i < half; ++i) {
        even[i] = x[2 * i];
        odd[i] = x[2 * i + 1];
    }
    even = transform(even);
    odd = transform(odd);
    for (size_t k = 0; k < half; ++k) {
        const Complex turned = std::polar(1.0, -kTurn * k / x.size()) * odd[k];
        // One product serves two bins, as the factor for k + half is the negative of that for k.
        result[k] = even[k] + turned;
        result[k + half] = even[k] - turned;
    }
    return result;
}

}  // namespace

Signal impulse(int frames, float height)
{
    Signal signal(frames);
    // at() throws if the signal has no frames.
    signal.at(0) = height;
    return signal;
}

Signal sine(double hz, int frames, double amplitude, double rate)
{
    return collect(frames,
                   [=, i = 0]() mutable { return amplitude * std::sin(kTurn * hz * i++ / rate); });
}

Signal noise(int frames, double amplitude, unsigned seed)
{
    std::mt19937 random(seed);
    // The generator yields 0 to 4294967295, so the quotient runs from 0 to just under 2 and the
    // factor from -1 to just under 1.
    return collect(frames, [&] { return amplitude * (random() / 2147483648.0 - 1); });
}

Signal collect(int frames, const std::function<double()>& next)
{
    Signal signal(frames);
    // Calls the function once per sample and in order, so it may keep state, as the counter in
    // sine does.
    for (float& sample : signal)
        sample = float(next());
    return signal;
}

Signal process(Samples input, const std::function<double(float)>& filter)
{
    return collect(int(input.size()), [&, i = 0]() mutable { return filter(input[i++]); });
}

Samples between(Samples signal, double from, double to, double rate)
{
    // Both ends are clamped to the signal. From one second at 44100 Hz, 0.5 to 2 gives samples
    // 22050 to 44099; a start beyond the end gives an empty span.
    const size_t last = std::min(signal.size(), size_t(std::lround(to * rate)));
    return signal.first(last).subspan(std::min(last, size_t(std::lround(from * rate))));
}

bool allFinite(Samples signal)
{
    return std::ranges::all_of(signal, [](float x) { return std::isfinite(x); });
}

double peak(Samples signal)
{
    // A NaN compares false with everything, which would make the search for the maximum
    // meaningless.
    if (!allFinite(signal))
        return NAN;
    return signal.empty() ? 0 : std::abs(signal[peakIndex(signal)]);
}

double rms(Samples signal)
{
    double energy = 0;
    for (double x : signal)
        energy += x * x;
    return std::sqrt(energy / signal.size());
}

double decibels(double ratio)
{
    // The ratio is one of amplitudes, not of energies: 0.5 gives about -6.02 dB, and 0 gives minus
    // infinity.
    return 20 * std::log10(ratio);
}

double maxDifference(Samples a, Samples b)
{
    if (a.size() != b.size() || !allFinite(a) || !allFinite(b))
        return INFINITY;
    double largest = 0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(double(a[i]) - b[i]));
    return largest;
}

int peakIndex(Samples signal)
{
    return int(std::ranges::max_element(signal, {}, [](float x) { return std::abs(x); }) -
               signal.begin());
}

std::vector<int> indicesAbove(Samples signal, double threshold)
{
    std::vector<int> indices;
    // The test below is negated so that a NaN, for which every comparison is false, is reported as
    // well.
    for (size_t i = 0; i < signal.size(); ++i)
        if (!(std::abs(signal[i]) <= threshold))
            indices.push_back(int(i));
    return indices;
}

double gainAt(Samples response, double hz, double rate)
{
    // Turning a phasor by a fixed step per sample evaluates the Fourier sum at any frequency, not
    // just at the centre of a bin.
    const Complex step = std::polar(1.0, -kTurn * hz / rate);
    Complex sum = 0, phasor = 1;
    for (double x : response) {
        sum += x * phasor;
        phasor *= step;
    }
    return std::abs(sum);
}

double amplitudeAt(Samples signal, double hz, double rate)
{
    // A sinusoid of amplitude A sums to about A * size / 4: half is lost to the window's average
    // and half to the mirrored negative frequency.
    return 4 * gainAt(hannWindowed(signal), hz, rate) / signal.size();
}

double strongestFrequency(Samples signal, double low, double high, double rate)
{
    const Signal windowed = hannWindowed(signal);
    // Padding with zeros to a power of two also narrows the bins: 44100 samples become 65536,
    // which makes a bin about 0.67 Hz wide at 44100 Hz.
    std::vector<Complex> padded(std::bit_ceil(signal.size()));
    std::ranges::copy(windowed, padded.begin());
    const std::vector<Complex> spectrum = transform(padded);

    const double binWidth = rate / spectrum.size();
    size_t best = size_t(std::ceil(low / binWidth));
    for (size_t k = best; k * binWidth <= std::min(high, rate / 2); ++k)
        if (std::norm(spectrum[k]) > std::norm(spectrum[best]))
            best = k;

    double hz = best * binWidth;
    // Compares the gain on both sides and moves towards the larger, in ten steps from 1/2 down to
    // 1/1024 of a bin. The peak must therefore lie within a bin of the start.
    for (double step = binWidth / 2; step > binWidth / 2000; step /= 2)
        hz += gainAt(windowed, hz + step / 2, rate) > gainAt(windowed, hz - step / 2, rate) ? step
                                                                                            : -step;
    return hz;
}

double decayTime(Samples signal, double rate)
{
    std::vector<double> remaining(signal.size() + 1);
    // Sums the energy from the end backwards, so each entry holds what is still to come and the
    // curve never rises. The extra last entry stays 0.
    for (size_t i = signal.size(); i-- > 0;)
        remaining[i] = remaining[i + 1] + double(signal[i]) * signal[i];
    const auto frameAt = [&](double dB) {
        // These are energies, hence the division by 10: -5 dB is about 0.316 of the total. The
        // closing 0 guarantees a match for finite signals.
        const double level = remaining[0] * std::pow(10, dB / 10);
        return std::ranges::find_if(remaining, [=](double e) { return e <= level; });
    };
    // The fall from -5 to -25 dB covers 20 dB, a third of 60: with frames 2205 and 6615 at 44100
    // Hz the result is 0.3 seconds.
    return 3 * double(frameAt(-25) - frameAt(-5)) / rate;
}

}  // namespace vornic::test
