/*
 * Sizes the delay lines and derives the feedback gains that the inline per-sample routines then
 * run on; the reverberator is built entirely from comb set-ups.
 */
#include "dsp/procedural/delays.h"

namespace vornic {

void delset(float rate, float longestDelay, DelayState& state)
{
    state = {Ring<float>(rate * longestDelay + 0.5), std::trunc(rate)};
}

void combset(float rate, float loopTime, float reverbTime, History history, CombState& state)
{
    // Rounds to the nearest sample and keeps at least one: 0.0297 s at 44100 Hz is 1309.77, hence
    // 1310.
    const int length = static_cast<int>(confine(rate * loopTime + 0.5, 1, kMaxDelay));
    if (length != state.line.size())
        state.line = Ring<float>(length);
    else if (history == History::kClear)
        state.line.fill(0);
    // Set even when the line is kept, so the reverb time can change while the sound rings on.
    state.gain = static_cast<float>(decayGain(loopTime, reverbTime));
}

void rvbset(float rate, float reverbTime, History history, ReverbState& state)
{
    constexpr std::array kCombTimes = {0.0297f, 0.0371f, 0.0411f, 0.0437f};
    for (size_t i = 0; i < kCombTimes.size(); ++i)
        combset(rate, kCombTimes[i], reverbTime, history, state.combs[i]);

    // These reverb times give both allpasses a gain of 0.7.
    combset(rate, 0.005f, 0.096835f, history, state.allpasses[0]);
    combset(rate, 0.0017f, 0.032924f, history, state.allpasses[1]);
}

}  // namespace vornic
