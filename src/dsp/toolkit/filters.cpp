/*
 * Runs a filter of any order from two coefficient lists, each with a history of the same length.
 * The setters check a list before they store it; tick shifts both histories, sums over them and
 * keeps the result as the newest output.
 */
#include "dsp/toolkit/filters.h"

#include "base/messages.h"

namespace vornic::toolkit {

namespace {

void fail(const std::string& message)
{
    Toolkit::handleError(message.c_str(), ToolkitError::kFunctionArgument);
}

void checkLeading(Filter::Coefficients a)
{
    if (a[0] == 0)
        fail("Filter: a[0] coefficient cannot == 0!");
}

void load(std::vector<double>& coefficients, std::vector<double>& history,
          Filter::Coefficients values)
{
    coefficients.assign(values.begin(), values.end());
    if (history.size() != values.size())
        history.assign(values.size(), 0);
}

}  // namespace

void Filter::setCoefficients(Coefficients b, Coefficients a)
{
    if (b.empty() || a.empty())
        fail(formatted("Filter: nb (%d) and na (%d) must be >= 1!", int(b.size()), int(a.size())));
    // Comes before either list is loaded, so a refused call leaves the filter as it was.
    checkLeading(a);
    setNumerator(b);
    setDenominator(a);
}

void Filter::setNumerator(Coefficients b)
{
    if (b.empty())
        fail("Filter: nb (0) must be >= 1!");
    load(_b, _inputs, b);
}

void Filter::setDenominator(Coefficients a)
{
    if (a.empty())
        fail("Filter: na (0) must be >= 1!");
    checkLeading(a);
    load(_a, _outputs, a);
    _lastOut = _outputs[0];
    // Divides by the caller's a[0], as the stored one turns into 1 on the way: b = {1} and a = {2,
    // 1} become {0.5} and {1, 0.5}.
    for (double& coefficient : _b)
        coefficient /= a[0];
    for (double& coefficient : _a)
        coefficient /= a[0];
}

void Filter::clear()
{
    std::ranges::fill(_inputs, 0);
    std::ranges::fill(_outputs, 0);
    _lastOut = 0;
}

double Filter::tick(double input)
{
    std::shift_right(_inputs.begin(), _inputs.end(), 1);
    std::shift_right(_outputs.begin(), _outputs.end(), 1);
    _inputs[0] = _gain * input;

    double output = 0;
    for (size_t i = _b.size(); i-- > 0;)
        output += _b[i] * _inputs[i];
    // Stops at index 1, because slot 0 is the one this output is about to fill.
    for (size_t i = _a.size(); i-- > 1;)
        output -= _a[i] * _outputs[i];
    return _lastOut = _outputs[0] = output;
}

}  // namespace vornic::toolkit
