/*
 * Turns a table of gains into the taps of a symmetric FIR filter. The band edges are settled
 * first, the gains are then stretched over 0 to half the rate, and sums of cosines give the taps.
 * A new design overwrites the taps but keeps the input history.
 */
#include "dsp/objlib/NZero.h"

#include "dsp/lookup.h"

#include <algorithm>
#include <cstdio>

namespace vornic {
namespace {

/// Resamples the table as if its end values padded it to `total` entries, `before` of them ahead.
std::vector<double> resamplePadded(std::span<const double> table, double before, double total,
                                   int count)
{
    // A count of 0 or less gives an empty result, and the division by count is never reached.
    std::vector<double> values(std::clamp(count, 0, kMaxAllocation));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = interpolateAt(table, i * (total / count) - before);
    return values;
}

}  // namespace

std::vector<double> resample_functable(std::span<const double> table, int count)
{
    return resamplePadded(table, 0, table.size(), count);
}

NZero::NZero(double rate, int order)
    : _rate(rate), _coefficients(std::clamp(order, 1, kMaxOrder)),
      _history(2 * _coefficients.size())
{
}

bool NZero::designFromFunctionTable(std::span<const double> gains, double low, double high)
{
    if (gains.size() < 2 || !(low >= 0 && high >= 0))
        return false;

    const double nyquist = _rate / 2;
    if (high == 0)
        high = nyquist;
    if (low == high) {
        std::fputs("designFromFunctionTable: low == high! Setting to full range.\n", stderr);
        low = 0;
        high = nyquist;
    } else if (low > high) {
        std::fputs("designFromFunctionTable: low > high! Setting high to Nyq.\n", stderr);
        high = nyquist;
    }

    // The whole range up to nyquist, measured in table entries. With nyquist 22050, ten gains from
    // 5512.5 to 16537.5 Hz make total 20 and before 5, so five entries on either side repeat an
    // end gain.
    const double total = std::max(std::trunc(nyquist / (high - low) * gains.size() + 0.5), 0.0);
    const double before = std::trunc(low / nyquist * total + 0.5);
    const int points = (static_cast<int>(_coefficients.size()) + 1) / 2;
    designFromResponse(resamplePadded(gains, before, total, points));
    return true;
}

// Frequency sampling: each tap is a sum of cosines, one to a point of the response.
void NZero::designFromResponse(std::span<const double> response)
{
    const size_t order = _coefficients.size();
    // So few taps have a single response point, and share its gain equally.
    if (order < 3) {
        std::ranges::fill(_coefficients, response[0] / order);
        return;
    }

    std::vector<double> cosines(2 * order);  // every angle is a multiple of π ÷ order
    for (size_t i = 0; i < cosines.size(); ++i)
        cosines[i] = std::cos(kPi * i / order);

    for (size_t j = 0; j < response.size(); ++j) {
        // Twice the tap's distance from the centre: 4, 2 and 0 for order 5. It is below order, so
        // one subtraction is enough to wrap the angle.
        const size_t step = order - 1 - 2 * j;
        double sum = response[0] / 2;
        for (size_t k = 1, angle = 0; k < response.size(); ++k) {
            angle += step;
            angle -= angle < cosines.size() ? 0 : cosines.size();
            sum += response[k] * cosines[angle];
        }
        _coefficients[j] = _coefficients[order - 1 - j] = 2 * sum / order;
    }
}

void NZero::setZeroCoeffs(std::span<const double> coefficients)
{
    // With fewer coefficients than taps, the remaining taps keep their values.
    std::copy_n(coefficients.begin(), std::min(coefficients.size(), _coefficients.size()),
                _coefficients.begin());
}

float NZero::getFrequencyResponse(float fraction) const
{
    const int order = static_cast<int>(_coefficients.size());
    // Less i + 1, this is a tap's distance from the centre: 2 and 1 for order 5. Doubling the sum
    // accounts for the mirrored half.
    const float middle = (order + 1) / 2.0f;
    float sum = 0;
    for (int i = 0; i < order / 2; ++i)
        sum += static_cast<float>(_coefficients[i] * std::cos((middle - i - 1) * kPi * fraction));
    return 2 * std::abs(sum);
}

void NZero::clear()
{
    std::ranges::fill(_history, 0);
    _lastOut = 0;
}

}  // namespace vornic
