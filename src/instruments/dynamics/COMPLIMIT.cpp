/*
 * Reduces the level of loud input, working from a ring that holds more input than has been played.
 * run() writes a buffer into the ring; render() reads it back later by the look-ahead, and calls
 * detect() as each window begins. detect() measures the newest input and passes a level above the
 * threshold to act(), which plans the ramp that gainedSample() then carries out frame by frame.
 * The plan lives in the envelope members, so act() and gainedSample() must agree on what each
 * state means.
 */
#include "dsp/procedural/amplitude.h"
#include "instruments/common/Processor.h"

#include <cfloat>

namespace vornic {
namespace {

/// A look-ahead compressor and limiter. It measures the input window by window, before the input
/// gain; a window above the threshold sets a reduction that ramps in over the attack time, holds
/// while the input stays loud and ramps out over the release time. The output is the input
/// delayed by the look-ahead time, so that a reduction can begin before its cause is heard.
class COMPLIMIT final : public Processor {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kInGain,
        kOutGain,
        kAttack,
        kRelease,
        kThreshold,
        kRatio,
        kLookAhead,
        kWindow,
        kDetector,
        kBypass,
        kChannel,
        kPan
    };
    enum class Detector { kPeak, kAverage, kRms };
    // The usual round is idle, wait, attack, sustain, release and idle again. A loud window during
    // sustain or release can lead back to attack.
    enum class State { kIdle, kAttackWait, kAttack, kSustain, kRelease };

    static constexpr int kDefaultWindow = 128;
    static constexpr double kLimiting = 100;  // a ratio from which on the output is limited

    /// The level of full scale in dB, relative to a sample value of 1.
    static double floorDb() { return dbamp(32768); }

    std::optional<Detector> detectorFrom(double field) const
    {
        const int type = saturate(field);
        if (type >= 0 && type <= 2)
            return static_cast<Detector>(type);
        return std::nullopt;
    }

    int init(double* p, int n) override
    {
        if (n <= kWindow)
            return refuse(
                "Usage: COMPLIMIT(start, inskip, dur, ingain, outgain, atktime, reltime, "
                "threshold, ratio, lookahead, [windowsize, detection_type, bypass, inchan, pan])");
        if (!setInput(p[kInskip]) || !setOutput(p[kStart], p[kDuration]) ||
            !selectChannel(fieldOr(p, kChannel, 0), "input.") ||
            !requireMonoOrStereo("Can't use more than 2 output channels."))
            return kRefused;
        _channel = saturate(fieldOr(p, kChannel, 0));

        // The ring holds the look-ahead and three buffers.
        const int buffer = RTBUFSAMPS, channels = inputChannels();
        // configure() allocates the whole buffers in the look-ahead plus three, which is at most
        // the look-ahead plus three buffers; this limit therefore keeps the ring within
        // kMaxAllocation.
        const double longest = static_cast<double>(kMaxAllocation / channels - 3 * buffer);
        const double lookAhead = p[kLookAhead] * SR + 0.5;
        if (!(lookAhead >= 0 && lookAhead <= longest))
            return refuse("Look-ahead time (p9) must be between 0 and %g seconds.",
                          std::floor(longest / SR));
        _lookAhead = static_cast<int>(lookAhead);

        if (!(p[kThreshold] >= -floorDb() && p[kThreshold] <= 0))
            return refuse("Threshold must be between %.2f and 0.", -floorDb());
        if (!(p[kRatio] >= 1))
            return refuse("Compression ratio must be 1 or greater.");
        if (!chooseWindow(p[kWindow]))
            return kRefused;
        if (!detectorFrom(p[kDetector]))
            refuse("Invalid detector type %d\n.", saturate(p[kDetector]));
        _curve = {kEnvelopeSlot, SR, static_cast<float>(p[kDuration])};
        return nSamps();
    }

    bool chooseWindow(double field)
    {
        const int buffer = RTBUFSAMPS;
        if (!require(field >= 0 && field < INT_MAX, "Window size must be zero or greater."))
            return false;
        // The fraction is dropped first, so a field of 0.5 also selects the default size.
        _window = static_cast<int>(field);
        if (_window == 0) {
            _window = std::min(kDefaultWindow, buffer);
            vornic_advise(name(), "Setting window size to %d frames.", _window);
        } else if (_window > buffer) {
            vornic_warn(name(),
                        "Window size must be <= the Vornic buffer size (currently %d frames).  "
                        "Correcting...",
                        buffer);
            _window = buffer;
        }
        // Windows have to fill a buffer exactly, since run() starts a new one with each buffer.
        // With a buffer of 512, a window of 128 fits four times, 200 is refused and 600 has
        // already been cut to 512.
        return require(buffer % _window == 0,
                       "Vornic buffer size must be a multiple of the COMPLIMIT window size.");
    }

    // The zeros matter: the output reads them as the silence that lasts for the look-ahead time at
    // the start of the note.
    int configure() override
    {
        // Room for a first run that starts inside a buffer, which needs one buffer more.
        _ring.assign(static_cast<size_t>(inputChannels()) * RTBUFSAMPS *
                         (_lookAhead / RTBUFSAMPS + 3),
                     0.0f);
        return 0;
    }

    void doupdate();
    void startRing();
    void detect();
    void act(double level, int offset);
    float gainedSample(float x);

    // The change in dB that brings a level down to the compressed one, negative above the
    // threshold. For a threshold of 70, a ratio of 4 and a level of 90 it is 20 / 4 + 70 - 90 =
    // -15. With the huge ratio that stands for limiting, the excess vanishes and the result is
    // -20.
    double targetFor(double level) const
    {
        const double levelDb = dbamp(static_cast<float>(level));
        return ((levelDb - _thresholdDb) / _ratio + _thresholdDb) - levelDb;
    }

    void render(std::span<float> mono);

    int run() override
    {
        // The layout depends on how many frames the first run has, so it waits until framesToRun()
        // can tell.
        if (std::exchange(_firstRun, false))
            startRing();
        rtgetin(&_ring[static_cast<size_t>(_write)], framesToRun() * inputChannels());
        // Makes render() call detect() at its first frame, after the new input has been written.
        _detectCountdown = 0;
        const int result =
            renderSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
        _write += framesToRun() * inputChannels();
        // The ring is a whole number of buffers long, and startRing() places a short first run so
        // that it ends on a buffer boundary; the writes therefore meet the end exactly.
        if (_write >= _ringLength)
            _write = 0;
        return result;
    }

    // Settings
    SpreadCurve _curve;
    int _channel = 0, _window = 0, _lookAhead = 0;
    int _attackFrames = 0, _releaseFrames = 0;
    Detector _detector = Detector::kPeak;
    Watched<double> _inDb, _attack, _release, _thresholdField;
    double _thresholdDb = 0, _ratio = 1;
    float _threshold = 0, _inGain = 1, _outGain = 1, _pan = 0.5f;
    bool _bypass = false;
    Once _badDetector;

    // The ring, in samples of all channels
    std::vector<float> _ring;
    int _ringLength = 0, _write = 0, _read = 0, _jump = 0, _detectAt = 0;
    int _windowNow = 0, _detectCountdown = 0, _belowCount = 0;
    bool _firstRun = true;

    // The envelope, in dB
    State _state = State::kIdle;
    // 0 means no reduction, and reductions are negative.
    float _current = 0;
    double _target = 0, _pending = 0, _step = 0, _trigger = 0;
    // _ramp counts the frames left in an attack or release and _wait those before an attack. _hold
    // is counted down in the sustain state alone, so what act() adds to it during an attack is
    // kept for later.
    int _pendingLength = 0, _ramp = -1, _hold = 0, _wait = 0;
};

void COMPLIMIT::doupdate()
{
    const auto p = read<kInGain, kOutGain, kAttack, kRelease, kThreshold, kRatio, kDetector,
                        kBypass, kChannel, kPan>();
    if (_inDb.changesTo(p[kInGain]))
        _inGain = static_cast<float>(ampdb(static_cast<float>(p[kInGain])));
    // Worked out at every update, because the curve multiplies it afresh.
    _outGain = static_cast<float>(ampdb(static_cast<float>(p[kOutGain])));
    if (_curve)
        _outGain *= _curve.at(currentFrame());
    const auto frames = [&](double seconds) { return saturate(std::max(seconds, 0.0) * SR + 0.5); };
    if (_attack.changesTo(p[kAttack]))
        _attackFrames = frames(p[kAttack]);
    if (_release.changesTo(p[kRelease]))
        _releaseFrames = frames(p[kRelease]);
    if (_thresholdField.changesTo(p[kThreshold])) {
        _thresholdField = Watched<double>(confine(p[kThreshold], -floorDb(), 0.0));
        // The field is relative to full scale, the detector's levels to a sample of 1. A field of
        // -20 becomes about 90.3 - 20 = 70.3 dB, an amplitude of about 3277.
        _thresholdDb = floorDb() + _thresholdField;
        _threshold = static_cast<float>(ampdb(static_cast<float>(_thresholdDb)));
    }
    // DBL_MAX makes the excess in targetFor() come to practically 0; a ratio below 1, which would
    // expand, becomes 1.
    _ratio = p[kRatio] >= kLimiting ? DBL_MAX : p[kRatio] >= 1 ? p[kRatio] : 1;
    const std::optional<Detector> detector = detectorFrom(p[kDetector]);
    // Reported as at init, but once: the note goes on with the peak detector.
    if (!detector && _badDetector.first())
        die(name(), "Invalid detector type %d\n.", saturate(p[kDetector]));
    _detector = detector.value_or(Detector::kPeak);
    _bypass = p[kBypass] != 0;
    // A channel that the input lacks leaves the last one in use.
    if (const int channel = saturate(p[kChannel]); channel >= 0 && channel < inputChannels())
        _channel = channel;
    _pan = static_cast<float>(fieldOr(p.data(), kPan, 0.5));
}

// Lays out the ring so that the output trails the input by the look-ahead. For one channel, a
// buffer of 512, a look-ahead of 1000 and a full first run, the ring has 1536 samples, writing
// starts at 0 and reading at 536. After 1000 zeros the reader reaches the end and goes to the
// first input sample.
void COMPLIMIT::startRing()
{
    const int buffer = RTBUFSAMPS, channels = inputChannels(), first = framesToRun();
    // A short first run starts writing further into the ring. Without one more buffer, later input
    // would overwrite the leading silence before it is read.
    const int extra = first < buffer ? 1 : 0;
    _ringLength = channels * buffer * (_lookAhead / buffer + 2 + extra);
    // For a first run of 300 frames in a buffer of 512, the input starts at frame 212. _jump sends
    // the reader there at its first wrap; later wraps go to 0.
    _write = _detectAt = _jump = (buffer - first) * channels;
    _read = _ringLength - _lookAhead * channels;
    // The odd window comes first, so that the others end with the buffer: 300 frames in windows of
    // 128 are taken as 44, 128 and 128.
    _windowNow = first % _window != 0 ? first % _window : _window;
}

// Measures one window of raw input, ahead of the output by the look-ahead, and decides whether the
// envelope must react.
void COMPLIMIT::detect()
{
    const int channels = inputChannels();
    double level = 0;
    int offset = 0;
    bool found = false;
    for (int i = 0; i < _windowNow; ++i) {
        int index = _detectAt + i * channels;
        if (index >= _ringLength)
            index -= _ringLength;
        const float x = _ring[static_cast<size_t>(index) + _channel];
        const double size = std::abs(x);
        switch (_detector) {
        case Detector::kPeak:
            if (size > level)
                level = size;
            // The first frame over the threshold, so that act() can time the ramp from it. The
            // average and RMS detectors have no such frame and leave the offset at 0.
            if (!found && size > _threshold) {
                found = true;
                offset = i;
            }
            break;
        case Detector::kAverage:
            level += size;
            break;
        case Detector::kRms:
            level += size * size;
            break;
        }
    }
    if (_detector == Detector::kAverage)
        level /= _windowNow;
    else if (_detector == Detector::kRms)
        level = std::sqrt(level / _windowNow);

    if (level > _threshold) {
        // act() must come before the reset, as it uses the number of quiet windows since the last
        // loud one. It also needs _windowNow as it was for this window.
        act(level, offset);
        _belowCount = 0;
    } else {
        ++_belowCount;
    }
    _detectAt += _windowNow * channels;
    if (_detectAt >= _ringLength)
        _detectAt -= _ringLength;
    _detectCountdown = _windowNow;
    _windowNow = _window;
}

// Turns a loud window into a plan for the envelope, without changing the gain itself except from
// idle, where it starts at 0 dB. The attack of a window is meant to end the offset plus the attack
// time after the window began, whichever state it meets.
void COMPLIMIT::act(double level, int offset)
{
    // An attack or a hold of days stops at the longest count there is.
    const auto sum = [](long long frames) {
        return static_cast<int>(std::min<long long>(frames, INT_MAX));
    };
    const int w = _windowNow, ramp = sum(static_cast<long long>(_attackFrames) + offset);
    const auto rampTo = [&](double target) {
        _trigger = level;
        _target = target;
        // Going from 0 to -15 dB in 100 frames takes -0.15 a frame. The lower bound of 1 avoids a
        // division by 0 when there is no attack time.
        _step = (target - _current) / std::max(ramp, 1);
        _ramp = ramp;
        // The frames of the window after the offset: 99 for a window of 128 and an offset of 28.
        _hold = w - offset - 1;
        _state = State::kAttack;
    };
    switch (_state) {
    case State::kIdle:
        _trigger = level;
        _target = targetFor(level);
        // The offset is left out of this ramp because _wait delays its start by as many frames.
        _step = _target / std::max(_attackFrames, 1);
        _current = 0;
        _ramp = _attackFrames;
        _hold = w - offset - 1;
        _wait = offset;
        _state = State::kAttackWait;
        break;
    case State::kAttackWait:
        break;  // the wait ends within the window that began it
    case State::kAttack:
        if (level <= _trigger) {
            // No louder than what caused the ramp, so the reduction just lasts longer: by this
            // window and the quiet ones before it, 3 × 128 = 384 frames after two quiet windows of
            // 128.
            _hold = sum(_hold + (_belowCount + 1LL) * w);
        } else {
            const double target = targetFor(level);
            const double step = (target - _current) / std::max(ramp, 1);
            // A louder window replaces any target still queued. 0 stands for no queued target,
            // which gainedSample() tests.
            _pending = 0;
            _trigger = level;
            // Steps are negative, so the larger one is the gentler: -0.1 against a current -0.2 is
            // queued, while -0.3 takes over at once.
            if (step >= _step) {
                // No steeper than the ramp under way: it follows when that one ends.
                _pending = target;
                // The frames left after the current ramp: with 500 for the new ramp and 200 still
                // to go, the queued one gets 300.
                _pendingLength = std::max(ramp - _ramp, 1);
            } else {
                rampTo(target);
            }
        }
        break;
    case State::kSustain:
        if (level <= _trigger) {
            // After more than four quiet windows the hold is not extended, and the release begins
            // when it runs out.
            if (_belowCount <= 4)
                _hold = sum(_hold + (_belowCount + 1LL) * w);
            break;
        }
        [[fallthrough]];
    case State::kRelease:
        rampTo(targetFor(level));
        break;
    }
}

// Applies the present gain to one frame, then moves the envelope on by one. It must be called once
// for every frame, since the ramp, hold and wait counts are all measured in its calls.
float COMPLIMIT::gainedSample(float x)
{
    switch (_state) {
    case State::kIdle:
        return x;
    case State::kAttackWait:
        if (_wait > 0) {
            --_wait;
            return x;
        }
        _state = State::kAttack;
        [[fallthrough]];
    case State::kAttack: {
        const float y = x * static_cast<float>(ampdb(_current));
        if (_ramp <= 0) {
            // Setting the exact target removes the rounding error that the added steps leave.
            _current = static_cast<float>(_target);
            if (_pending != 0) {
                _target = std::exchange(_pending, 0);
                // One less, because the frame being worked out now counts as the first.
                _ramp = _pendingLength - 1;
                _step = (_target - _current) / std::max(_ramp, 1);
            } else {
                _state = State::kSustain;
            }
        } else {
            _current = static_cast<float>(_current + _step);
            --_ramp;
        }
        return y;
    }
    case State::kSustain: {
        const float y = x * static_cast<float>(ampdb(_current));
        if (_hold <= 0) {
            // Subtracting this step brings the gain back to 0 dB: a reduction of -15 over 300
            // frames has a step of -0.05, so each frame adds 0.05. With no release time the step
            // is the whole reduction.
            _step = _current / std::max(_releaseFrames, 1);
            _ramp = _releaseFrames;
            _state = State::kRelease;
        } else {
            --_hold;
        }
        return y;
    }
    case State::kRelease: {
        const float y = x * static_cast<float>(ampdb(_current));
        _current = static_cast<float>(_current - _step);
        if (_ramp <= 0) {
            _ramp = -1;
            _state = State::kIdle;
        } else {
            --_ramp;
        }
        return y;
    }
    }
    return x;
}

void COMPLIMIT::render(std::span<float> mono)
{
    const int channels = inputChannels();
    for (float& out : mono) {
        if (_detectCountdown <= 0)
            detect();
        --_detectCountdown;
        // Tested before the read, because with no look-ahead the reader starts at the very end of
        // the ring.
        if (_read >= _ringLength)
            _read = std::exchange(_jump, 0);
        const float raw = _ring[static_cast<size_t>(_read) + _channel];
        const float gained = gainedSample(raw * _inGain);
        // Bypass keeps the delay but drops both gains. The envelope has still run, so it is up to
        // date when bypass ends.
        out = _bypass ? raw : gained * _outGain;
        _read += channels;
    }
    addPanned(mono, 1, _pan);
}

}  // namespace

VORNIC_INSTRUMENT(COMPLIMIT)

}  // namespace vornic
