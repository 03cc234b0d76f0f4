#include "dsp/RealFFT.h"
#include "dsp/spectral/angle.h"
#include "dsp/spectral/fold.h"
#include "dsp/spectral/windows.h"
#include "dsp/wide/bank.h"
#include "instruments/common/Generator.h"
#include "instruments/spectral/PVOCfilters.h"

#include <cmath>

namespace vornic {
namespace {

constexpr float kTwoPiSingle = 6.2831855f;
constexpr float kPiVocoder = 3.141592654f;
constexpr int kCosineLength = 8192;

// What a tick may spend on one note, in steps of about one multiply and add on a sample: the
// frames analysed before the first output is delivered, all of which the first tick does, and each
// sample of output after that. A tick of 256 frames holds about as many steps of either kind.
constexpr double kMostLeadSteps = 1 << 24;
constexpr double kMostStepsPerSample = 1 << 16;

/// A phase vocoder: one input channel analysed in overlapping windows into the amplitude and
/// frequency of each bin, and resynthesised either by inverse FFT and overlap-add, which stretches
/// time by the ratio of the hops, or by a bank of oscillators, which can transpose too and follow
/// a linear-prediction envelope. Sizes are in samples; the FFT size is a power of two.
class PVOC final : public Generator {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kChannel,
        kFFTSize,
        kWindowSize,
        kDecimation,
        kInterpolation,
        kPitch,
        kPoles,
        kThreshold
    };

    int init(double* p, int n) override;
    int configure() override;
    int run() override;

    bool checkSizes(const double* p);
    double frameSteps() const;
    bool checkWork();
    void setPitch(float pitch);
    void doUpdate();

    void fetchOnce();
    bool refill(int needed);
    void shiftIn();
    void analyse();
    void resynthesiseByFFT();
    void oscillatorBank();
    struct Voice {
        int channel;
        float amp, freq, position, ampStep, freqStep;
    };
    /// Adds the oscillators of up to a bank's worth of voices to the output over one hop.
    void synthesise(const Voice* voices, int count);
    void processFrame();
    int deliver(int most);

    int _N = 0, _N2 = 0, _Nw = 0, _D = 1, _I = 1, _R = 0, _channel = 0, _order = 0;
    float _amp = 0, _P = 0, _threshold = 0;
    bool _oscillators = false;
    float _binSpacing = 0, _analysisFactor = 0, _synthesisFactor = 0;
    long _analysisTime = 0, _synthesisTime = 0;  // a long window times a long hop passes an int

    std::vector<float> _H, _A, _S, _window, _lpcWork, _coefficients, _buffer, _channels, _output;
    std::vector<float> _analysisPhase, _synthesisPhase;
    std::vector<double> _autocorrelation;
    std::unique_ptr<RealFFT> _fft;

    // Input frames, interleaved; `_inRead` is the first that waits, `_inCount` how many do.
    std::vector<float> _inQueue, _fetched;
    int _inCapacity = 0, _inRead = 0, _inCount = 0;
    bool _seekable = true;
    std::vector<float> _outQueue;
    int _outRead = 0, _outCount = 0;

    std::vector<float> _lastAmp, _lastFreq, _index, _table;
    std::vector<Voice> _voices;
    float _Iinv = 0, _Pinc = 0, _ffac = 0;
    int _NP = 0;

    Ref<PVFilter> _filter;
    int _consumed = 0;
};

bool PVOC::checkSizes(const double* p)
{
    _D = saturate(p[kDecimation]);
    _I = saturate(p[kInterpolation]);
    _Nw = saturate(p[kWindowSize]);
    _N = saturate(p[kFFTSize]);
    _order = saturate(p[kPoles]);
    return require(_D >= 1, "decimation must be >= 1") &&
           require(_I >= 1, "interpolation must be >= 1") &&
           require(_Nw >= _I, "Window size must be >= interpolation factor") &&
           // A window of one sample has no shape, and a hop beyond it skips input.
           require(_Nw >= 2 && checkedSize(_Nw), "The window must be from 2 samples long.") &&
           require(_D <= _Nw, "decimation must be <= window size") &&
           require(RealFFT::accepts(_N) && checkedSize(_N),
                   "The FFT size must be a power of two, from 2.") &&
           require(_order >= 0 && _order < _Nw, "The LPC order must be from 0 to %d.", _Nw - 1);
}

/// The steps of one analysis frame at the sizes of this note: the input window shifted and
/// folded, the output shifted and added to, the two FFTs and the polar conversion of each bin;
/// the linear prediction of the window; and one step per oscillator and output sample, since
/// a transposition that moves may bring every bin into play.
double PVOC::frameSteps() const
{
    const double window = _Nw, fft = _N, bins = _N2 + 1;
    double steps = 4 * window + fft * (2 * std::log2(fft)) + 40 * bins;
    if (_order > 0)
        steps += window * (_order + 3);
    if (_oscillators)
        steps += bins * (_I + _order);
    return steps;
}

/// Refuses sizes that would keep a tick from finishing: the first tick analyses about a window
/// divided by the decimation of frames before any output is ready, and each output sample
/// costs a frame's steps over the interpolation.
bool PVOC::checkWork()
{
    // The synthesis time starts this far below 0 and gains the interpolation a frame; the first
    // output is ready at 0, or in oscillator mode a window less one hop earlier.
    const long delay = static_cast<long>(_Nw) * _I / _D - (_oscillators ? _Nw - _I : 0);
    const double lead = std::max(std::ceil(static_cast<double>(delay) / _I), 1.0);
    const double steps = frameSteps();
    return require(lead * steps <= kMostLeadSteps,
                   "The analysis before the first output would take %.0f steps, more than the "
                   "%.0f allowed: use a larger decimation, a shorter window or a smaller FFT.",
                   lead * steps, kMostLeadSteps) &&
           require(steps / _I <= kMostStepsPerSample,
                   "Each output sample would take %.0f steps, more than the %.0f allowed: use a "
                   "larger interpolation, a shorter window or a smaller FFT.",
                   steps / _I, kMostStepsPerSample);
}

int PVOC::init(double* p, int n)
{
    if (n < 9)
        return refuse("usage:\nPVOC(outskip, inskip, dur, amp, input_chan, fft_size, window_size, "
                      "decim, interp, [ pitch_mult, npoles, osc threshold ])");
    if (!require(outputChannels() == 1, "Output file must have 1 channel only"))
        return kRefused;
    if (rtsetinput(static_cast<float>(p[kInskip])) != 0 || !setOutput(p[kStart], p[kDuration]))
        return kRefused;
    _channel = saturate(p[kChannel]);
    if (!require(_channel >= 0 && _channel < inputChannels(),
                 "Requesting channel %d of a %d-channel input file", _channel, inputChannels()) ||
        !checkSizes(p))
        return kRefused;

    _amp = static_cast<float>(p[kAmp]);
    _P = static_cast<float>(p[kPitch]);
    _threshold = static_cast<float>(p[kThreshold]);
    _N2 = _N / 2;
    _R = saturate(SR);
    _oscillators = _P != 0;
    if (!checkWork())
        return kRefused;
    if (_oscillators)
        vornic_advise(name(), "Using oscillator bank resynthesis");
    _binSpacing = static_cast<float>(_R) / _N;
    _analysisFactor = _R / (_D * kTwoPiSingle);
    _synthesisFactor = kTwoPiSingle * _I / _R;
    vornic_advise(name(), "Running in %s mode, scaling factor %.3f, window len %d",
                  _oscillators ? "oscillator" : "IFFT", double(_Nw) / _I, _Nw);
    _analysisTime = -_Nw;
    _synthesisTime = -static_cast<long>(_Nw) * _I / _D;

    // The windows are made here, so that one that cannot be scaled is refused.
    _H.resize(_Nw);
    hammingWindow(_H);
    _A = _S = _H;
    if (!require(matchWindows(_A, _S, _N, _I), "The window sums to nothing."))
        return kRefused;
    GetFilter(_filter);
    return nSamps();
}

void PVOC::setPitch(float pitch)
{
    _P = pitch;
    _Pinc = kCosineLength * _P / _R;
    _ffac = _P * kPiVocoder / _N2;
    _NP = _P > 1 ? saturate(_N2 / _P) : _N2;
}

int PVOC::configure()
{
    _window.assign(_Nw, 0);
    _lpcWork.assign(_Nw, 0);
    _coefficients.assign(_order + 1, 0);
    _autocorrelation.assign(_order + 2, 0);
    _buffer.assign(_N, 0);
    _channels.assign(_N + 2, 0);
    _output.assign(_Nw, 0);
    _analysisPhase.assign(_N2 + 1, 0);
    _synthesisPhase.assign(_N2 + 1, 0);
    _fft = std::make_unique<RealFFT>(_N);

    const int channels = std::max(inputChannels(), 1);
    _seekable = hasSeekableInput();
    _inCapacity = _Nw + RTBUFSAMPS;
    _inQueue.assign(static_cast<size_t>(_inCapacity) * channels, 0);
    _fetched.assign(static_cast<size_t>(RTBUFSAMPS) * channels, 0);
    _outQueue.assign(_Nw, 0);

    if (_oscillators) {
        _lastAmp.assign(_N2 + 1, 0);
        _lastFreq.assign(_N2 + 1, 0);
        _index.assign(_N2 + 1, 0);
        _voices.resize(_N2 + 1);
        const float scale = _order > 0 ? 2.0f / _Nw : _Nw >= _N2 ? _N2 : 8.0f * _N2;
        _table.resize(kCosineLength);
        for (int i = 0; i < kCosineLength; ++i)
            _table[i] = scale * std::cos(kTwoPiSingle * i / kCosineLength);
        _Iinv = 1.0f / _I;
        setPitch(_P);
    }
    return 0;
}

void PVOC::doUpdate()
{
    const int total = _seekable ? framesLeft() : 0;
    _amp = static_cast<float>(update(kAmp, total, _consumed));
    const double decimation = update(kDecimation, total, _consumed);
    if (decimation >= 1 && saturate(decimation) != _D) {
        _D = std::min(saturate(decimation), _Nw);  // no more new samples than the window holds
        _analysisFactor = _R / (_D * kTwoPiSingle);
    }
    if (given(kPitch)) {
        const auto pitch = static_cast<float>(update(kPitch, total, _consumed));
        if (pitch != _P && _oscillators)
            setPitch(pitch);
    }
    _threshold = static_cast<float>(update(kThreshold, total, _consumed));
}

// A bus, a chain or the live input gives this buffer's frames once; later calls would repeat
// them. So they are queued here, and what does not fit is dropped.
void PVOC::fetchOnce()
{
    const int channels = inputChannels();
    const int frames = framesToRun();
    if (_seekable || frames <= 0 || channels <= 0)
        return;
    rtgetin(_fetched.data(), frames * channels);
    _consumed += frames;
    if (_inRead > 0) {
        std::copy_n(_inQueue.begin() + _inRead * channels, _inCount * channels, _inQueue.begin());
        _inRead = 0;
    }
    const int taken = std::min(frames, _inCapacity - _inCount);
    std::copy_n(_fetched.begin(), taken * channels, _inQueue.begin() + _inCount * channels);
    _inCount += taken;
}

// A file or a host buffer is read on as far as the analysis needs.
bool PVOC::refill(int needed)
{
    const int channels = inputChannels();
    if (!_seekable || channels <= 0)
        return false;
    if (_inRead > 0) {
        std::copy_n(_inQueue.begin() + _inRead * channels, _inCount * channels, _inQueue.begin());
        _inRead = 0;
    }
    const int frames = std::min({needed, RTBUFSAMPS, _inCapacity - _inCount});
    if (frames <= 0 || rtgetin(&_inQueue[_inCount * channels], frames * channels) < 0)
        return false;
    _inCount += frames;
    _consumed += frames;
    return true;
}

void PVOC::shiftIn()
{
    const int channels = inputChannels();
    std::copy(_window.begin() + _D, _window.end(), _window.begin());
    float* fresh = _window.data() + (_Nw - _D);
    for (int k = 0; k < _D; ++k) {
        if (_inCount == 0 && !refill(_D - k)) {
            std::fill(fresh + k, fresh + _D, 0.0f);  // the input ran short: silence
            break;
        }
        fresh[k] = _inQueue[_inRead * channels + _channel] * _amp;
        ++_inRead;
        if (--_inCount == 0)
            _inRead = 0;
    }
}

void PVOC::analyse()
{
    fold(_window, _A, _buffer, _analysisTime);
    _fft->forward(_buffer);
    for (int i = 0; i <= _N2; ++i) {
        const float re = i == _N2 ? _buffer[1] : _buffer[2 * i];
        const float im = i == 0 || i == _N2 ? 0 : _buffer[2 * i + 1];
        const float amp = std::hypot(re, im);
        float difference = 0;
        if (amp != 0) {
            const float phase = -angleOf(re, im);
            difference = phase - _analysisPhase[i];
            _analysisPhase[i] = phase;
            if (difference > kPiVocoder)
                difference -= kTwoPiSingle;
            else if (difference < -kPiVocoder)
                difference += kTwoPiSingle;
        }
        _channels[2 * i] = amp;
        _channels[2 * i + 1] = i * _binSpacing + difference * _analysisFactor;
    }
}

void PVOC::resynthesiseByFFT()
{
    for (int i = 0; i <= _N2; ++i) {
        _synthesisPhase[i] += _channels[2 * i + 1] - i * _binSpacing;
        const float phase = _synthesisPhase[i] * _synthesisFactor;
        const float amp = _channels[2 * i];
        if (i < _N2) {
            _buffer[2 * i] = amp * std::cos(phase);
            _buffer[2 * i + 1] = -amp * std::sin(phase);
        } else
            _buffer[1] = amp * std::cos(phase);
    }
    _fft->inverse(_buffer);
    overlapAdd(_buffer, _S, _output, _synthesisTime);
}

void PVOC::oscillatorBank()
{
    // First the channels that sound, with where each starts and ends over the frame.
    const int last = std::min(_NP, _N2 + 1);
    const int first = _order > 0 ? std::clamp(saturate(_P), 0, last) : 0;
    int sounding = 0;
    for (int j = first; j < last; ++j) {
        float amp = _channels[2 * j];
        if (amp < _threshold) {
            if (_lastAmp[j] < _threshold) {
                _lastAmp[j] = 0;
                continue;
            }
            amp = 0;  // fades out over this frame
        }
        const float freq = _channels[2 * j + 1] * _Pinc;
        if (_order > 0)
            amp = _lastFreq[j] != 0
                      ? lpamp(j * _ffac, _coefficients[0], _coefficients.data(), _order)
                      : 0;
        Voice& v = _voices[sounding++];
        v = {j,
             _lastAmp[j],
             _lastFreq[j],
             _index[j],
             (amp - _lastAmp[j]) * _Iinv,
             (freq - _lastFreq[j]) * _Iinv};
        _lastAmp[j] = amp;
        _lastFreq[j] = freq;
    }
    // A bank at a time, whose oscillators run side by side.
    for (int v = 0; v < sounding; v += wide::kLanes)
        synthesise(&_voices[v], std::min<int>(sounding - v, wide::kLanes));
}

void PVOC::synthesise(const Voice* voices, int count)
{
    wide::Bank bank;
    for (int v = 0; v < count; ++v) {
        bank.amp[v] = voices[v].amp;
        bank.freq[v] = voices[v].freq;
        bank.position[v] = voices[v].position;
        bank.ampStep[v] = voices[v].ampStep;
        bank.freqStep[v] = voices[v].freqStep;
    }
    wide::addBank(_table.data(), kCosineLength, _output.data(), _I, bank, count);
    for (int v = 0; v < count; ++v)
        _index[voices[v].channel] = bank.position[v];
}

void PVOC::processFrame()
{
    shiftIn();
    _analysisTime += _D;
    _synthesisTime += _I;
    if (_order > 0) {
        for (int i = 0; i < _Nw; ++i)
            _lpcWork[i] = _window[i] * _H[i];
        _coefficients[0] = lpa(_lpcWork, _coefficients.data(), _order, _autocorrelation);
    }
    analyse();
    if (_filter)
        _filter->run(_channels.data(), _N2);
    if (_oscillators)
        oscillatorBank();
    else
        resynthesiseByFFT();

    const bool ready = _oscillators ? _synthesisTime + _Nw >= _I : _synthesisTime >= 0;
    if (ready) {
        std::copy_n(_output.begin(), _I, _outQueue.begin() + _outRead + _outCount);
        _outCount += _I;
    }
    std::copy(_output.begin() + _I, _output.end(), _output.begin());
    std::fill(_output.end() - _I, _output.end(), 0.0f);
}

int PVOC::deliver(int most)
{
    const int n = std::min(most, _outCount);
    rtbaddout(_outQueue.data() + _outRead, n);
    increment(n);
    _outRead += n;
    _outCount -= n;
    if (_outCount == 0)
        _outRead = 0;
    return n;
}

int PVOC::run()
{
    doUpdate();
    fetchOnce();
    int done = deliver(framesToRun());
    while (done < framesToRun()) {
        processFrame();
        done += deliver(std::min(_I, framesToRun() - done));
    }
    return framesToRun();
}

}  // namespace

VORNIC_INSTRUMENT(PVOC)

}  // namespace vornic
