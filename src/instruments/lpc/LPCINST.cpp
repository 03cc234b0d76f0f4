/*
 * Holds what a note needs to play an analysis period by period. init fixes the data set and the
 * settings before the instrument's localInit uses them, and configure then sizes the arrays. In
 * each run the instrument first plays what the last period left over, then fills _excitation,
 * calls filter and hands _out to playPeriod until the buffer is full. The filter states live on
 * between periods, so that the sound joins up.
 */
#include "instruments/lpc/LPCINST.h"

#include <cmath>

namespace vornic {

float WarpFilter::set(float warp, float* coeffs, int order)
{
    _order = order;
    if (order < 1)
        return 1;
    // Each step uses the coefficient just updated, so the order matters, and a second call on the
    // same frame would warp it twice. With {0.5, 0.25} and a warp of 0.5, the second becomes 0.5,
    // the gain 1 / (1 - 0.25) = 1.333 and _scale 0.75 * 1.333 = 1.
    for (int i = 1; i < order; ++i)
        coeffs[i] = coeffs[i - 1] * warp + coeffs[i];
    const float gain = 1 / (1 - coeffs[order - 1] * warp);
    _scale = (1 - warp * warp) * gain;
    return gain;
}

void WarpFilter::run(float* in, float warp, const float* coeffs, float* out, int count)
{
    const int order = _order;
    if (order < 1) {
        std::copy_n(in, count, out);
        return;
    }
    float* const s = _state.data();
    float y = _last;
    for (int i = 0; i < count; ++i) {
        float oldNext = s[order - 1];  // the old value of s[j + 1]
        s[order - 1] = y * _scale - warp * oldNext;
        // The walk goes down from the newest state because s[j] needs the new s[j + 1] as well as
        // its old value. With a warp of 0 it is a plain shift, which leaves the oldest output in
        // s[0].
        for (int j = order - 2; j >= 0; --j) {
            const float old = s[j];
            s[j] = oldNext + warp * (s[j + 1] - old);
            oldNext = old;
        }
        y = in[i];
        for (int k = 0; k < order; ++k)
            y += coeffs[k] * s[k];
        out[i] = in[i] = y;
    }
    _last = y;
}

namespace {

/// The state of the excitation noise, 1 at load; the audio thread owns it.
struct LPCNoise {
    uint32_t state = 1;
};

LPCNoise& noise()
{
    static LPCNoise generator;
    return generator;
}

}  // namespace

void lpcNoise(float amp, std::span<float> out)
{
    uint32_t x = noise().state;
    for (float& value : out) {
        x = x * 1103515245u + 12345u;
        // Bits 16 to 30 give 0 to 32767, hence -1 up to just below 1. From state 1 the first draw
        // is 16838, or about 0.028 times amp.
        value = amp * (static_cast<float>((x >> 16) & 32767) / 16384.0f - 1);
    }
    noise().state = x;
}

int LPCINST::init(double* p, int n)
{
    LPCprofile();
    if (!require(outputChannels() == 1, "Output file must have 1 channel only\n"))
        return kRefused;
    DataSet* data = nullptr;
    if (GetDataSet(&data) < 0)
        return refuse("No open dataset!\n");
    _data = data;
    _npoles = data->poles();
    _settings = GetLPCStuff();
    if (!localInit(p, n))
        return refuse("LocalInit failed.");
    _allPole = AllPoleState(_npoles);
    return nSamps();
}

int LPCINST::configure()
{
    _out.assign(arraySize(), 0);
    _excitation.assign(arraySize(), 0);
    return Processor::configure();
}

bool LPCINST::setFrames(double first, double last)
{
    _frame1 = saturate(first);
    const int frame2 = saturate(last);
    if (!require(frame2 - static_cast<double>(_frame1) >= 0,
                 "Ending frame must be > starting frame."))
        return false;
    // Past these the frame positions of a float lose their fractions, or the tables grow absurd.
    if (!require(_frame1 >= 0, "The first frame must not be negative.") ||
        !require(frame2 < (1 << 20), "The last frame is beyond any analysis (%d).", frame2))
        return false;
    // Both ends count: frames 10 to 19 are 10 frames, and equal ends give one.
    _framesInRange = static_cast<float>(frame2 - _frame1 + 1);
    _framePosition = static_cast<float>(_frame1);
    return true;
}

bool LPCINST::readFrame(float position)
{
    if (_data->getFrame(position, _frame.data(), false) == 0)
        return true;
    if (_endWarning.first())
        _data->getFrame(position, _frame.data(), true);
    return false;
}

void LPCINST::filter(float warp, int length)
{
    const std::span<float> out(_out.data(), length);
    if (_warp != 0)
        _warpFilter.run(_excitation.data(), warp, coefficients(), out.data(), length);
    else
        ballpole(std::span(_excitation.data(), length), _allPole,
                 std::span(coefficients(), _npoles), out);
    if (_resonOn)
        bresonz(out, _resonator, out);
    // An unstable frame grows without bound and stays there: start afresh rather than pass it on.
    if (!std::isfinite(out.back())) {
        std::ranges::fill(out, 0);
        std::ranges::fill(_allPole.history, 0);
        _resonator = {};
        // This clears the order too, so WarpFilter::set has to run before the next warped period,
        // as it does for each frame.
        _warpFilter = {};
    }
}

int LPCINST::playLeftover(float gain)
{
    const int n = std::min(_leftover, framesToRun());
    float* from = _out.data() + _leftoverOffset;
    if (gain != 1)
        std::for_each(from, from + n, [gain](float& x) { x *= gain; });
    rtbaddout(from, n);
    increment(n);
    _leftoverOffset += n;
    _leftover -= n;
    return n;
}

void LPCINST::playPeriod(int length, int& done)
{
    const int n = std::min(length, framesToRun() - done);
    rtbaddout(_out.data(), n);
    increment(n);
    done += length;
    if (done > framesToRun()) {
        // A period of 300 that starts at 900 in a buffer of 1024 plays 124 samples. `done` becomes
        // 1200, and the 176 left over start at offset 124.
        _leftover = done - framesToRun();
        _leftoverOffset = length - _leftover;
    }
}

void LPCINST::playSilence(int done)
{
    std::ranges::fill(_excitation, 0);
    _leftover = 0;
    for (int left = framesToRun() - done; left > 0;) {
        const int n = std::min(left, static_cast<int>(_excitation.size()));
        rtbaddout(_excitation.data(), n);
        increment(n);
        left -= n;
    }
}

}  // namespace vornic
