/*
 * Passes a read on to another place in the wrapped field or to one of two tables, or draws into
 * the table while being read. The index wrappers compute a place that may overshoot, and their
 * base class confines it. The joined field sends a read to the part it falls in. Drawing goes
 * through store() when a value is read, while peek() only tells whether a read would draw.
 */
#include "fields/tableWrappers.h"

#include "base/numeric.h"

#include <algorithm>

namespace vornic {
namespace {

/// Like wrapPhase, but a position that has run a whole number of periods is at the end, not at 0.
double wrapToEnd(double position, double period)
{
    // A loop factor of 2 at percent 1 gives position 2, which wraps to 0 and becomes 1, so the
    // last read gets the end of the inner field instead of its start.
    const double wrapped = wrapPhase(position, period);
    return position > 0 && wrapped == 0 ? period : wrapped;
}

}  // namespace

double ModifiedIndexPFieldWrapper::doubleValue(int index)
{
    // The lower bound is applied last, so an empty field, whose last index would be -1, is asked
    // for index 0.
    return _inner->doubleValue(std::max(std::min(innerIndex(index), _length - 1), 0));
}

double ModifiedIndexPFieldWrapper::doubleValue(double percent)
{
    return _inner->doubleValue(confine(innerPercent(percent), 0, 1));
}

double ModifiedIndexPFieldWrapper::peek(double percent) const
{
    return _inner->peek(confine(innerPercent(percent), 0, 1));
}

LoopedPField::LoopedPField(Ref<PField> inner, double factor)
    : ModifiedIndexPFieldWrapper(std::move(inner)), _factor(factor)
{
}

int LoopedPField::innerIndex(int index) const
{
    return static_cast<int>(wrapPhase(std::trunc(index * _factor), _length));
}

double LoopedPField::innerPercent(double percent) const
{
    return wrapToEnd(percent * _factor, 1);
}

ShiftPField::ShiftPField(Ref<PField> inner, int shift)
    : ModifiedIndexPFieldWrapper(std::move(inner)), _shift(shift)
{
}

int ShiftPField::innerIndex(int index) const
{
    return static_cast<int>(wrapPhase(index - _shift, _length));
}

double ShiftPField::innerPercent(double percent) const
{
    // With 5 values and a shift of 1, percent 0 gives -1, wraps to 4 and is divided by 4, so
    // reading starts on the last value. The caller confines results above 1. A single value would
    // divide by 0.
    return _length > 1 ? wrapToEnd(percent * _length - _shift, _length) / (_length - 1) : 0;
}

ConcatTablePField::ConcatTablePField(Ref<PField> first, Ref<PField> second)
    : PFieldWrapper(std::move(first)), _second(dependOn(std::move(second))),
      _total(saturate(static_cast<double>(_length) + _second->values()))
{
    const auto head = _inner->table(), tail = _second->table();
    // Without both full arrays nothing is joined, and reads still work because they go to the two
    // parts.
    if (_total > kMaxAllocation || std::ssize(head) + std::ssize(tail) != _total)
        return;
    _joined.resize(_total);
    std::ranges::copy(tail, std::ranges::copy(head, _joined.begin()).out);
}

std::pair<PField*, double> ConcatTablePField::locate(double percent) const
{
    // With 300 and 100 values the split is 0.75, and percent 0.875 lands halfway through the
    // second table.
    const double split = static_cast<double>(_length) / _total;
    percent = confine(percent, 0, 1);
    if (percent < split)
        return {_inner.get(), percent / split};
    return {_second.get(), (percent - split) / (1 - split)};
}

double ConcatTablePField::doubleValue(int index)
{
    return index < _length ? _inner->doubleValue(index)
                           : _second->doubleValue(std::min(index, _total - 1) - _length);
}

double ConcatTablePField::doubleValue(double percent)
{
    const auto [part, position] = locate(percent);
    return part->doubleValue(position);
}

double ConcatTablePField::peek(double percent) const
{
    const auto [part, position] = locate(percent);
    return part->peek(position);
}

void ConcatTablePField::store(int index, double value)
{
    _joined[index] = value;
    if (index < _length)
        _inner->store(index, value);
    else
        _second->store(index - _length, value);
}

DrawTablePField::DrawTablePField(Ref<PField> table, bool literal, Ref<PField> index,
                                 Ref<PField> value, Ref<PField> width)
    : PFieldWrapper(std::move(table)), _literal(literal), _index(dependOn(std::move(index))),
      _value(dependOn(std::move(value))), _width(dependOn(std::move(width)))
{
}

int DrawTablePField::places(double amount) const
{
    return saturate(_literal ? amount : amount * _length);
}

int DrawTablePField::center(double index) const
{
    // An index of 1 falls one place past the end and is brought back to the last value. The table
    // must not be empty, which both callers test first.
    return std::clamp(places(index), 0, _length - 1);
}

double DrawTablePField::doubleValue(double percent)
{
    const auto array = table();
    if (array.empty())
        return 0;
    const int at = center(_index->doubleValue(percent));
    const double value = _value->doubleValue(percent);
    if (array[at] == value)
        return 0;
    const int width = _width ? places(_width->doubleValue(percent)) : 0;
    if (width < 1)
        store(at, value);
    else
        drawSlopes(array, at, value, width / 2);
    return 1;
}

double DrawTablePField::peek(double percent) const
{
    const auto array = _inner->table();
    return !array.empty() && array[center(_index->peek(percent))] != _value->peek(percent);
}

void DrawTablePField::drawSlopes(std::span<const double> array, int at, double value, int halfWidth)
{
    const int low = std::max(at - halfWidth, 0), high = std::min(at + halfWidth, _length - 1);
    // Both slopes are fixed before the loop starts to overwrite the table. A value of 1 at place
    // 10 over zeros, with a half width of 4, rises by 0.25 a place, so place 7 gets 0.25 and place
    // 11 gets 0.75.
    const double start = array[low];
    const double rise = low < at ? (value - start) / (at - low) : 0;
    const double fall = at < high ? (array[high] - value) / (high - at) : 0;
    for (int i = low; i < high; ++i)
        store(i, i < at ? start + (i - low) * rise : i == at ? value : value + (i - at) * fall);
}

}  // namespace vornic
