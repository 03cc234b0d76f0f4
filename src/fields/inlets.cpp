/*
 * Holds the inlet values in one array of atomics, which setInlet() writes and inlet fields load
 * afresh on every read.
 */
#include "fields/inlets.h"

#include <array>

namespace vornic {
namespace {

std::array<std::atomic<float>, kInlets> gInletValues;

}  // namespace

void setInlet(int inlet, float value)
{
    // Inlet 1 is slot 0.
    gInletValues[inlet - 1].store(value, std::memory_order_relaxed);
}

RTInletPField::RTInletPField(int inlet, double defaultValue) : RTNumberPField(0), _inlet(inlet)
{
    setInlet(inlet, static_cast<float>(defaultValue));
}

double RTInletPField::peek(double) const
{
    return gInletValues[_inlet - 1].load(std::memory_order_relaxed);
}

}  // namespace vornic
