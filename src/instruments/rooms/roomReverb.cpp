// The late reverberation of the room simulator: twelve lines whose lengths are primes near the
// room's mean free path, each wobbling slowly and dulled by a lowpass, fed back through the matrix.
#include "dsp/procedural/random.h"
#include "dsp/procedural/tables.h"
#include "instruments/rooms/BASE.h"

namespace vornic {
namespace {

constexpr float kLengthFactors[BASE::kDelays] = {0.819f, 0.918f, 1.0f,   1.11f, 1.18f, 1.279f,
                                                 0.811f, 0.933f, 0.987f, 1.13f, 1.21f, 1.247f};
constexpr float rnd_freq[BASE::kDelays] = {4.9f, 5.2f, 6.7f, 3.4f, 2.7f, 3.8f,
                                           5.1f, 6.3f, 7.0f, 3.6f, 2.8f, 4.4f};
constexpr float rnd_pcnt[BASE::kDelays] = {0.0016f, 0.0013f, 0.0021f, 0.0018f, 0.0019f, 0.0014f,
                                           0.0027f, 0.0014f, 0.0020f, 0.0016f, 0.0012f, 0.0015f};
constexpr float seed[BASE::kDelays] = {0.314f, 0.159f, 0.265f, 0.358f, 0.979f, 0.323f,
                                       0.142f, 0.857f, 0.685f, 0.246f, 0.776f, 0.456f};

/// The largest modulus of the matrix's eigenvalues, from the growth of its powers.
double spectralRadius(const RoomMatrix& matrix)
{
    RoomMatrix power = matrix;
    double logScale = 0;
    constexpr int kSquarings = 16;
    for (int round = 0; round < kSquarings; ++round) {
        double norm = 0;
        for (const auto& row : power)
            for (double x : row)
                norm = std::max(norm, std::abs(x));
        if (norm == 0)
            return 0;
        for (auto& row : power)
            for (double& x : row)
                x /= norm;
        logScale = 2 * (logScale + std::log(norm));
        RoomMatrix squared{};
        for (int i = 0; i < BASE::kDelays; ++i)
            for (int k = 0; k < BASE::kDelays; ++k)
                for (int j = 0; j < BASE::kDelays; ++j)
                    squared[i][j] += power[i][k] * power[k][j];
        power = squared;
    }
    double norm = 0;
    for (const auto& row : power)
        for (double x : row)
            norm = std::max(norm, std::abs(x));
    if (norm == 0)
        return 0;
    return std::exp((logScale + std::log(norm)) / std::ldexp(1.0, kSquarings));
}

/// The loop gain that lets the tail die away. Up to 1 / (the largest row sum of the matrix) any
/// loop gain is safe and is kept. Beyond that, one trip round the loop gains the spectral radius
/// over the matrix, so the loop gain becomes the asked one divided by it, but never less than the
/// safe value.
double safeLoopGain(double d, const RoomMatrix& matrix)
{
    double rowSum = 0;
    for (const auto& row : matrix) {
        double sum = 0;
        for (double x : row)
            sum += std::abs(x);
        rowSum = std::max(rowSum, sum);
    }
    const double safe = rowSum > 0 ? 1 / rowSum : d;
    if (d <= safe)
        return d;
    const double radius = spectralRadius(matrix);
    if (radius <= 1)
        return d;
    const double gain = std::min(d, std::max(safe, d / radius));
    return gain * radius < 1 ? gain : 0.999 / radius;
}

}  // namespace

const std::array<int, 5000>& roomPrimes()
{
    static const std::array<int, 5000> primes = [] {
        std::array<int, 5000> table{2, 3};
        int found = 2;
        for (int candidate = 5; found < 5000; candidate += 2) {
            bool prime = true;
            for (int i = 1; i < found; ++i) {
                const int quotient = candidate / table[i];
                if (quotient * table[i] == candidate) {
                    prime = false;
                    break;
                }
                if (quotient < table[i])
                    break;
            }
            if (prime)
                table[found++] = candidate;
        }
        return table;
    }();
    return primes;
}

int close_prime(int x, int count, const std::array<int, 5000>& primes)
{
    for (int i = 0; i < count; ++i)
        if (primes[i] >= x)
            return primes[i];
    return primes[count - 1];
}

long MFP_samps(const std::array<double, 5>& walls, float rate)
{
    const double length = walls[0] - walls[2], width = walls[1] - walls[3], height = walls[4];
    const double volume = length * width * height;
    const double meanFreePath =
        4 * volume / (2 * (height * width + width * length + height * length));
    const double delay = 2 * meanFreePath / BASE::kSpeedOfSound;
    vornic_advise(nullptr, "This room is %.1f ft. long,", length);
    vornic_advise(nullptr, " %.1f ft. wide, & %.1f ft. high.\n", width, height);
    vornic_advise(nullptr, "The average delay is %.2f ms.\n", delay * 1000);
    return saturate<long>(delay * rate + 0.5);
}

double randi(BASE::Wobble& w)
{
    w.phase += w.freq / 512;
    if (w.phase >= 1) {
        w.phase -= 1;
        const double old = w.value;
        w.value = crandom(static_cast<float>(old));
        w.slope = 2 * (old - w.value);
        w.offset = 1 - 2 * old - w.phase * w.slope;
    }
    return (w.phase * w.slope + w.offset) * w.amp;
}

bool BASE::wire_matrix(const RoomMatrix& matrix)
{
    for (int i = 0; i < kDelays; ++i) {
        DelayUnit& unit = _units[i];
        unit.connections = 0;
        for (int j = 0; j < kDelays; ++j) {
            if (matrix[i][j] == 0)
                continue;
            if (unit.connections == 4)
                return false;
            unit.sources[unit.connections] = j;
            unit.gains[unit.connections++] = matrix[i][j];
        }
    }
    return true;
}

void BASE::get_lengths(long meanFreePath)
{
    double longest = 0;
    for (int k = 0; k < kDelays; ++k) {
        const float scaled = kLengthFactors[k] * static_cast<float>(meanFreePath);
        _lengths[k] = close_prime(saturate(scaled + 0.5f), 5000, roomPrimes());
        longest = std::max(longest, _lengths[k]);
    }
    // The line holds the longest delay and its wobble, even in the smallest rooms.
    double wobble = 0;
    for (float share : rnd_pcnt)
        wobble = std::max(wobble, double(share) * SR * 0.5);
    _lineLength = std::max(static_cast<int>(1.2 * longest), static_cast<int>(longest + wobble) + 3);
    double shortest = longest;
    for (double length : _lengths)
        shortest = std::min(shortest, length);
    _rvbBlock = std::clamp(static_cast<int>(shortest - wobble) - 1, 1, kMaxChunk);

    const double depth = _room.walls[0] - _room.walls[2], width = _room.walls[1] - _room.walls[3];
    const double span = std::hypot(3 * std::max(depth, width), std::min(depth, width));
    const int asked = saturate(SR * span / kSpeedOfSound + 32);
    // The longest path of any source inside the room, to the farther receiver, bent round a head,
    // with a chunk to spare.
    const double farX =
        2 * width + std::max(std::abs(_room.walls[1]), std::abs(_room.walls[3])) + _H / 2;
    const double farY = 2 * depth + std::max(std::abs(_room.walls[0]), std::abs(_room.walls[2]));
    const double path = std::hypot(farX, farY) + _H / 2 * (kPi / 2 + 1);
    const double needed = path / kSpeedOfSound * SR + 2 + kMaxChunk;
    const double size = std::max(double(asked), needed) + 8;
    // A room too large to hold leaves no tap line, which configure() refuses.
    m_tapsize = size < kMaxAllocation ? static_cast<int>(size) : 0;
}

void BASE::set_gains(float reverbTime)
{
    constexpr float kCurve[] = {0,  0.001f, 10, 0.1f, 25, 0.225f, 35, 0.28f,
                                50, 0.35f,  65, 0.4f, 85, 0.45f,  95, 0.475f};
    setline(kCurve, _airCurve);
    // Less absorption per sample at higher rates; above 59.5 kHz the first form would fall to 0
    // and below, where the second takes over.
    const double exponent = SR > 59500 ? 25000 / double(SR) : 1 - 0.42 * (SR - 25000) / 25000;
    for (double& g : _airCurve)
        g = std::pow(g, exponent);

    const float trips = (SR * 0.05f / static_cast<float>(_lengths[0])) * reverbTime;
    const float asked = std::max(0.0f, 1 - 0.366f / trips);
    const double d = safeLoopGain(asked, _room.matrix);
    for (int k = 0; k < kDelays; ++k) {
        const double feet = _lengths[k] / (SR / kSpeedOfSound);
        const int index = std::min(static_cast<int>(feet * 512 / 300), 511);
        const double g = _airCurve[index];
        _units[k].lowpass.b = g;
        _units[k].lowpass.a = (1 - g) * d;
    }
}

void BASE::set_allpass()
{
    _allpasses[0].length = 180;
    _allpasses[1].length = 183;
    for (Allpass& allpass : _allpasses)
        allpass.gain = 0.72;
}

void BASE::set_random()
{
    for (int k = 0; k < kDelays; ++k) {
        DelayUnit& unit = _units[k];
        unit.wobble = {.amp = rnd_pcnt[k] * SR * 0.5,
                       .freq = 512 * rnd_freq[k] / SR,
                       .phase = 1,
                       .offset = 0,
                       .value = seed[k],
                       .slope = 0};
    }
}

void BASE::alloc_delays()
{
    _tapLine.assign(static_cast<size_t>(m_tapsize), 0);
    for (DelayUnit& unit : _units)
        unit.line.assign(static_cast<size_t>(_lineLength), 0);
}

void BASE::rvb_reset()
{
    for (DelayUnit& unit : _units) {
        unit.inputSum = unit.output = unit.lowpass.state = 0;
        unit.write = 0;
        std::ranges::fill(unit.line, 0);
    }
    for (Allpass& allpass : _allpasses) {
        allpass.ring.fill(0);
        allpass.write = 0;
    }
    std::ranges::fill(_tapLine, 0);
    for (auto& receiver : _taps)
        for (Tap& tap : receiver)
            tap.wall.state = 0;
}

void BASE::RVB(const double* in, double* out)
{
    const double left = in[0], right = in[1];
    RVB(&left, &right, &out[0], &out[1], 1);
}

void BASE::RVB(const double* inL, const double* inR, double* outL, double* outR, int count)
{
    for (int start = 0; start < count; start += _rvbBlock) {
        const int n = std::min(_rvbBlock, count - start);
        rvbBlock(inL ? inL + start : nullptr, inR ? inR + start : nullptr, outL + start,
                 outR + start, n);
    }
}

// Frame by frame, each line is written and then read at least _rvbBlock samples back, and the
// feedback enters a frame late. So within a block all reads find samples from before it: the
// outputs of every frame can come first, and the writes after, with the same results.
void BASE::rvbBlock(const double* inL, const double* inR, double* outL, double* outR, int n)
{
    LineOutputs outs;
    readLines(n, outs);
    writeLines(inL, inR, n, outs);
    matrix_mix();
    for (int side = 0; side < 2; ++side)
        diffuse(side, outs, n, side == 0 ? outL : outR);
}

// Each line's output at every frame of the block, after the output it ended the last one with.
void BASE::readLines(int n, LineOutputs& outs)
{
    const int length = _lineLength;
    for (int k = 0; k < kDelays; ++k) {
        DelayUnit& unit = _units[k];
        double* y = outs[k].data();
        y[0] = unit.output;
        int write = unit.write;
        double state = unit.lowpass.state;
        const double a = unit.lowpass.a, b = unit.lowpass.b;
        const double* line = unit.line.data();
        // A copy in registers: the stores to y might otherwise alias it.
        BASE::Wobble wobble = unit.wobble;
        const double base = _lengths[k];
        for (int i = 0; i < n; ++i) {
            if (write >= length)
                write = 0;
            const int written = write++;
            const double delay = std::max(base + randi(wobble), 1.0);
            const int whole = static_cast<int>(delay);
            int r = written - whole;
            if (r < 0)
                r += length;
            const int before = r > 0 ? r - 1 : length - 1;
            const double sample = line[r] + (line[before] - line[r]) * (delay - whole);
            y[i + 1] = state = a * sample + b * state;
        }
        unit.lowpass.state = state;
        unit.wobble = wobble;
    }
}

// Writes each frame's input and the matrix's feedback of the frame before into the lines.
void BASE::writeLines(const double* inL, const double* inR, int n, const LineOutputs& outs)
{
    const int length = _lineLength;
    for (int k = 0; k < kDelays; ++k) {
        DelayUnit& unit = _units[k];
        const double* in = k < 6 ? inL : inR;
        int write = unit.write;
        double* line = unit.line.data();
        for (int i = 0; i < n; ++i) {
            double feedback = 0;
            for (int c = 0; c < unit.connections; ++c)
                feedback += unit.gains[c] * outs[unit.sources[c]][i];
            if (write >= length)
                write = 0;
            line[write++] = (in ? in[i] : 0) + feedback;
        }
        unit.write = write;
        unit.output = outs[k][n];
    }
}

// One side's six lines, summed and spread by its allpass.
void BASE::diffuse(int side, const LineOutputs& outs, int n, double* out)
{
    Allpass& allpass = _allpasses[side];
    const int slots = allpass.length + 1;
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        for (int k = side * 6; k < side * 6 + 6; ++k)
            sum += outs[k][i + 1];
        int read = allpass.write - allpass.length;
        if (read < 0)
            read += slots;
        const double o = allpass.ring[read];
        const double e = allpass.gain * (sum - o);
        allpass.ring[allpass.write] = sum + e;
        allpass.write = allpass.write + 1 < slots ? allpass.write + 1 : 0;
        out[i] = e + o;
    }
}

void BASE::matrix_mix()
{
    for (DelayUnit& unit : _units) {
        double sum = 0;
        for (int c = 0; c < unit.connections; ++c)
            sum += unit.gains[c] * _units[unit.sources[c]].output;
        unit.inputSum = sum;
    }
}

}  // namespace vornic
