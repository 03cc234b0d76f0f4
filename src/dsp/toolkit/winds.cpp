/*
 * Sets up and tunes the blown models. Those with delay lines turn a frequency into a delay in
 * samples at the present rate and hand it to tune, the reed models after fitting it to _length;
 * BlowBotl moves a resonance instead. Each noteOn sets the frequency first, then derives the
 * pressure from the amplitude.
 */
#include "dsp/toolkit/winds.h"

#include "base/numeric.h"

namespace vornic::toolkit {

namespace {

constexpr double kSpeedOfSound = 347.23;  // metres per second, in warm breath
constexpr long kStubMaximum = 100;        // the longest delay of BlowHole's two fixed lines

/// A delay given in samples at 22050 Hz, at the present rate.
double stubDelay(double samples)
{
    return samples * Toolkit::sampleRate() / 22050;
}

}  // namespace

ReedWind::ReedWind(const char* name, double lowestFrequency, double reedSlope, double outputGain)
    : Wind(name), _length(lengthFor(lowestFrequency)), _reed(0.7, reedSlope),
      _outputGain(outputGain)
{
}

void ReedWind::noteOn(double frequency, double amplitude)
{
    setFrequency(frequency);
    // Amplitudes from 0 to 1 give pressures from 0.55 to 0.85.
    _peakPressure = 0.55 + 0.3 * amplitude;
    _outputGain = amplitude + 0.001;
}

double ReedWind::fitted(double delay) const
{
    // A high note can leave nothing once the fixed part is taken off: Clarinet at 20000 Hz and a
    // rate of 44100 gets 1.1 - 1.5, below 0. That, or a delay that is not a number, becomes
    // kShortestLoop.
    return delay > 0 ? std::min<double>(delay, _length) : kShortestLoop;
}

Clarinet::Clarinet(double lowestFrequency)
    : Cylinder("Clarinet", lowestFrequency), _bore(0.5 * _length, _length)
{
}

void Clarinet::setFrequency(double frequency)
{
    // Half a period less 1.5 samples: 441 Hz at a rate of 44100 gives 50 - 1.5 = 48.5.
    tune(_bore, fitted(Toolkit::sampleRate() / checkedFrequency(frequency) * 0.5 - 1.5));
}

void Clarinet::clear()
{
    _bore.clear();
    _filter.tick(0);
}

BlowHole::BlowHole(double lowestFrequency)
    : Cylinder("BlowHole", lowestFrequency), _toVent(stubDelay(5), kStubMaximum),
      _toTonehole(_length / 2, _length), _toBell(stubDelay(4), kStubMaximum)
{
    const double rate = Toolkit::sampleRate();

    const double hole = rate * 0.0084;
    _openTonehole = (hole - kSpeedOfSound) / (hole + kSpeedOfSound);
    _tonehole.setB1(-1);
    // Has to follow the line that computes _openTonehole, which setTonehole reads; setVent below
    // depends on _openVentGain in the same way.
    setTonehole(1);

    const double vent = 2 * rate * 0.105;
    _openVentGain = -kSpeedOfSound / (vent + kSpeedOfSound);
    _vent.setA1((kSpeedOfSound - vent) / (vent + kSpeedOfSound));
    _vent.setB1(1);
    setVent(0);
}

void BlowHole::setFrequency(double frequency)
{
    const double delay = Toolkit::sampleRate() / checkedFrequency(frequency) * 0.5 - 3.5;
    // The two fixed lines already hold part of the bore. At a rate of 44100 they take 10 and 8
    // samples, so 441 Hz leaves 46.5 - 18 = 28.5 for this one.
    tune(_toTonehole, fitted(delay - (_toVent.getDelay() + _toBell.getDelay())));
}

void BlowHole::setVent(double opening)
{
    _vent.setGain(confine(opening, 0, 1) * _openVentGain);
}

void BlowHole::setTonehole(double opening)
{
    constexpr double kClosed = 0.9995;
    // Blends from 0.9995 when closed to _openTonehole when open, which is about 0.032 at a rate of
    // 44100; half open gives about 0.516.
    const double coefficient =
        opening >= 1 ? _openTonehole : confine(opening, 0, 1) * (_openTonehole - kClosed) + kClosed;
    _tonehole.setA1(-coefficient);
    _tonehole.setB0(coefficient);
}

void BlowHole::clear()
{
    for (DelayL* line : {&_toVent, &_toTonehole, &_toBell})
        line->clear();
    _filter.tick(0);
    _tonehole.tick(0);
    _vent.tick(0);
}

Saxofony::Saxofony(double lowestFrequency)
    : ReedWind("Saxofony", lowestFrequency, 0.3, 0.3), _toBell(0, _length), _toTip(0, _length)
{
    divideBore(_length / 2);
}

void Saxofony::setFrequency(double frequency)
{
    divideBore(fitted(Toolkit::sampleRate() / checkedFrequency(frequency) - 3));
}

void Saxofony::setBlowPosition(double position)
{
    if (position == _position)
        return;
    _position = confine(position, 0, 1);
    // Divides the present total anew, so the position changes while the length of the whole bore
    // stays.
    divideBore(_toBell.getDelay() + _toTip.getDelay());
}

void Saxofony::divideBore(double delay)
{
    // At position 0.2, a delay of 100 becomes 80 and 20.
    tune(_toBell, (1 - _position) * delay);
    tune(_toTip, _position * delay);
}

void Saxofony::clear()
{
    _toBell.clear();
    _toTip.clear();
    _filter.tick(0);
}

Brass::Brass(double lowestFrequency) : Wind("Brass"), _tube(0.5, lengthFor(lowestFrequency))
{
    _lip.setGain(0.03);
    _dcBlocker.setBlockZero();
    setFrequency(kDefaultFrequency);
}

void Brass::noteOn(double frequency, double amplitude)
{
    setFrequency(frequency);
    _peakPressure = amplitude;
}

void Brass::setFrequency(double frequency)
{
    // Two periods plus 3 samples: 441 Hz at a rate of 44100 gives 203.
    tune(_tube, Toolkit::sampleRate() / checkedFrequency(frequency) * 2 + 3);
}

void Brass::setLip(double frequency)
{
    _lip.setResonance(frequency > 0 ? frequency : refuseFrequency("setLip", _lipReport), 0.997);
}

void Brass::clear()
{
    _tube.clear();
    _lip.clear();
    _dcBlocker.clear();
}

BlowBotl::BlowBotl() : Wind("BlowBotl")
{
    _dcBlocker.setBlockZero();
    setFrequency(500);
}

void BlowBotl::noteOn(double frequency, double amplitude)
{
    setFrequency(frequency);
    // Amplitudes from 0 to 1 give pressures from 1.1 to 1.3.
    _peakPressure = 1.1 + 0.2 * amplitude;
    _outputGain = amplitude + 0.001;
}

void BlowBotl::setFrequency(double frequency)
{
    _resonator.setResonance(checkedFrequency(frequency), 0.999, true);
}

}  // namespace vornic::toolkit
