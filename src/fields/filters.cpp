#include "fields/filters.h"

#include "base/numeric.h"
#include "dsp/procedural/amplitude.h"
#include "dsp/procedural/pitch.h"

#include <algorithm>

namespace vornic {
namespace {

constexpr double kPercent = 0.01;

double pull(double value, double target, double strength)
{
    return strength == 0 ? value : strength == 1 ? target : value + strength * (target - value);
}

float smooth(OonepoleTrack& lowpass, double value, double lag)
{
    lowpass.setlag(static_cast<float>(lag * kPercent));
    return lowpass.next(static_cast<float>(value));
}

/// The setting for a delay line, which delays by one read less than that.
double lagFor(double time, double controlRate)
{
    return confine(controlRate * time + 0.5, 1, DelayPField::kLongestDelay + 1);
}

/// A second, or more if the times that can be foreseen need it: growing would allocate, and would
/// leave a gap in the values.
int lineLength(PField& time, double controlRate)
{
    double longest = std::max(1.0, time.peek(0));
    for (double seconds : time.table())
        longest = std::max(longest, seconds);
    return static_cast<int>(lagFor(longest, controlRate)) + 2;
}

}  // namespace

FilterPField::FilterPField(Ref<PField> inner, Ref<PField> first, Ref<PField> second)
    : PFieldWrapper(std::move(inner)), _first(dependOn(std::move(first))),
      _second(dependOn(std::move(second)))
{
}

double FilterPField::doubleValue(int index)
{
    return filter(_inner->doubleValue(index), percentAt(index));
}

double FilterPField::doubleValue(double percent)
{
    return filter(_inner->doubleValue(percent), percent);
}

double FilterPField::filter(double value, double percent)
{
    const double first = _first ? _first->doubleValue(percent) : 0;
    return step(value, first, _second ? _second->doubleValue(percent) : 0);
}

double FilterPField::peek(double percent) const
{
    return result(_inner->peek(percent), _first ? _first->peek(percent) : 0,
                  _second ? _second->peek(percent) : 0);
}

double RangePField::UnipolarSource(double value, double min, double max)
{
    return value * (max - min) + min;
}

double RangePField::BipolarSource(double value, double min, double max)
{
    return UnipolarSource((value + 1) * 0.5, min, max);
}

double QuantizePField::result(double value, double quantum, double) const
{
    if (quantum == 0)
        return value;
    const double multiple = quantum * std::round(std::abs(value / quantum));
    return value < 0 ? -multiple : multiple;
}

ConverterPField::Conversion ConverterPField::named(std::string_view name)
{
    static constexpr std::pair<std::string_view, Conversion> kConversions[] = {
        {"ampdb", [](double decibels) { return ampdb(static_cast<float>(decibels)); }},
        {"dbamp", [](double amplitude) { return dbamp(static_cast<float>(amplitude)); }},
        {"boost", [](double pan) -> double { return boost(static_cast<float>(pan)); }},
        {"cpsoct", cpsoct},
        {"octcps", octcps},
        {"pchoct", pchoct},
        {"octpch", octpch},
        {"cpspch", cpspch},
        {"pchcps", pchcps},
        {"midipch", midipch},
        {"pchmidi", pchmidi},
        {"midicps", midicps},
        {"cpsmidi", cpsmidi},
        {"midioct", midioct},
        {"octmidi", octmidi},
    };
    for (const auto& [known, conversion] : kConversions)
        if (known == name)
            return conversion;
    return nullptr;
}

double LookupPField::remembered(double input, auto lookUp)
{
    if (std::scoped_lock lock(_mutex); input == _lastInput)
        return _lastResult;
    const double found = lookUp();
    std::scoped_lock lock(_mutex);
    _lastInput = input;
    return _lastResult = found;
}

double ConstrainPField::nearest(double value) const
{
    const auto table = _table->table();
    const auto distance = [=](double candidate) { return std::abs(candidate - value); };
    return table.empty() ? value : *std::ranges::min_element(table, {}, distance);
}

double ConstrainPField::result(double value, double strength, double) const
{
    return pull(value, nearest(value), strength);
}

double ConstrainPField::step(double value, double strength, double)
{
    return pull(value, remembered(value, [&] { return nearest(value); }), strength);
}

double MapPField::position(double value) const
{
    return confine((value - _min) / _range, 0, 1);
}

double MapPField::result(double value, double, double) const
{
    return _table->peek(position(value)) * _range + _min;
}

double MapPField::step(double value, double, double)
{
    return remembered(value, [&] { return _table->doubleValue(position(value)) * _range + _min; });
}

SmoothPField::SmoothPField(Ref<PField> inner, double controlRate, Ref<PField> lag,
                           double initialValue)
    : FilterPField(std::move(inner), lag), _lowpass(static_cast<float>(controlRate))
{
    _lowpass.sethist(static_cast<float>(initialValue));
    _lowpass.setlag(static_cast<float>(lag->doubleValue(0.0) * kPercent));
}

double SmoothPField::result(double value, double lag, double) const
{
    std::scoped_lock lock(_mutex);
    OonepoleTrack copy = _lowpass;
    return smooth(copy, value, lag);
}

double SmoothPField::step(double value, double lag, double)
{
    std::scoped_lock lock(_mutex);
    return smooth(_lowpass, value, lag);
}

DelayPField::DelayPField(Ref<PField> inner, double controlRate, Ref<PField> time)
    : FilterPField(std::move(inner), time), _controlRate(controlRate),
      _line(lineLength(*time, controlRate))
{
    _line.fill(_inner->doubleValue(0));
}

double DelayPField::result(double, double, double) const
{
    std::scoped_lock lock(_mutex);
    return _line.last();
}

double DelayPField::step(double value, double time, double)
{
    std::scoped_lock lock(_mutex);
    if (time != _time)
        _line.setdelay(lagFor(_time = time, _controlRate));
    return _line.next(static_cast<float>(value));
}

DataFileWriterPField::DataFileWriterPField(Ref<PField> inner, const char* path, bool clobber,
                                           int controlRate, int fileRate, int format, bool swap)
    : FilterPField(std::move(inner)), _file(std::make_shared<DataFile>(path, controlRate))
{
    if (_file->openFileWrite(clobber) != 0 || _file->writeHeader(fileRate, format, swap) != 0)
        _file.reset();
}

double DataFileWriterPField::step(double value, double, double)
{
    const auto file = [this] {
        std::scoped_lock lock(_mutex);
        return _file;
    }();
    if (file && file->writeOne(value) != 0) {
        std::scoped_lock lock(_mutex);
        _file.reset();
    }
    return value;
}

}  // namespace vornic
