#include "dsp/toolkit/Sitar.h"

namespace vornic::toolkit {

Sitar::Sitar(double lowestFrequency)
    : Model("Sitar"), _delay(0.5 * lengthFor(lowestFrequency)), _targetDelay(_delay),
      _string(_delay, lengthFor(lowestFrequency))
{
}

void Sitar::noteOn(double frequency, double amplitude)
{
    setFrequency(frequency);
    _excitationGain = 0.1 * amplitude;
}

void Sitar::noteOff(double amplitude)
{
    const double gain = 1 - amplitude;
    _loopGain = checkedFraction(gain, _name, "Plucked, noteOff amplitude greater than 1.0!",
                                "Plucked: noteOff amplitude less than or zero!");
    if (gain > 1)
        _loopGain = 0.99999;
}

void Sitar::setFrequency(double frequency)
{
    frequency = checkedFrequency(frequency);
    _targetDelay = Toolkit::sampleRate() / frequency;
    _delay = _targetDelay * (1 + 0.05 * _noise.tick());
    tune(_string, _delay);
    _loopGain = std::min(0.9995, 0.995 + frequency * 0.0000005);
}

void Sitar::clear()
{
    _string.clear();
    _loopFilter.clear();
}

}  // namespace vornic::toolkit
