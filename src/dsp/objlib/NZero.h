#pragma once

#include "dsp/objlib/QXFilter.h"

#include <vornic/vornic.h>

#include <numeric>
#include <span>
#include <vector>

namespace vornic {

/// An FIR filter, silent until it is given coefficients.
class VORNIC_API NZero : public QXFilter {
public:
    /// The design takes time by the square of the order.
    static constexpr int kMaxOrder = 1 << 15;

    /// The order, which is the number of taps, is held to 1 to kMaxOrder.
    NZero(double rate, int order);

    /// Designs a linear-phase filter from gains spread evenly from `low` to `high` Hz (0 stands for
    /// half the rate); outside that band the end gains hold. False, and nothing changes, with fewer
    /// than two gains or a negative edge.
    bool designFromFunctionTable(std::span<const double> gains, double low = 0, double high = 0);

    /// Takes as many as there are taps, newest sample's first.
    void setZeroCoeffs(std::span<const double> coefficients);

    /// Has no effect: the coefficients alone set the level.
    void setGain(double) {}

    /// The gain of a designed filter at a fraction of the Nyquist frequency. The middle tap of an
    /// odd order is left out.
    float getFrequencyResponse(float fraction) const;

    void clear();

    double tick(double x)
    {
        const size_t order = _coefficients.size();
        _newest = (_newest > 0 ? _newest : order) - 1;
        _history[_newest] = _history[_newest + order] = x;
        return _lastOut = std::inner_product(_coefficients.begin(), _coefficients.end(),
                                             _history.begin() + _newest, 0.0);
    }

private:
    void designFromResponse(std::span<const double> response);

    double _rate;
    std::vector<double> _coefficients;
    std::vector<double> _history;  // twice over, so that the latest inputs always lie in one run
    size_t _newest = 0;
};

/// `count` values at even steps of size ÷ count through a table, by linear interpolation.
VORNIC_API std::vector<double> resample_functable(std::span<const double> table, int count);

}  // namespace vornic
