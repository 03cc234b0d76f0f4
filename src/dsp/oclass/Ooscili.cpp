/*
 * Resolves table numbers and radians for the oscillator, and passes whole blocks to the wide
 * routines with `_cycle`, whose phase they move on.
 */
#include "dsp/oclass/Ooscili.h"

#include "base/functionTables.h"

#include <cmath>

namespace vornic {

Ooscili::Ooscili(float rate, float frequency, int slot)
    : Ooscili(rate, frequency, fsize(slot) > 0 ? functionTable(slot) : std::span<double>())
{
}

void Ooscili::setPhaseRadians(double radians)
{
    // Lifts by one turn: over 1024 entries, -π/2 becomes 3π/2, which is entry 768.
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
