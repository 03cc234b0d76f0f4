#include "dsp/oclass/Ooscili.h"

#include "base/functionTables.h"

#include <cmath>

namespace vornic {

Ooscili::Ooscili(float rate, float frequency, std::span<const double> table)
    : _cycle{accepts(table) ? table.data() : kSilentTable,
             static_cast<uint32_t>(accepts(table) ? table.size() : 1) * kFracShift, 0, 0},
      _envelope(table.empty() ? kSilentTable : table), _rate(rate)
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
    _cycle.phase = 0;
}

void Ooscili::setPhaseRadians(double radians)
{
    if (radians < 0)
        radians += kTwoPi;
    setphase(wrapPhase(radians / kTwoPi * getlength(), getlength()));
}

void Ooscili::fill(std::span<float> out)
{
    wide::fill(_cycle, out.data(), out.size());
}

void Ooscili::fillModulated(std::span<float> signal, float hz, float deviation)
{
    wide::fillModulated(_cycle, _fixedPerHertz, hz, deviation, signal.data(), signal.size());
}

}  // namespace vornic
