/*
 * Does the work of a completed hop for SpectralStream::tick: the input window is folded,
 * transformed and made polar, and after the caller's changes the way back ends in the next hop of
 * output. Both directions use the same _time, which therefore advances only at the very end.
 */
#include "dsp/spectral/SpectralStream.h"

#include "dsp/spectral/angle.h"

#include <algorithm>

namespace vornic {
namespace {

float phaseOf(float re, float im)
{
    // Signed zeros would otherwise matter: atan2 gives π for a real part of -0.
    return re == 0 && im == 0 ? 0.0f : -angleOf(re, im);
}

}  // namespace

SpectralStream::SpectralStream(int fftLength, int windowLength, int hop)
    : _hop(hop), _latency(windowLength - hop), _analysis(windowLength), _synthesis(windowLength),
      _in(windowLength), _accumulator(windowLength), _frame(fftLength), _polar(fftLength + 2),
      _out(hop), _fft(fftLength)
{
}

void SpectralStream::analyseWindow()
{
    fold(_in, _analysis, _frame, _time);
    _fft.forward(_frame);
    toPolar(_frame, _polar);
}

void SpectralStream::resynthesise()
{
    fromPolar(_polar, _frame);
    _fft.inverse(_frame);
    overlapAdd(_frame, _synthesis, _accumulator, _time);

    // No later window reaches these samples, so their sums are complete.
    std::copy_n(_accumulator.begin(), _hop, _out.begin());
    std::shift_left(_accumulator.begin(), _accumulator.end(), _hop);
    // The shift leaves old values at the end, where the next window must add to zeros. When the
    // hop equals the window, shift_left does nothing and this clears everything. _in needs no
    // clearing, because tick overwrites its last hop.
    std::fill(_accumulator.end() - _hop, _accumulator.end(), 0.0f);
    std::shift_left(_in.begin(), _in.end(), _hop);
    _time = static_cast<long>(frameOffset(_time + _hop, _frame.size()));
}

void toPolar(std::span<const float> packed, std::span<float> polar)
{
    const size_t half = packed.size() / 2;
    // The packed form keeps the real bins 0 and N/2 in its first two values. Their sign survives
    // as phase: -3 becomes magnitude 3 and phase -π, and the cosine restores it.
    polar[0] = std::abs(packed[0]);
    polar[1] = phaseOf(packed[0], 0);
    polar[2 * half] = std::abs(packed[1]);
    polar[2 * half + 1] = phaseOf(packed[1], 0);
    for (size_t k = 1; k < half; ++k) {
        const float re = packed[2 * k], im = packed[2 * k + 1];
        polar[2 * k] = std::hypot(re, im);
        polar[2 * k + 1] = phaseOf(re, im);
    }
}

void fromPolar(std::span<const float> polar, std::span<float> packed)
{
    const size_t half = packed.size() / 2;
    packed[0] = polar[0] * std::cos(polar[1]);
    packed[1] = polar[2 * half] * std::cos(polar[2 * half + 1]);
    for (size_t k = 1; k < half; ++k) {
        packed[2 * k] = polar[2 * k] * std::cos(polar[2 * k + 1]);
        // The minus undoes the conjugate phase that toPolar stores.
        packed[2 * k + 1] = -polar[2 * k] * std::sin(polar[2 * k + 1]);
    }
}

}  // namespace vornic
