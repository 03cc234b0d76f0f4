#include "dsp/oclass/Ooscili.h"

#include "base/functionTables.h"

#include <cmath>

namespace vornic {

Ooscili::Ooscili(float rate, float frequency, std::span<const double> table)
    : _table(accepts(table) ? table : kSilentTable),
      _envelope(table.empty() ? kSilentTable : table), _rate(rate),
      _period(getlength() * kFracShift)
{
    init(frequency);
}

Ooscili::Ooscili(float rate, float frequency, int slot)
    : Ooscili(rate, frequency, fsize(slot) > 0 ? functionTable(slot) : std::span<double>())
{
}

void Ooscili::init(float frequency)
{
    _fixedPerHertz = static_cast<double>(getlength()) / _rate * kFracShift;
    _envelopeIncrement = (_envelope.size() - 1.0) / (_rate / frequency);
    setfreq(frequency);
    _phase = 0;
}

void Ooscili::setPhaseRadians(double radians)
{
    if (radians < 0)
        radians += kTwoPi;
    setphase(wrapPhase(radians / kTwoPi * getlength(), getlength()));
}

void Ooscili::fill(std::span<float> out)
{
    wide::Phasor phasor = this->phasor();
    wide::fill(phasor, out.data(), out.size());
    _phase = phasor.phase;
}

void Ooscili::fillModulated(std::span<float> signal, float hz, float deviation)
{
    wide::Phasor phasor = this->phasor();
    wide::fillModulated(phasor, _fixedPerHertz, hz, deviation, signal.data(), signal.size());
    _phase = phasor.phase;
    _increment = phasor.increment;
}

}  // namespace vornic
