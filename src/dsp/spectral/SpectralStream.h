// The streaming analysis and resynthesis that the FFT processors share.
#pragma once

#include "dsp/RealFFT.h"
#include "dsp/spectral/fold.h"

#include <vornic/vornic.h>

#include <cmath>
#include <span>
#include <vector>

namespace vornic {

/// Cuts a stream into windows of W samples every D samples, folds each into an FFT of N points,
/// hands its spectrum over as N/2 + 1 pairs of magnitude and phase (bins 0 to N/2), and
/// overlap-adds the frames that come back. One sample in, one out, W samples later: D of them wait
/// for the hop to fill, and W - D for the window to pass.
///
/// N is a power of two from 2, W is N times a power of two and D lies between 1 and W. Everything
/// is made by the constructor; tick() allocates nothing.
class VORNIC_API SpectralStream {
public:
    SpectralStream(int fftLength, int windowLength, int hop);

    int fftLength() const { return static_cast<int>(_frame.size()); }
    int windowLength() const { return static_cast<int>(_analysis.size()); }
    int hop() const { return _hop; }

    /// For the caller to fill with a shape before matchWindows(), and then leave alone.
    std::span<float> analysisWindow() { return _analysis; }
    std::span<float> synthesisWindow() { return _synthesis; }

    /// (magnitude, phase) of bin k at 2k and 2k + 1.
    std::span<float> spectrum() { return _polar; }

    /// Takes a sample and gives the one W samples older. When a hop is complete, the window is
    /// analysed if `analyse` holds (otherwise the spectrum keeps what the last hop left in it),
    /// `modify()` may change the spectrum, and the result is resynthesised.
    template <typename Modify>
    float tick(float x, bool analyse, Modify&& modify)
    {
        const float y = _out[_filled];
        _in[_latency + _filled] = x;
        if (++_filled == _hop) {
            _filled = 0;
            if (analyse)
                analyseWindow();
            modify();
            resynthesise();
        }
        return y;
    }

private:
    void analyseWindow();
    void resynthesise();

    const int _hop, _latency;
    int _filled = 0;
    long _time = 0;  // of the window's first sample, modulo N
    std::vector<float> _analysis, _synthesis;
    std::vector<float> _in, _accumulator, _frame, _polar, _out;
    RealFFT _fft;
};

/// From the packed spectrum of an FFT to (magnitude, phase) pairs, and back. The phase is that of
/// the conjugate, as the frameworks have always kept it; a silent bin has phase 0.
VORNIC_API void toPolar(std::span<const float> packed, std::span<float> polar);
VORNIC_API void fromPolar(std::span<const float> polar, std::span<float> packed);

}  // namespace vornic
