/*
 * Simulates a rectangular room as thirteen delayed, panned copies of a mono signal. roomset runs
 * first: it places the reflection points, works out delay, stereo place and amplitude for each
 * path, and leaves them in one shared RoomsetState. Each ROOM note then turns these into read
 * positions and left and right gains in init, and refuses to start if roomset was not called. From
 * there run mixes the input to mono, writes it to a ring and sums the thirteen reads for each
 * frame.
 */
#include "dsp/Ring.h"
#include "dsp/procedural/amplitude.h"
#include "dsp/procedural/random.h"
#include "instruments/common/Processor.h"
#include "instruments/rooms/monoInput.h"
#include "instruments/rooms/roomFunctions.h"

#include <cstdio>

namespace vornic {
namespace {

constexpr int kPaths = 13;              // twelve reflections, then the direct path
constexpr double kSpeedOfSound = 1087;  // feet per second

/// What roomset leaves for later ROOM notes: per path, its delay after the direct one (seconds),
/// its place between left (0) and right (1) and its share of the amplitude. The parsing thread
/// owns it.
struct RoomsetState {
    std::array<float, kPaths> delay{}, sloc{}, amp{};
    bool called = false;
};

RoomsetState& roomsetState()
{
    static RoomsetState state;
    return state;
}

struct Point {
    double x = 0, y = 0;
};

/// Twelve reflection points, drawn at random on walls whose absorption exponents are c.
std::array<Point, kPaths> reflectionPoints(const std::array<double, 4>& c, float seed)
{
    std::array<Point, kPaths> unit;
    // r carries over from draw to draw, so adding, dropping or reordering one changes all later
    // points for the same seed.
    float r = seed;
    for (int k = 0; k < 2; ++k) {
        const auto draw = [&] {
            // The remainder taken up from a negative seed, so that every draw lies in 0 to 1.
            r = crandom(r);
            if (r < 0)
                r += 1;
            // This equals (1 - r) / 2 + k / 2, so k = 0 draws from the lower half and k = 1 from
            // the upper: r = 0.3 gives 0.35 or 0.85.
            return ((1 - 2 * r) * 0.5 + 0.5) * 0.5 + k * 0.5;
        };
        double u = draw();
        // exp(log(u) / c) is u to the power 1 / c. With u = 0.25, c[0] = 2 and c[1] = 1, y is 0.5.
        unit[k] = {u, std::pow(std::exp(std::log(u) / c[0]), c[1])};
        u = draw();
        unit[4 + k] = {u, std::pow(std::exp(std::log(u) / c[2]), c[3])};
        double w = draw();
        unit[2 + k] = {std::pow(std::exp(std::log(w) / c[1]), c[0]), w};
        w = draw();
        unit[6 + k] = {std::pow(std::exp(std::log(w) / c[3]), c[2]), w};
        unit[8 + k] = {draw(), 0};
        unit[10 + k] = {draw(), 0};
    }
    return unit;
}

}  // namespace

double roomset(Singles p)
{
    if (p.size() < 9)
        return die("roomset", "Not enough args.");
    for (float arg : p)
        if (!std::isfinite(arg))
            return die("roomset", "Every argument must be a finite number.");
    const double length = p[0], width = p[1];
    const Point source = {p[2] * length, p[3] * width};
    const Point listener = {length / 2, 0};
    if (!(length > 0 && width > 0))
        return die("roomset", "The room's length and width must be greater than 0.");
    std::array<double, 4> c;
    for (int i = 0; i < 4; ++i) {
        if (!(p[4 + i] > 0 && p[4 + i] < 1))
            return die("roomset", "Wall coefficients must lie between 0 and 1, both excluded.");
        // This is minus the base-2 logarithm: 0.5 gives 1 and 0.25 gives 2. Excluding 1 keeps the
        // exponent above 0, which matters because reflectionPoints divides by it.
        c[i] = std::log(p[4 + i]) / -0.6931471805599453;
    }
    // No path is shorter than the direct one, so this also keeps the division by total's power
    // away from 0.
    if (std::hypot(source.x - listener.x, source.y - listener.y) < 1e-6)
        return die("roomset", "The source must not stand on the listener.");

    const float seed = p.size() > 9 && p[9] != 0 ? p[9] : 0.3f;
    std::array<Point, kPaths> points = reflectionPoints(c, seed);
    for (int i = 0; i < 12; ++i) {
        // Near points land in the half of the length from 0 to the listener, the others in the far
        // half. In a room 40 long, a unit x of 0.35 becomes 7 or 33.
        const bool near = i < 4 || i == 8 || i == 9;
        points[i] = {near ? points[i].x * length / 2 : (1 - points[i].x / 2) * length,
                     points[i].y * width};
    }
    points[12] = source;

    // The state is first touched here, after all the checks, so a refused call does not leave a
    // half-written room.
    RoomsetState& state = roomsetState();
    const double exponent = p[8];
    double sum = 0;
    for (int i = 0; i < kPaths; ++i) {
        const Point& at = points[i];
        const double d1 = std::hypot(at.x - listener.x, at.y - listener.y);
        const double total = d1 + std::hypot(at.x - source.x, at.y - source.y);
        state.delay[i] = static_cast<float>(total / kSpeedOfSound);
        // This reduces to (length / 2 - x) / d1: 1 towards x = 0, which gives sloc 0, and -1
        // towards the far end, which gives sloc 1. Clamping stops rounding from pushing acos out
        // of its domain; a point on the listener itself counts as centred.
        const double cosine =
            d1 > 0 ? confine(((at.x - length / 2) * (-length / 2)) / ((length / 2) * d1), -1.0, 1.0)
                   : 0;
        state.sloc[i] = static_cast<float>(std::acos(cosine) / 3.141592654);
        // Amplitude falls as (2 / total) to the given exponent. The constant factors cancel when
        // the loop below divides by the sum.
        state.amp[i] = static_cast<float>(
            boost(state.sloc[i]) * (std::pow(2, exponent) / std::pow(total, exponent)) * 100);
        sum += state.amp[i];
    }
    std::printf(" x-loc   y-loc   delay    sloc     amp\n");
    for (int i = 0; i < kPaths; ++i) {
        state.amp[i] = static_cast<float>(state.amp[i] / sum);
        // The direct path must stay last: its delay becomes 0 in the final pass, after the others
        // have subtracted it.
        state.delay[i] -= state.delay[12];
    }
    for (int i = 0; i < kPaths; ++i)
        std::printf("%7.2f %7.2f  %6.5f  %6.5f  %6.5f\n", points[i].x, points[i].y,
                    double(state.delay[i]), double(state.sloc[i]), double(state.amp[i]));
    state.called = true;
    return 0;
}

namespace {

/// A still source in a rectangular room, heard by one listener through the direct path and twelve
/// reflections that roomset chose. Mono in, stereo out.
class ROOM final : public Processor {
    enum Field { kStart, kInskip, kDuration, kAmp, kChannel };

    int init(double* p, int) override
    {
        _ampField = static_cast<float>(p[kAmp]);
        _channel = saturate(fieldOr(p, kChannel, -1));
        if (!require(outputChannels() == 2, "Output must be stereo.") || !setInput(p[kInskip]))
            return kRefused;
        endInputAfter(static_cast<float>(p[kDuration]));
        if (!require(_channel >= -1 && _channel < inputChannels(),
                     "You asked for channel %d of a %d-channel input file.", _channel,
                     inputChannels()))
            return kRefused;
        // With one channel there is nothing to average, so monoInput can take its plain copy
        // branch.
        if (inputChannels() == 1)
            _channel = 0;

        // All that the note needs is copied out here, so a later roomset does not disturb notes
        // already set up.
        const RoomsetState& room = roomsetState();
        if (!require(room.called, "You need to call roomset before ROOM."))
            return kRefused;
        double farthest = 0;
        for (float delay : room.delay)
            farthest = std::max(farthest, std::trunc(delay * SR + 0.5));
        const std::optional<int> size = checkedSize(farthest + 1, kMaxDelay);
        if (!require(size.has_value(), "This room is too large to hold the paths' delays."))
            return kRefused;
        const int longest = *size - 1;
        for (int i = 0; i < kPaths; ++i) {
            // Reads start one delay behind the write index, which starts at 0. With 101 slots, a
            // delay of 100 starts at slot 1 and gets back to slot 0, written in frame 0, at frame
            // 100. A delay of 0 wraps to slot 0 itself.
            _position[i] = ((longest + 1) - saturate(room.delay[i] * SR)) % (longest + 1);
            // Linear panning: sloc 0.25 with amp 0.4 gives 0.3 left and 0.1 right.
            _left[i] = (1 - room.sloc[i]) * room.amp[i];
            _right[i] = room.sloc[i] * room.amp[i];
        }
        _line.assign(static_cast<size_t>(longest) + 1, 0);

        // The output outlasts the input by the longest delay, so that the last reflections are
        // heard.
        if (!setOutput(p[kStart], p[kDuration] + longest / SR))
            return kRefused;
        _envelope = {kEnvelopeSlot, SR, dur()};
        if (!_envelope)
            vornic_advise(name(), "Setting phrase curve to all 1's.");
        _amp = _ampField;
        return nSamps();
    }

    int run() override
    {
        fetchInput();
        return renderSpans(
            [&] {
                // Without a curve, _amp keeps the value that init gave it.
                if (_envelope)
                    _amp = _envelope.at(currentFrame()) * _ampField;
            },
            [&](std::span<float> mono) { render(mono); });
    }

    void render(std::span<float> mono)
    {
        monoInput(input(), inputChannels(), _channel, mono);
        const std::span<float> out = output();
        const int size = static_cast<int>(_line.size());
        for (size_t i = 0; i < mono.size(); ++i) {
            // Write before reading: the direct path has delay 0 and reads this very slot.
            _line[_write] = mono[i];
            _write = _write + 1 < size ? _write + 1 : 0;
            float left = 0, right = 0;
            for (int k = 0; k < kPaths; ++k) {
                int& at = _position[k];
                left += _left[k] * _line[at];
                right += _right[k] * _line[at];
                at = at + 1 < size ? at + 1 : 0;
            }
            if (_amp != 1) {
                left *= _amp;
                right *= _amp;
            }
            // Two samples per frame are assumed here, which is why init insists on stereo output.
            out[2 * i] = left;
            out[2 * i + 1] = right;
        }
    }

    float _ampField = 0, _amp = 0;
    int _channel = -1;
    std::array<int, kPaths> _position{};
    std::array<float, kPaths> _left{}, _right{};
    std::vector<float> _line;
    int _write = 0;
    SpreadCurve _envelope;
};

}  // namespace

VORNIC_INSTRUMENT(ROOM)

}  // namespace vornic
