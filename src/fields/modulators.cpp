/*
 * Makes control signals that advance one step per real read: a wavetable oscillator and a random
 * generator that holds its draws. Both read their parameter fields first, then lock, update the
 * oscillator and step it.
 */
#include "fields/modulators.h"

#include "base/numeric.h"

#include <algorithm>

namespace vornic {

LFOPField::LFOPField(double controlRate, Ref<PField> wave, Ref<PField> frequency, Reader read)
    : SingleValuePField(0), _wave(dependOn(std::move(wave))),
      _frequency(dependOn(std::move(frequency))), _read(read),
      _oscillator(static_cast<float>(controlRate), static_cast<float>(_frequency->doubleValue(0)),
                  _wave->table())
{
}

double LFOPField::doubleValue(double percent)
{
    // Past the end of the note, the frequency stays at its final value.
    const double frequency = _frequency->doubleValue(std::min(percent, 1.0));
    std::scoped_lock lock(_mutex);
    _oscillator.setfreq(static_cast<float>(frequency));
    return (_oscillator.*_read)();
}

double LFOPField::peek(double) const
{
    std::scoped_lock lock(_mutex);
    // Stepping a copy shows the next value, at the frequency last set, without moving the
    // oscillator.
    Ooscil copy = _oscillator;
    return (copy.*_read)();
}

RandomOscil::RandomOscil(Ref<Random> generator, double controlRate, double frequency)
    : _generator(std::move(generator)), _controlRate(controlRate)
{
    setfreq(frequency);
}

void RandomOscil::setfreq(double frequency)
{
    // The sign is ignored: 1000 reads a second at a frequency of 4 or -4 gives 250.
    _period = saturate(_controlRate / std::abs(frequency));
}

double RandomOscil::next()
{
    // The count is compared with the current period, so a new frequency takes effect in the middle
    // of a hold.
    if (_counter < _period) {
        ++_counter;
        return _value;
    }
    _counter = 0;
    return _value = _generator->value();
}

RandomPField::RandomPField(double controlRate, Ref<Random> generator, Ref<PField> frequency,
                           Ref<PField> min, Ref<PField> max, Ref<PField> mid, Ref<PField> tight)
    : SingleValuePField(0), _frequency(dependOn(std::move(frequency))),
      _min(dependOn(std::move(min))), _max(dependOn(std::move(max))),
      _mid(dependOn(std::move(mid))), _tight(dependOn(std::move(tight))),
      _oscillator(std::move(generator), controlRate, _frequency->doubleValue(0))
{
}

double RandomPField::doubleValue(double percent)
{
    const auto read = [at = std::min(percent, 1.0)](const Ref<PField>& field) {
        // A parameter field that is absent counts as 0.
        return field ? field->doubleValue(at) : 0;
    };
    const double min = read(_min), max = read(_max), mid = read(_mid), tight = read(_tight);
    const double frequency = read(_frequency);

    std::scoped_lock lock(_mutex);
    // Set before the step, so that a draw made now uses them. A held value is not rescaled.
    _oscillator.generator().setRange(min, max);
    _oscillator.generator().setFocus(mid, tight);
    _oscillator.setfreq(frequency);
    return setValue(_oscillator.next());  // kept for peek()
}

}  // namespace vornic
