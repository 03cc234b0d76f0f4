// Recirculating combs and allpasses. Times are in seconds, and the reverb time is that of a decay
// by 60 dB; with none above 0 there is no feedback. The line is sized for the default loop time,
// and grows beyond it when it must.
#pragma once

#include "dsp/oclass/Odelay.h"

#include <variant>

namespace vornic {

/// What a comb and an allpass have in common: a line of either kind, and the gain around it.
class VORNIC_API FeedbackLoop {
public:
    using Line = std::variant<Odelay, Odelayi>;

    /// Starts over with another line.
    void init(float loopTime, float reverbTime, Line line);

    /// For the current delay.
    void setReverbTime(float reverbTime);

    /// In samples. The gain stays as it is, so the reverb time changes along.
    void setdelay(float samples)
    {
        if (samples != _delay)
            std::visit([&](auto& line) { line.setdelay(_delay = samples); }, _line);
    }

    /// See Odelay::reserve.
    void reserve(double longestDelay);

    /// The rate over the line's delay(), or 0 without a delay. Ask before the first sample.
    float frequency() const;

    float last() const { return _last; }
    void clear();

protected:
    FeedbackLoop(float rate, float loopTime, float reverbTime, Line line);

    /// Runs `step(line, gain)`, whose result is the output.
    template <typename Step>
    float circulate(Step&& step)
    {
        return _last = std::visit([&](auto& line) { return step(line, _gain); }, _line);
    }

private:
    Line _line;
    float _rate;
    float _gain = 0;
    float _delay = 0;
    float _last = 0;
};

/// A comb. On a plain line of delay D the loop is D + 1 samples long, which scores rely on.
class VORNIC_API Ocomb : public FeedbackLoop {
public:
    Ocomb(float rate, float loopTime, float reverbTime)
        : Ocomb(rate, loopTime, loopTime, reverbTime)
    {
    }
    Ocomb(float rate, float loopTime, float defaultLoopTime, float reverbTime)
        : Ocomb(rate, loopTime, reverbTime, Odelay(lineLength(rate, defaultLoopTime)))
    {
    }
    Ocomb(float rate, float loopTime, float reverbTime, Line line)
        : FeedbackLoop(rate, loopTime, reverbTime, std::move(line))
    {
    }

    float next(float x)
    {
        return circulate([x](auto& line, float gain) { return line.next(x + gain * line.last()); });
    }

    float next(float x, float delaySamples)
    {
        setdelay(delaySamples);
        return next(x);
    }

protected:
    static long lineLength(float rate, float time) { return saturate(rate * time + 0.5) + 1L; }
};

/// A comb on an interpolating line, and so in tune. It adds nothing, and may be kept as an Ocomb.
class VORNIC_API Ocombi : public Ocomb {
public:
    Ocombi(float rate, float loopTime, float defaultLoopTime, float reverbTime)
        : Ocomb(rate, loopTime, reverbTime, Odelayi(lineLength(rate, defaultLoopTime)))
    {
    }
};

/// An allpass, whose own line holds twice the default loop time.
class VORNIC_API Oallpass : public FeedbackLoop {
public:
    Oallpass(float rate, float loopTime, float reverbTime, Line line)
        : FeedbackLoop(rate, loopTime, reverbTime, std::move(line))
    {
    }
    Oallpass(float rate, float loopTime, float defaultLoopTime, float reverbTime)
        : Oallpass(rate, loopTime, reverbTime, Odelay(lineLength(rate, defaultLoopTime)))
    {
    }
    Oallpass(float rate, float loopTime, float reverbTime)
        : Oallpass(rate, loopTime, loopTime, reverbTime)
    {
    }

    float next(float x)
    {
        return circulate([x](auto& line, float gain) {
            return allpassStep(x, gain, line.last(), [&](float v) { line.next(v); });
        });
    }

    float next(float x, float delaySamples)
    {
        setdelay(delaySamples);
        return next(x);
    }

protected:
    static long lineLength(float rate, float time) { return saturate(2 * rate * time) + 1L; }
};

/// An allpass on an interpolating line. It adds nothing, and may be kept as an Oallpass.
class VORNIC_API Oallpassi : public Oallpass {
public:
    Oallpassi(float rate, float loopTime, float defaultLoopTime, float reverbTime)
        : Oallpass(rate, loopTime, reverbTime, Odelayi(lineLength(rate, defaultLoopTime)))
    {
    }
};

}  // namespace vornic
