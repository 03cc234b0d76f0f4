// The table type "spline". The curve is worked out in single precision.
#include "base/messages.h"
#include "base/numeric.h"
#include "functions/tables/tableTypes.h"
#include "functions/tables/tableUtilities.h"

#include <algorithm>

namespace vornic {
namespace {

using Floats = std::vector<float>;

/// The equations below[i] x[i-1] + diagonal[i] x[i] + above[i] x[i+1] = right[i].
struct Tridiagonal {
    Floats below, diagonal, above;

    Floats solve(Floats right) const
    {
        Floats pivot = diagonal;
        for (size_t i = 1; i < right.size(); ++i) {
            const float factor = below[i] / pivot[i - 1];
            pivot[i] -= factor * above[i - 1];
            right[i] -= factor * right[i - 1];
        }
        right.back() /= pivot.back();
        for (size_t i = right.size() - 1; i-- > 0;)
            right[i] = (right[i] - above[i] * right[i + 1]) / pivot[i];
        return right;
    }
};

/// A cubic spline through three points or more, whose times ascend.
class Spline {
public:
    Spline(Floats times, Floats values)
        : _times(std::move(times)), _values(std::move(values)), _last(_times.size() - 1)
    {
        for (size_t i = 1; i < _last; ++i) {
            _inner.below.push_back(width(i));
            _inner.diagonal.push_back(2 * (width(i) + width(i + 1)));
            _inner.above.push_back(width(i + 1));
            _slopeChanges.push_back(6 * (slope(i + 1) - slope(i)));
        }
    }

    /// The second derivative at each end is `k` times that of its neighbour.
    void solveOpen(float k)
    {
        Tridiagonal system = _inner;
        system.diagonal.front() += k * width(1);
        system.diagonal.back() += k * width(_last);
        const Floats inner = system.solve(_slopeChanges);
        setBends(k * inner.front(), inner, k * inner.back());
    }

    /// Both ends share one second derivative. The inner ones depend on it linearly, and the
    /// equation of the point where the ends meet then settles it.
    void solveClosed()
    {
        const float first = width(1), last = width(_last);
        Floats coupling(_slopeChanges.size());
        coupling.front() += first;
        coupling.back() += last;
        coupling = _inner.solve(coupling);
        Floats inner = _inner.solve(_slopeChanges);

        const float end =
            (6 * (slope(1) - slope(_last)) - first * inner.front() - last * inner.back()) /
            (2 * (first + last) - first * coupling.front() - last * coupling.back());
        for (size_t i = 0; i < inner.size(); ++i)
            inner[i] -= end * coupling[i];
        setBends(end, inner, end);
    }

    /// About `length` samples, from the last point back to the first.
    std::vector<double> sampleBackwards(int length) const
    {
        std::vector<double> samples;
        for (size_t i = _last; i > 0; --i) {
            const float h = width(i);
            const float share = length * 1.001f * h / (_times.back() - _times.front());
            const int steps = std::clamp(saturate(share), 1, 2 * length);
            for (int j = 0; j < (i == 1 ? steps + 1 : steps); ++j) {
                const float a = static_cast<float>(j) / steps, b = 1 - a;
                const float sag = (a - a * a * a) * _bends[i - 1] + (b - b * b * b) * _bends[i];
                samples.push_back(a * _values[i - 1] + b * _values[i] - sag * h * h / 6);
            }
        }
        return samples;
    }

private:
    // Of the interval that ends at point i.
    float width(size_t i) const { return _times[i] - _times[i - 1]; }
    float slope(size_t i) const { return (_values[i] - _values[i - 1]) / width(i); }

    void setBends(float first, const Floats& inner, float last)
    {
        _bends = {first};
        _bends.insert(_bends.end(), inner.begin(), inner.end());
        _bends.push_back(last);
    }

    const Floats _times, _values;
    const size_t _last;
    Tridiagonal _inner;  // the equations of all points but the ends
    Floats _slopeChanges;
    Floats _bends;  // the second derivative at each point
};

}  // namespace

int buildSpline(Args args, std::vector<double>& table, const char* caller)
{
    constexpr size_t kFewestPoints = 3, kMostPoints = 1024;
    // After a string, the place of the end constant is passed over.
    const size_t leading = !args.empty() && args[0].isString() ? 2 : 1;
    const Args pairs = args.subspan(std::min(leading, args.size()));
    if (pairs.size() % 2 != 0)
        return die(caller, "Incomplete <time, value> pair.");
    if (pairs.size() < 2 * kFewestPoints)
        return die(caller, "Need at least 3 <time, value> pairs.");
    if (pairs.size() > 2 * kMostPoints)
        return die(caller, "Too many <time, value> pairs.");

    Floats times, values;
    for (size_t i = 0; i < pairs.size(); i += 2) {
        const float time = pairs[i].number();
        if (i > 0 && !(time > times.back()))
            return die(caller, "Times must be ascending.");
        times.push_back(time);
        values.push_back(pairs[i + 1].number());
    }

    Spline spline(std::move(times), std::move(values));
    if (args[0] == "closed")
        spline.solveClosed();
    else
        spline.solveOpen(args[0].number());

    table = resample_gen(spline.sampleBackwards(table.size()), table.size(), true);
    if (table.empty()) {
        die(caller, "Out of memory.");
        return VORNIC_PARAM_ERROR;
    }
    std::ranges::reverse(table);
    return 0;
}

}  // namespace vornic
