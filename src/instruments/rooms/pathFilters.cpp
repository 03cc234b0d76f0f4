// The filters of each path: air absorption and loss with distance, the walls, and the microphone
// pattern or the head.
#include "dsp/firstOrder.h"
#include "instruments/rooms/BASE.h"

namespace vornic {
namespace {

/// Head filters for one ear, one per 15 degrees of the angle at which it hears the source: 33
/// points, symmetric about the middle one, which is the strongest. Row 6 (90 degrees, the ear's
/// own side) is measured; the others keep its shape scaled by how far their middle point lies
/// from 1, so that straight ahead is a plain impulse.
using FirRow = std::array<double, 33>;

const std::array<FirRow, 24>& FIRDATA()
{
    static const std::array<FirRow, 24> rows = [] {
        constexpr double kMiddle[24] = {1.0000, 1.1471, 1.2866, 1.4032, 1.4910, 1.5820,
                                        1.6488, 1.5758, 1.4186, 1.2368, 1.0776, 0.9435,
                                        0.8315, 0.7381, 0.6505, 0.5856, 0.5585, 0.5667,
                                        0.5926, 0.6037, 0.6178, 0.6574, 0.7443, 0.8661};
        constexpr double kSide[16] = {-0.0020, 0.0005,  0.0034,  -0.0006, -0.0057, -0.0039,
                                      -0.0262, -0.0528, 0.0180,  0.1114,  0.0725,  0.0415,
                                      0.0459,  -0.1761, -0.2835, 0.2279};
        std::array<FirRow, 24> table{};
        for (int r = 0; r < 24; ++r) {
            const double weight = std::min(std::abs(kMiddle[r] - 1) / (kMiddle[6] - 1), 1.0);
            table[r][16] = kMiddle[r];
            for (int i = 0; i < 16; ++i)
                table[r][i] = table[r][32 - i] = kSide[i] * weight;
        }
        return table;
    }();
    return rows;
}

constexpr int g_Nterms[BASE::kTaps] = {33, 25, 25, 25, 25, 15, 15, 15, 15, 15, 15, 15, 15};

}  // namespace

void toneset(float rate, double cutoff, bool reset, PathFilter& filter)
{
    const double pole = poleForCutoff(std::abs(cutoff), rate);
    filter.a = 1 - pole;
    filter.b = cutoff < 0 ? -pole : pole;
    if (reset)
        filter.state = 0;
}

void setfir(int N, bool reset, double* coefficients, double* history, double angle)
{
    if (reset)
        std::fill_n(history, N, 0.0);
    const double r = wrapPhase(angle, kTwoPi) / (kPi / 12);
    const int k = std::min(static_cast<int>(r), 23);
    const double t = r - k;
    const int s = (33 - N) / 2;
    const FirRow &row = FIRDATA()[k], &next = FIRDATA()[(k + 1) % 24];
    for (int i = 0; i < N; ++i)
        coefficients[i] = row[s + i] + t * (next[s + i] - row[s + i]);
}

/// Each output is the sum, over k from 0 up, of coefficient k times the input k + 1 samples
/// earlier. The history holds the last N inputs, oldest first, behind which the block is laid out;
/// the sums then run across the block, term by term, in the same order for every output.
void fir(double* block, long, int N, const double* coefficients, double* history, int count)
{
    std::array<double, 33 + BASE::kMaxChunk> inputs;
    std::copy_n(history, N, inputs.begin());
    std::copy_n(block, count, inputs.begin() + N);
    std::fill_n(block, count, 0.0);
    for (int k = 0; k < N; ++k) {
        const double c = coefficients[k];
        const double* x = inputs.data() + N - 1 - k;
        for (int i = 0; i < count; ++i)
            block[i] += c * x[i];
    }
    std::copy_n(inputs.begin() + count, N, history);
}

void air(double* block, int count, PathFilter& filter)
{
    double y = filter.state;
    for (int i = 0; i < count; ++i)
        block[i] = y = filter.a * block[i] + filter.b * y;
    filter.state = y;
}

void wall(double* block, int count, PathFilter& filter)
{
    air(block, count, filter);
}

void scale(double* block, int count, double factor)
{
    for (int i = 0; i < count; ++i)
        block[i] *= factor;
}

void copyBuf(double* to, const double* from, int count)
{
    std::copy_n(from, count, to);
}

void addBuf(double* to, const double* from, int count)
{
    for (int i = 0; i < count; ++i)
        to[i] += from[i];
}

void BASE::airfil_set(bool reset)
{
    for (auto& receiver : _taps)
        for (Tap& tap : receiver) {
            // A path whose length is not a number (a source at an impossible place) counts as
            // the farthest that the curve knows.
            const double D = std::isnan(tap.distance) ? 300.0 : std::min(tap.distance, 300.0);
            const double i = std::clamp(511 * D / 300, 0.0, 511.0);
            const int whole = static_cast<int>(i);
            const double g =
                whole >= 511
                    ? _airCurve[511]
                    : _airCurve[whole] + (i - whole) * (_airCurve[whole + 1] - _airCurve[whole]);
            tap.air.a = (1 - g) / D;
            tap.air.b = g;
            if (reset)
                tap.air.state = 0;
        }
}

void BASE::set_walls(float absorption)
{
    const double cutoff = std::min(double(absorption / 10) * (absorption / 10) * SR / 2, SR / 2.0);
    for (auto& receiver : _taps)
        for (int k = 1; k < kTaps; ++k)
            toneset(SR, k <= 4 ? cutoff : 0.6 * cutoff, true, receiver[k].wall);
}

void BASE::mike_set()
{
    const double P = _room.mikePattern;
    for (auto& receiver : _taps)
        for (Tap& tap : receiver)
            tap.gain = P * std::cos(tap.angle - _room.mikeAngle) + (1 - P);
}

void BASE::earfil_set(bool reset)
{
    for (auto& receiver : _taps)
        for (int k = 0; k < kTaps; ++k) {
            Tap& tap = receiver[k];
            if (tap.terms != g_Nterms[k]) {
                tap.terms = g_Nterms[k];
                tap.coefficients.assign(static_cast<size_t>(tap.terms), 0);
                tap.history.assign(static_cast<size_t>(tap.terms), 0);
            }
            setfir(tap.terms, reset, tap.coefficients.data(), tap.history.data(), tap.angle);
        }
}

}  // namespace vornic
