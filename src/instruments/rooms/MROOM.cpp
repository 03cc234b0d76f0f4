/*
 * Plays a source along a trajectory that is gathered beforehand, one point per timeset() call, and
 * emptied into the next note's tables. While input lasts, the note looks up its position at the
 * trajectory rate and turns it into ten delays and gains, one for each ear and each of five
 * images. Every frame goes into one delay line, which all ten paths read; the reflections of each
 * ear also pass through a reverberator of its own.
 */
#include "dsp/procedural/delays.h"
#include "instruments/common/Processor.h"
#include "instruments/rooms/monoInput.h"
#include "instruments/rooms/roomFunctions.h"

namespace vornic {
namespace {

constexpr int kMostPoints = 100;
constexpr int kTrajectory = 512;
constexpr double kSpeedOfSound = 1086;  // feet per second

/// The trajectory that timeset gathers for the next MROOM note, which takes it. The parsing
/// thread owns it.
struct TimesetState {
    // Parallel arrays: entry i of each belongs to the same point, and only the first `count`
    // entries count.
    std::array<float, kMostPoints> times{}, xs{}, ys{};
    int count = 0;
};

TimesetState& timesetState()
{
    static TimesetState state;
    return state;
}

}  // namespace

double timeset(Singles p)
{
    TimesetState& state = timesetState();
    // A point too many is dropped with a warning, and those already gathered stay usable.
    if (state.count >= kMostPoints) {
        vornic_warn("MROOM", "Can only have %d timeset calls for each MROOM.", kMostPoints);
        return 0;
    }
    const float time = p.empty() ? 0 : p[0];
    // An endless time would turn the steps of the trajectory into NaN, and those into indices.
    if (!std::isfinite(time))
        return die("timeset", "Times must be finite.");
    // Equal times are allowed and make the source jump. Written as a negation, the test would also
    // turn away a NaN.
    if (state.count > 0 && !(time >= state.times[state.count - 1]))
        return die("timeset", "Times must not fall.");
    state.times[state.count] = time;
    state.xs[state.count] = p.size() > 1 ? p[1] : 0;
    state.ys[state.count] = p.size() > 2 ? p[2] : 0;
    ++state.count;
    return 0;
}

namespace {

/// A source that moves through a rectangular room, heard by two ears through the direct paths,
/// the four first reflections of each, and a reverberator fed by the reflections. Mono in, stereo
/// out.
class MROOM final : public Processor {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kHalfWidth,
        kHalfDepth,
        kReverbTime,
        kReflect,
        kEar,
        kChannel,
        kRate
    };
    // Even paths belong to the right ear and odd ones to the left; the first two are the direct
    // paths.
    static constexpr int kPaths = 10;  // right ear, left ear, for each of five images

    int init(double* p, int) override
    {
        _ampField = static_cast<float>(p[kAmp]);
        _halfWidth = static_cast<float>(p[kHalfWidth]);
        _halfDepth = static_cast<float>(p[kHalfDepth]);
        _reflect = static_cast<float>(p[kReflect]);
        _ear = static_cast<float>(p[kEar]);
        int channel = saturate(fieldOr(p, kChannel, -1));
        const double rate = fieldOr(p, kRate, 100);

        // The checks run in order and stop at the first failure. The output lasts at least a
        // second beyond the input, which is as long as the delay line, so late reflections can
        // still sound when the reverb time is short.
        if (!require(outputChannels() == 2, "Requires stereo output.") ||
            !require(std::isfinite(_halfWidth) && std::isfinite(_halfDepth) &&
                         std::isfinite(_reflect) && std::isfinite(_ear),
                     "The room, the reflections and the ears must be numbers.") ||
            !require(p[kReverbTime] >= 0, "Reverb time must not be negative.") ||
            !require(rate > 0, "The trajectory rate must be greater than 0.") ||
            !setOutput(p[kStart], p[kDuration] + std::max(p[kReverbTime], 1.0)) ||
            !setInput(p[kInskip]))
            return kRefused;
        endInputAfter(static_cast<float>(p[kDuration]));
        if (!require(channel >= -1 && channel < inputChannels(),
                     "You asked for channel %d of a %d-channel input file.", channel,
                     inputChannels()))
            return kRefused;
        _channel = inputChannels() == 1 ? 0 : channel;

        // Comes after the other checks, so a note that they refuse leaves the gathered points for
        // the next one.
        if (!takeTrajectory())
            return kRefused;
        tableset(SR, static_cast<float>(p[kDuration]), kTrajectory, _trajectoryState);
        delset(SR, 1, _delay);
        rvbset(SR, static_cast<float>(p[kReverbTime]), History::kClear, _reverbs[0]);
        rvbset(SR, static_cast<float>(p[kReverbTime]), History::kClear, _reverbs[1]);
        _envelope = {kEnvelopeSlot, SR, static_cast<float>(p[kDuration])};
        if (!_envelope)
            vornic_advise(name(), "Setting phrase curve to all 1's.");
        _amp = _ampField;
        _ampPeriod = controlPeriod();
        // At 44100 samples per second, the default rate of 100 gives a new position every 441
        // frames.
        _trajectoryPeriod = saturate(SR / rate);
        return nSamps();
    }

    /// Lays the points of timeset over the trajectory's 512 entries.
    bool takeTrajectory()
    {
        TimesetState& state = timesetState();
        if (!require(state.count >= 2, "Must have at least two timeset calls before MROOM."))
            return false;
        // Taking the count also empties the state, so the next note's points start afresh.
        const int count = std::exchange(state.count, 0);
        const double last = state.times[count - 1];
        if (!require(last > 0, "The last timeset time must be greater than 0."))
            return false;

        int index = 0;
        double x = state.xs[0], y = state.ys[0];
        // Places each point by its share of the last time. Points at times 0, 1 and 4 take steps
        // of 128 and 384 and so land on entries 0, 128 and 511, the last being capped from 512.
        for (int j = 1; j < count; ++j) {
            _xs[index] = x;
            _ys[index] = y;
            const double step =
                std::trunc(kTrajectory / last * (state.times[j] - state.times[j - 1]));
            const int next = static_cast<int>(std::min(index + step, double(kTrajectory - 1)));
            // Two points on the same entry skip this loop, so nothing is divided by 0, and the
            // later point overwrites the earlier one on the next turn.
            for (int k = 1; k <= next - index; ++k) {
                const double share = double(k) / (next - index);
                _xs[index + k] = x + (state.xs[j] - x) * share;
                _ys[index + k] = y + (state.ys[j] - y) * share;
            }
            x = state.xs[j];
            y = state.ys[j];
            index = next;
        }
        // Truncated steps, or a first time above 0, can end the path early, and the source then
        // rests at its last point. Times 2 and 4 fill entries 0 to 256 with the movement and the
        // rest with the end.
        std::fill(_xs.begin() + index, _xs.end(), x);
        std::fill(_ys.begin() + index, _ys.end(), y);
        return true;
    }

    /// The delays and gains of the paths, for a source at (x, y).
    void distndelset(double x, double y)
    {
        // The ears sit at x = e and x = -e, both at y = 1. Each image mirrors the source in one
        // wall: with a half-width of 20, a source at x = 5 has images at 35 and -45.
        const double c = _halfWidth, d = _halfDepth, e = _ear;
        const std::array<std::array<double, 2>, 5> images = {
            {{x, y}, {x, 2 * d - y}, {2 * c - x, y}, {x, -2 * d - y}, {-2 * c - x, y}}};
        std::array<double, kPaths> distance;
        for (int i = 0; i < 5; ++i) {
            distance[2 * i] = std::hypot(images[i][0] - e, images[i][1] - 1);
            distance[2 * i + 1] = std::hypot(images[i][0] + e, images[i][1] - 1);
        }
        // A source on the right ear would divide by 0.
        const double direct = std::max(distance[0], 1e-6);
        // Loudness is relative to the right ear's direct path, whose own gain is 1. A path twice
        // as long is 6 dB down, about 0.5, and one three times as long 12 dB, about 0.25. A left
        // ear nearer to the source gets more than 1.
        for (int i = 0; i < kPaths; ++i) {
            _delays[i] = static_cast<float>(distance[i] / kSpeedOfSound);
            _gains[i] =
                static_cast<float>(std::pow(10, (-6 * (distance[i] - direct) / direct) / 20));
            // The reflection setting is a percentage, applied to the eight reflected paths only.
            if (i >= 2)
                _gains[i] *= _reflect / 100;
            if (!std::isfinite(_gains[i]) || !std::isfinite(_delays[i]))
                _gains[i] = _delays[i] = 0;  // a trajectory that is not a number is silent
        }
        // On the line y = 0 direct paths are cut: to the left ear for a source out on the right,
        // to the right ear for one out on the left, and to both in between. The reflections
        // remain.
        if (y == 0) {
            if (x >= e)
                _gains[1] = 0;
            else if (x < -e)
                _gains[0] = 0;
            else
                _gains[0] = _gains[1] = 0;
        }
    }

    /// A path of f samples, one of them lost to the read after the write; paths of a second or
    /// more read 0.
    float tap(float delay) const
    {
        const Ring<float>& line = _delay.line;
        const float f = delay * SR;
        const int whole = saturate(f);
        if (whole < 0 || whole >= line.size())
            return 0;
        // A delay of 100.25 samples mixes three quarters of the sample aged 100 with one quarter
        // of the one aged 101.
        const float here = line.aged(whole), before = line.aged(whole + 1);
        return here + (f - static_cast<float>(whole)) * (before - here);
    }

    int run() override
    {
        fetchInput();
        const std::span<float> out = outbuf();
        std::array<float, kMaxSpan> mono;
        // The mono buffer has a fixed size, so a longer output buffer is worked through in spans.
        for (int done = 0; done < framesToRun();) {
            const int frames = std::min(kMaxSpan, framesToRun() - done);
            const std::span<float> span(mono.data(), frames);
            monoInput(std::span<const float>(input()).subspan(done * inputChannels()),
                      inputChannels(), _channel, span);
            for (int i = 0; i < frames; ++i) {
                float right;
                const float left = frame(span[i], right);
                out[2 * (done + i)] = left;
                out[2 * (done + i) + 1] = right;
            }
            done += frames;
        }
        return framesToRun();
    }

    /// Returns the left sample and sets the right one.
    float frame(float input, float& right)
    {
        float x = 0;
        // After the input, zeros enter the line while the last gains and delays stay in force, so
        // the paths and reverberators ring out from where the source stopped.
        if (currentFrame() < inputFrames()) {
            if (--_ampCountdown < 0) {
                if (_envelope)
                    _amp = _envelope.at(currentFrame()) * _ampField;
                _ampCountdown = _ampPeriod - 1;
            }
            // Starting from 0, the countdown fires on the very first frame, so the delays are set
            // before they are first read. With a period of 441 it fires again at frames 441 and
            // 882.
            if (--_trajectoryCountdown < 0) {
                distndelset(tablei(currentFrame(), _xs, _trajectoryState),
                            tablei(currentFrame(), _ys, _trajectoryState));
                _trajectoryCountdown = _trajectoryPeriod - 1;
            }
            x = input * _amp;
        }
        delput(x, _delay);
        std::array<float, 2> side{}, direct{};
        for (int i = 0; i < kPaths; ++i) {
            const float value = _gains[i] * tap(_delays[i]);
            side[i % 2] += value;
            // The direct part is kept apart so that it can be taken out of what the reverberators
            // hear.
            if (i < 2)
                direct[i] = value;
        }
        increment();
        // Path 0 is the right ear's, path 1 the left ear's.
        right = side[0] + reverb(side[0] - direct[0], _reverbs[1]);
        return side[1] + reverb(side[1] - direct[1], _reverbs[0]);
    }

    float _ampField = 0, _amp = 0;
    float _halfWidth = 0, _halfDepth = 0, _reflect = 0, _ear = 0;
    int _channel = -1;
    std::array<double, kTrajectory> _xs{}, _ys{};
    TableState _trajectoryState;
    // The delays are in seconds and become samples in tap(); the gains are plain factors.
    std::array<float, kPaths> _delays{}, _gains{};
    DelayState _delay;
    std::array<ReverbState, 2> _reverbs;
    SpreadCurve _envelope;
    int _ampPeriod = 1, _trajectoryPeriod = 1;
    int _ampCountdown = 0, _trajectoryCountdown = 0;
};

}  // namespace

VORNIC_INSTRUMENT(MROOM)

}  // namespace vornic
