/*
 * Sets the one step per sample that tick() uses, directly or from a time, so the later call wins.
 */
#include "dsp/objlib/Envelope.h"

#include <cmath>
#include <cstdio>

namespace vornic {

void Envelope::setRate(double rate)
{
    if (rate < 0)
        std::fputs("Negative rates not allowed! Correcting...\n", stderr);
    _rate = std::abs(rate);
}

void Envelope::setTime(double seconds)
{
    if (seconds < 0)
        std::fputs("Negative times not allowed! Correcting...\n", stderr);
    // A time of 0 gives an infinite step, which tick() holds to the target.
    _rate = (1 / _sampleRate) / std::abs(seconds);
}

}  // namespace vornic
