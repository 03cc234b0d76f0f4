/*
 * Sizes the ring and places its read position behind the write position, clamping and reporting
 * requests that do not fit.
 */
#include "dsp/toolkit/delays.h"

#include "base/messages.h"
#include "base/numeric.h"

namespace vornic::toolkit {

// Has one slot more than the maximum, 4096 for 4095: at full delay the two positions would
// otherwise meet, which reads as no delay.
DelayRing::DelayRing(long maximum) : _length(std::clamp<long>(maximum, 0, kMaxAllocation) + 1)
{
    _samples.resize(_length);
}

double DelayRing::energy() const
{
    double sum = 0;
    for (long i = _read; i != _write; i = after(i))
        sum += _samples[i] * _samples[i];
    return sum;
}

double DelayRing::contentsAt(long age) const
{
    if (age < 0) {
        vornic_advise("Delay", "contentsAt (%ld) too small!", age);
        age = 0;
    } else if (age > _delay) {
        vornic_advise("Delay", "contentsAt (%ld) too big!", age);
        age = static_cast<long>(_delay);
    }
    // _write is the next slot to fill, so age 1 is the newest sample.
    return _samples[wrapped(_write - age)];
}

bool DelayRing::clampDelay(double delay, double shortest, const char* name, ReportOnce* once)
{
    // False for a delay that is not a number, which therefore ends up as the shortest.
    const bool tooBig = delay > _length - 1;
    if (!once || once->due())
        vornic_advise(name, "setDelay (%f) %s!", delay,
                      tooBig ? "too big" : "less than 0.5 not possible");
    _delay = tooBig ? _length - 1 : shortest;
    return tooBig;
}

void Delay::setDelay(long delay)
{
    const long fitted = std::clamp<long>(delay, 0, length() - 1);
    if (fitted != delay)
        vornic_advise("Delay", "setDelay (%ld) %s!", delay,
                      delay < 0 ? "less than zero" : "too big");
    _delay = fitted;
    _read = wrapped(_write - fitted);
}

}  // namespace vornic::toolkit
