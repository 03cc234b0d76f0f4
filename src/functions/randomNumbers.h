// The score's random numbers. Their state belongs to the parsing thread and outlives the engine.
#pragma once

#include "base/Arg.h"
#include "functions/legacy.h"

namespace vornic {

// These draw from rrand(), which srand seeds and instruments share.
double m_rand();
double m_random();
double m_srand(std::optional<float> seed);
double m_irand(Doubles bounds);
double m_trand(Doubles bounds);
double m_chance(Singles rollsAndSides);
double pickrand(Args values);
double pickwrand(Args valuesAndWeights);
double m_spray_init(int table, int size, float seed);
double m_get_spray(int table);

// These draw from a sequence of their own, which nothing seeds.
double m_lowrand();
double m_highrand();
double m_trirand();
double m_gaussrand();
double m_prob(Doubles arguments);

}  // namespace vornic
