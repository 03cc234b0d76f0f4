#include "dsp/toolkit/Bowed.h"

namespace vornic::toolkit {

Bowed::Bowed(double lowestFrequency)
    : Model("Bowed"), _neck(0, lengthFor(lowestFrequency)),
      _bridge(0, lengthFor(lowestFrequency) / 2), _stringFilter(0.6 - 2205 / Toolkit::sampleRate())
{
    _stringFilter.setGain(0.95);
    _body.setResonance(500, 0.85, true);
    _body.setGain(0.2);
    setFrequency(kDefaultFrequency);
}

void Bowed::noteOn(double frequency, double amplitude)
{
    startBowing(amplitude, 0);
    setFrequency(frequency);
}

void Bowed::setBowPosition(double position)
{
    _beta = 0.027236 + 0.2 * position;
    divideString();
}

void Bowed::clear()
{
    _neck.clear();
    _bridge.clear();
}

}  // namespace vornic::toolkit
