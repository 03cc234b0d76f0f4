/*
 * Runs each value of an inner field through a conversion, a constraint, a smoother, a delay or a
 * file writer. A real read goes through filter() to step(), which may advance the filter's state;
 * peek() goes to result(), which works on a copy of that state or only looks at it. Fields are
 * read before the mutex is taken, and the state is touched only while it is held.
 */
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
    // The ends are separate cases so that they are exact, free of rounding. Otherwise a value of 3
    // with target 5 and strength 0.25 gives 3.5.
    return strength == 0 ? value : strength == 1 ? target : value + strength * (target - value);
}

/// The lag field runs from 0 to 100, the filter's lag from 0 to 1.
void setLag(OonepoleTrack& lowpass, double lag)
{
    lowpass.setlag(static_cast<float>(lag * kPercent));
}

float smooth(OonepoleTrack& lowpass, double value, double lag)
{
    setLag(lowpass, lag);
    return lowpass.next(static_cast<float>(value));
}

/// The setting for a delay line, which delays by one read less than that.
double lagFor(double time, double controlRate)
{
    // At 1000 reads a second, 0.01 seconds gives 10.5, a delay of 9.5 reads. The lower limit of 1
    // turns a time of 0 or less into no delay.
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
    // The parameter fields may differ in length from the inner field, so they are read by
    // position: index 2 of 5 becomes 0.5.
    return filter(_inner->doubleValue(index), percentAt(index));
}

double FilterPField::doubleValue(double percent)
{
    return filter(_inner->doubleValue(percent), percent);
}

double FilterPField::filter(double value, double percent)
{
    // Read in a statement of its own to fix the order. As two arguments of one call, the fields
    // could be read in either order, which matters if they share state such as a random stream.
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
    // Moves -1 to 1 onto 0 to 1 first: with a range of 10 to 20, an input of 0 becomes 0.5 and
    // then 15. Inputs beyond the ends are not clipped.
    return UnipolarSource((value + 1) * 0.5, min, max);
}

double QuantizePField::quantizeValue(double value, double quantum)
{
    // Without this, the division would give infinity or NaN, and the product with 0 would be NaN.
    if (quantum == 0)
        return value;
    const double multiple = quantum * std::round(std::abs(value / quantum));
    return value < 0 ? -multiple : multiple;
}

ConverterPField::Conversion ConverterPField::named(std::string_view name)
{
    // The lambdas narrow their argument to float and return double, as the shared pointer type
    // demands. They capture nothing, or they could not become plain function pointers.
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
    // The caller must catch this null, because ConverterPField calls its conversion without a
    // check.
    return nullptr;
}

double Constrainer::next(double input, double strength)
{
    // The start value of `_lastInput` makes an ordinary first input search. In a table of 0, 4 and
    // 7, an input of 5 finds 4, and strength 0.5 then gives 4.5. Strength is applied on every
    // call, so it can change while the target stays.
    if (input != _lastInput && !_table.empty()) {
        const auto distance = [=](double candidate) { return std::abs(candidate - input); };
        _target = *std::ranges::min_element(_table, {}, distance);  // the earlier of two as near
    }
    _lastInput = input;
    return _table.empty() ? input : pull(input, _target, strength);
}

double Mapper::position(double input) const
{
    // Inputs outside the range take the table's ends. From 100 to 300, an input of 150 reads at
    // 0.25; a table value of 0.5 there comes out as 200.
    return confine((input - _min) / _range, 0, 1);
}

double Mapper::next(double input)
{
    if (std::scoped_lock lock(_mutex); input == _lastInput)
        return _lastOutput;
    // The table may be built on a bus whose field is built on this one: no lock while it is read.
    const double output = _table->doubleValue(position(input)) * _range + _min;
    // Input and output are stored under one lock, so they always belong together. Threads that
    // miss at the same time each read the table, and the last to store wins.
    std::scoped_lock lock(_mutex);
    _lastInput = input;
    return _lastOutput = output;
}

double Mapper::peek(double input) const
{
    return _table->peek(position(input)) * _range + _min;
}

ConstrainPField::ConstrainPField(Ref<PField> inner, Ref<PField> table, Ref<PField> strength)
    : FilterPField(std::move(inner), std::move(strength)), _table(dependOn(std::move(table))),
      _constrainer(_table->table().data(), static_cast<int>(_table->table().size()))
{
}

double ConstrainPField::result(double value, double strength, double) const
{
    std::scoped_lock lock(_mutex);
    // The copy takes the search result, so a peek leaves the remembered input and target alone.
    // Its span still points to the same array.
    Constrainer copy = _constrainer;
    return copy.next(value, strength);
}

double ConstrainPField::step(double value, double strength, double)
{
    std::scoped_lock lock(_mutex);
    return _constrainer.next(value, strength);
}

SmoothPField::SmoothPField(Ref<PField> inner, double controlRate, Ref<PField> lag,
                           double initialValue)
    : FilterPField(std::move(inner), lag), _lowpass(static_cast<float>(controlRate))
{
    _lowpass.sethist(static_cast<float>(initialValue));
    updateCutoffFreq(0.0);
}

void SmoothPField::updateCutoffFreq(double percent)
{
    // Read before locking: if the lag field led back to this one, the same thread would lock the
    // mutex twice.
    const double lag = _first->doubleValue(percent);
    std::scoped_lock lock(_mutex);
    setLag(_lowpass, lag);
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
    // The literal 0 is an int, so this picks the overload by index. It is a real read, and an
    // inner field with state advances by one.
    _line.fill(_inner->doubleValue(0));
}

double DelayPField::result(double, double, double) const
{
    std::scoped_lock lock(_mutex);
    return _line.last();
}

void DelayPField::setTime(double time)
{
    // `_time` starts at the lowest double, so the first ordinary time always sets the line.
    if (time != _time)
        _line.setdelay(lagFor(_time = time, _controlRate));
}

void DelayPField::updateDelayTime(double percent)
{
    const double time = _first->doubleValue(percent);
    std::scoped_lock lock(_mutex);
    setTime(time);
}

double DelayPField::step(double value, double time, double)
{
    std::scoped_lock lock(_mutex);
    setTime(time);
    return _line.next(static_cast<float>(value));
}

DataFileWriterPField::DataFileWriterPField(Ref<PField> inner, const char* path, bool clobber,
                                           int controlRate, int fileRate, int format, bool swap)
    : FilterPField(std::move(inner)), _file(std::make_shared<DataFile>(path, controlRate))
{
    // The header is written only if the file opened. After either failure the field merely passes
    // values on.
    if (_file->openFileWrite(clobber) != 0 || _file->writeHeader(fileRate, format, swap) != 0)
        _file.reset();
}

double DataFileWriterPField::step(double value, double, double)
{
    // The copied pointer keeps the file alive through the write, even if another read drops
    // `_file` meanwhile.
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
