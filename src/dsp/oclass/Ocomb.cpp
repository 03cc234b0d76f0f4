/*
 * Keeps the line, its delay and the feedback gain in step for combs and allpasses, visiting
 * whichever line type is held.
 */
#include "dsp/oclass/Ocomb.h"

namespace vornic {

FeedbackLoop::FeedbackLoop(float rate, float loopTime, float reverbTime, Line line) : _rate(rate)
{
    init(loopTime, reverbTime, std::move(line));
}

void FeedbackLoop::init(float loopTime, float reverbTime, Line line)
{
    _line = std::move(line);
    _delay = loopTime * _rate;
    _last = 0;
    // Goes straight to the line, because setdelay() would skip a value equal to the _delay just
    // stored.
    std::visit([&](auto& own) { own.setdelay(_delay); }, _line);
    // Comes after _delay is set, since the gain is derived from it.
    setReverbTime(reverbTime);
}

void FeedbackLoop::setReverbTime(float reverbTime)
{
    _gain = static_cast<float>(decayGain(static_cast<double>(_delay) / _rate, reverbTime));
}

void FeedbackLoop::reserve(double longestDelay)
{
    std::visit([&](auto& line) { line.reserve(longestDelay); }, _line);
}

float FeedbackLoop::frequency() const
{
    const float delay = std::visit([](const auto& line) { return line.delay(); }, _line);
    return delay > 0 ? _rate / delay : 0;
}

void FeedbackLoop::clear()
{
    std::visit([](auto& line) { line.clear(); }, _line);
    _last = 0;
}

}  // namespace vornic
