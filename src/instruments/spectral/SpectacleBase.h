#pragma once

#include "dsp/oclass/Odelay.h"
#include "dsp/spectral/BinDelays.h"
#include "dsp/spectral/SpectralStream.h"
#include "instruments/common/Processor.h"

#include <optional>

namespace vornic {

/// The first-generation FFT processors: one input channel is analysed in windows of W frames every
/// D frames into N/2 + 1 bins of magnitude and phase, which the instrument changes in
/// modifySpectrum(); the frames are resynthesised and mixed with a dry copy. Wet and dry come out
/// L + W frames late (L = W - D), and the note lasts that much, plus the input, plus the ring-down.
///
/// p0 output start, p1 input start, p2 input duration, p3 amplitude, p4 ring-down (s), p5 FFT
/// length, p6 window length, p7 window type (0 Hamming, 2 rectangle), p8 overlap; the instrument's
/// own p-fields follow. Table 1 is the input's amplitude curve, table 2 the output's.
class VORNIC_API SpectacleBase : public Processor {
public:
    static constexpr float kMaxDelaySeconds = 20;

protected:
    enum Field {
        kStart,
        kInskip,
        kInputDuration,
        kAmp,
        kRingDown,
        kFFT,
        kWindow,
        kWindowType,
        kOverlap,
        kFirstOwn
    };

    /// Takes the instrument's p-fields and tables, and sets the channel, mix and pan. The sizes
    /// of the framework are known by then; the ring-down may be raised.
    virtual bool preInit(double* p, int n) = 0;

    /// Changes the spectrum of a hop. `analysed` tells whether the hop had input to analyse;
    /// `frame` is the note's frame at which the hop's output begins to sound.
    virtual void modifySpectrum(bool analysed, int frame) = 0;

    int init(double* p, int n) final;
    int run() final;

    std::span<float> spectrum() { return _stream->spectrum(); }
    int bins() const { return _fft / 2; }
    int hop() const { return _hop; }
    int overlap() const { return _overlap; }
    int preRoll() const { return _latency + _window; }
    int inputEnd() const { return _inputEnd; }

    /// Delays in whole hops, in multiples of the overlap when that is 2 or more.
    long hopsFor(double seconds) const;

    /// False, after `complaint`, if a bin's delay is outside 0 to kMaxDelaySeconds. The complaint
    /// is given the limit, the bin and its time, and may show any of them.
    bool delayTimes(std::span<const double> times, const char* complaint);

    /// Makes the lines for delays up to `seconds`, and lengthens the ring-down to that time.
    bool makeDelays(double seconds);

    float _mix = 1, _pan = 0.5f;
    int _channel = 0;
    float _ringDown = 0;
    BinDelays _delays;

private:
    bool designWindows(int type);
    void control();
    void render(std::span<float> mono, bool useInput);
    int period() const { return controlPeriod(); }

    int _fft = 0, _window = 0, _overlap = 0, _hop = 0, _latency = 0;
    int _inputFrames = 0, _inputEnd = 0;
    float _inputSeconds = 0, _amp = 0;
    float _inAmp = 1, _outAmp = 1;
    int _inCountdown = 0;  // input frames to the next reading of the input curve
    SpreadCurve _inCurve, _outCurve;
    std::optional<SpectralStream> _stream;
    Odelay _dry, _wet;
};

}  // namespace vornic
