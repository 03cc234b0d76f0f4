/*
 * Runs the framework of a spectral processor with fixed sizes and two optional amplitude curves.
 * init() checks the framework's p-fields, calls preInit() for the instrument's own, then sets the
 * note's length and builds the windows and delay lines. In run(), control() follows the output
 * curve while render() applies the input curve, passes samples through the stream, where
 * modifySpectrum() changes the hops, and mixes wet with dry. makeDelays() belongs in preInit(),
 * because the ring-down it raises is used right afterwards for the output curve and the note's
 * length.
 */
#include "instruments/spectral/SpectacleBase.h"

#include "dsp/spectral/windows.h"
#include "functions/tables/tableUtilities.h"

#include <cmath>
#include <new>

namespace vornic {
namespace {

constexpr int kMaxFFT = 4096, kMaxWindow = 32768;
constexpr double kOverlaps[] = {0.25, 0.5, 1, 2, 4, 8, 16, 32, 64};

bool isPowerOfTwo(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

}  // namespace

int SpectacleBase::init(double* p, int n)
{
    _inputSeconds = static_cast<float>(p[kInputDuration]);
    _amp = static_cast<float>(p[kAmp]);
    _ringDown = static_cast<float>(p[kRingDown]);
    _fft = saturate(p[kFFT]);
    _window = saturate(p[kWindow]);

    int windowType = saturate(p[kWindowType]);
    // Falling back to 0 also keeps the type within the table of complaints that designWindows()
    // indexes.
    if (windowType < 0 || windowType > 5) {
        die(name(), "Invalid window type %d\n.", windowType);
        windowType = 0;
    }
    if (!require(isPowerOfTwo(_fft) && _fft <= kMaxFFT, "FFT length must be a power of two <= %d",
                 kMaxFFT) ||
        !require(_fft >= 2, "FFT length must be at least 2."))
        return kRefused;
    if (!require(_window >= _fft && _window <= kMaxWindow && isPowerOfTwo(_window),
                 "Window length must be a power of two >= FFT length\n(currently %d) and <= %d.",
                 _fft, kMaxWindow))
        return kRefused;
    const double overlap = p[kOverlap];
    if (!require(std::ranges::find(kOverlaps, overlap) != std::end(kOverlaps),
                 "Overlap must be a power of two between %g and %g.", 0.25, 64.0))
        return kRefused;
    // The hop is taken from the double, because overlaps of 0.25 and 0.5 truncate to 0 here. An
    // FFT of 1024 at overlap 0.5 has an _overlap of 0 and a hop of 2048, and so needs a window of
    // at least 2048.
    _overlap = static_cast<int>(overlap);
    _hop = static_cast<int>(_fft / overlap);
    // An FFT of 2 at overlap 4 would give half a frame, which truncates to a hop of 0.
    if (!require(_hop >= 1, "An overlap of %g is more than the FFT length (%d).", overlap, _fft) ||
        !require(_hop <= _window,
                 "An overlap of %g makes the hop (%d) longer than the window (%d).", overlap, _hop,
                 _window))
        return kRefused;
    _latency = _window - _hop;

    if (!preInit(p, n))
        return kRefused;

    _inCurve = SpreadCurve(1, SR, _inputSeconds);
    if (!_inCurve)
        vornic_advise(name(), "Setting input amplitude curve to all 1's.");
    _outCurve = SpreadCurve(2, SR, _inputSeconds + _ringDown);
    if (!_outCurve)
        vornic_advise(name(), "Setting output amplitude curve to all 1's.");

    if (!setInput(p[kInskip]) || !selectChannel(_channel))
        return kRefused;
    if (!setOutput(p[kStart], preRoll() / SR + _inputSeconds + _ringDown))
        return kRefused;
    _inputFrames = saturate(_inputSeconds * SR);
    _inputEnd = saturate(double(_inputFrames) + preRoll());

    _stream.emplace(_fft, _window, _hop);
    if (!designWindows(windowType))
        return kRefused;
    // Both paths must be equally late to line up in the mix. The dry one is delayed by the whole L
    // + W, the wet one by L on top of the stream's own W. With a window of 2048 and a hop of 256,
    // L is 1792 and both come out 3840 frames late.
    _dry = Odelay(preRoll() + 1);
    _dry.setdelay(preRoll());
    _wet = Odelay(_latency + 1);
    _wet.setdelay(_latency);

    _inAmp = _inCurve.at(0, 1);
    _outAmp = _outCurve.at(0, 1) * _amp;
    // Input sample j reaches the analysis at the note's frame j + W, where the input curve is
    // read at the note's control points; so it is read at the samples j with j + W on that grid.
    _inCountdown = (period() - _window % period()) % period();
    return nSamps();
}

bool SpectacleBase::designWindows(int type)
{
    // The null entries are the types that can be made, 0 and 2; the others refuse the note with
    // their text.
    static constexpr const char* kMissing[] = {nullptr,
                                               "Hanning window not implemented.",
                                               nullptr,
                                               "Triangle window not implemented.",
                                               "Blackman window not implemented.",
                                               "Kaiser window not implemented."};
    if (kMissing[type])
        return require(false, "%s", kMissing[type]);
    const std::span<float> analysis = _stream->analysisWindow();
    const std::span<float> synthesis = _stream->synthesisWindow();
    if (type == 0) {
        hammingWindow(analysis);
        hammingWindow(synthesis);
    } else {
        std::ranges::fill(analysis, 1.0f);
        std::ranges::fill(synthesis, 1.0f);
    }
    return require(matchWindows(analysis, synthesis, _fft, _hop), "The window sums to zero.");
}

long SpectacleBase::hopsFor(double seconds) const
{
    return BinDelays::hopsFor(seconds, SR, _hop, _overlap);
}

bool SpectacleBase::delayTimes(std::span<const double> times, const char* complaint)
{
    // The test is written as a negation so that a time that is not a number is refused too. The
    // table must hold at least bins() values.
    for (int k = 0; k < bins(); ++k)
        if (!(times[k] >= 0 && times[k] <= kMaxDelaySeconds))
            return require(false, complaint, kMaxDelaySeconds, k, times[k]);
    return true;
}

bool SpectacleBase::makeDelays(double seconds)
{
    const long longest = hopsFor(seconds);
    if (!require(checkedSize(BinDelays::valuesFor(bins(), double(longest))).has_value(),
                 "Delays of %g seconds need more memory than a note may have.", seconds))
        return false;
    try {
        _delays = BinDelays(bins(), longest);
    } catch (const std::bad_alloc&) {
        return require(false, "There is not enough memory for delays of %g seconds.", seconds);
    }
    // The ring-down is only ever raised, so a longer one from p4 stands.
    _ringDown = std::max(_ringDown, static_cast<float>(seconds));
    return true;
}

void SpectacleBase::control()
{
    const int frame = currentFrame();
    // The output curve starts when the delayed sound does. Until then _outAmp keeps the curve's
    // first value, set in init().
    if (_outCurve && frame >= preRoll())
        _outAmp = _outCurve.at(frame - preRoll()) * _amp;
}

void SpectacleBase::render(std::span<float> mono, bool useInput)
{
    if (useInput)
        copyInput(_channel, mono);
    else
        std::ranges::fill(mono, 0.0f);
    const int first = currentFrame();
    for (size_t i = 0; i < mono.size(); ++i) {
        const int frame = first + static_cast<int>(i);
        // The count runs by samples, since a reading may fall inside a span. With a control period
        // of 100 and a window of 1024 it starts at 76: sample 76 reaches the analysis at frame
        // 1100, which is on the grid, and further readings follow every 100 samples.
        if (_inCountdown-- == 0) {
            _inCountdown = period() - 1;
            if (_inCurve)
                _inAmp = _inCurve.at(frame);
        }
        const float x = mono[i] * _inAmp;
        // The hop that this sample completes begins to sound L + 1 frames on.
        const int hopFrame = frame + _latency + 1;
        // With F input frames the test holds for frames below F + W - 1, which is as long as the
        // window still contains an input sample.
        const float wet = _stream->tick(x, hopFrame < _inputEnd,
                                        [&] { modifySpectrum(hopFrame < _inputEnd, hopFrame); });
        mono[i] = _outAmp * (_dry.next(x) * (1 - _mix) + _wet.next(wet) * _mix);
    }
    // The amplitude is 1 here because _outAmp already includes p3.
    addPanned(mono, 1, _pan);
}

int SpectacleBase::run()
{
    // Input is read a whole run at a time, for as long as a run begins within it.
    const bool useInput = currentFrame() < _inputFrames;
    if (useInput)
        fetchInput();
    return renderSpans([&] { control(); }, [&](std::span<float> mono) { render(mono, useInput); });
}

}  // namespace vornic
