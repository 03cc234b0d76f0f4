#pragma once

#include "dsp/procedural/random.h"
#include "instruments/common/Processor.h"

namespace vornic {

/// What a granulator draws each grain's values from: a spread from `low` to `high` around `mid`,
/// which crowds toward `mid` when `tight` is above 1 and toward the ends when it is below.
struct Spread {
    double low = 0, mid = 0, high = 0, tight = 1;
};

/// Granulators that divide time into slots of a fixed length, the rate, each of which holds at
/// most one grain at a random place. All their draws come from the shared sequence of rrand, whose
/// seed a note sets. A buffer shorter than a slot sounds only as often as a slot fits into it.
///
/// `Note`, the class that derives from this, declares `int playRemainder(int frames)` (the frames
/// of a grain from the previous buffer, at the start of this one), `bool runsOver()` and
/// `void playSlot(int first, int frames)`, which renders the frames of one slot.
template <class Note, class Base = Generator>
class SlotGranulator : public Base {
protected:
    /// Four p-fields from `first` on, mid and high raised to at least low and mid.
    static Spread spreadAt(const double* p, int first, double (*convert)(double) = nullptr)
    {
        Spread s{p[first], p[first + 1], p[first + 2], p[first + 3]};
        if (convert)
            s = {convert(s.low), convert(s.mid), convert(s.high), s.tight};
        s.mid = std::max(s.mid, s.low);
        s.high = std::max(s.high, s.mid);
        return s;
    }

    /// A value of the spread. A tightness below 0 seldom lands inside, so the draws are bounded
    /// and the middle stands in for the last.
    static double prob(const Spread& s)
    {
        constexpr int kMostDraws = 100;
        const double reach = std::max(s.high - s.mid, s.mid - s.low);
        for (int i = 0; i < kMostDraws; ++i) {
            const float sign = rrand();
            const double u = (rrand() + 1.0) * 0.5;
            const double v = std::pow(u, s.tight) * reach;
            const double value = sign > 0 ? s.mid + v : s.mid - v;
            if (value >= s.low && value <= s.high)
                return value;
        }
        return s.mid;
    }

    /// The checks and settings that both make, in init() after the output is set: `first` is the
    /// index of the rate p-field, which the four spreads follow.
    bool startSlots(const double* p, int first, float amp, int grainSlot)
    {
        _ampField = amp;
        _amp = amp;
        _phrase = SpreadCurve(kEnvelopeSlot, this->SR, this->dur());
        if (!_phrase)
            vornic_advise(this->name(), "Setting phrase curve to all 1's.");
        _grainEnvelope = functionTable(grainSlot);
        if (_grainEnvelope.empty())
            vornic_advise(this->name(), "Setting grain envelope to all 1's.");
        _period = this->controlPeriod();

        _rate = static_cast<float>(p[first]);
        for (int i = first; i < first + 17; ++i)
            if (!this->require(std::isfinite(p[i]), "p[%d] must be a finite number.", i))
                return false;
        _places = spreadAt(p, first + 1);
        _durations = spreadAt(p, first + 5);
        _pans = spreadAt(p, first + 9);
        if (!this->require(_durations.high <= _rate,
                           "Grain durations %f sec. are larger than rate: %f seconds per grain.",
                           _durations.high, _rate))
            return false;
        return this->require(_rate * this->SR >= 1, "The rate must be at least one frame.");
    }

    /// The amplitude at a frame of this run, which moves every period + 1 frames.
    float amplitudeAt(int i)
    {
        if (_phraseCountdown-- <= 0) {
            _amp = _phrase.at(this->currentFrame() + i, 1) * _ampField;
            _phraseCountdown = _period;
        }
        return _amp;
    }

    /// A grain in a slot of `frames`. The frames it plays there are those after `offset` and
    /// before offset + length.
    struct Grain {
        int whole = 0;   // frames, before the cut to the slot
        int length = 0;  // frames, after it
        int offset = 0;
        float pan = 0;
        SpreadCurve envelope;  // spread over the whole grain
    };

    /// What both draw after the grain's pitch, in this order: its duration, place and pan.
    Grain drawGrain(int frames) const
    {
        const double seconds = prob(_durations);
        Grain grain;
        grain.whole = saturate(seconds * this->SR);
        // A grain of no frames is silent wherever it lies. These bounds keep sums of frames
        // within an int and change no frame that sounds.
        constexpr int kFar = 1 << 30;
        grain.length = std::clamp(grain.whole, 0, frames);
        grain.offset = std::clamp(saturate((frames - grain.length) * prob(_places)), -kFar, kFar);
        grain.pan = static_cast<float>(prob(_pans));
        grain.envelope = {_grainEnvelope, this->SR, static_cast<float>(seconds)};
        return grain;
    }

    /// Sets frame `i` of this run.
    void put(int i, float sample, float pan)
    {
        float* frame = this->outbuf().data() + static_cast<size_t>(i) * this->outputChannels();
        if (this->outputChannels() == 1) {
            frame[0] = sample;
        } else {
            frame[0] = sample * pan;
            frame[1] = sample * (1 - pan);
        }
    }

private:
    Note& note() { return static_cast<Note&>(*this); }

    int run() final
    {
        const int n = this->framesToRun();
        std::ranges::fill(this->outbuf(), 0.0f);

        const double perSlot = n / (_rate * static_cast<double>(this->SR));
        int slots = saturate(perSlot);
        if (slots < 1) {
            if (!note().runsOver() && perSlot <= rrand() * 0.5 + 0.5) {
                this->increment(n);
                return n;
            }
            slots = 1;
        }
        const int first = note().playRemainder(n);
        if (first < n) {
            const int frames = (n - first) / slots;
            for (int slot = 0; slot < slots; ++slot)
                note().playSlot(first + slot * frames, frames);
        }
        this->increment(n);
        return n;
    }

    Spread _places, _durations, _pans;
    SpreadCurve _phrase;
    std::span<const double> _grainEnvelope;
    float _rate = 1, _ampField = 0, _amp = 0;
    int _period = 0, _phraseCountdown = 0;
};

}  // namespace vornic
