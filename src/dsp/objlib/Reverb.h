// Three reverberators, mono in and stereo out, each made from a sampling rate and the seconds that
// it takes to decay by 60 dB. Through their own types (in a std::variant, say) tick() is inlined.
#pragma once

#include "dsp/objlib/DLine.h"

#include <vornic/vornic.h>

#include <array>
#include <span>

namespace vornic {

/// The interface. Its own bodies only warn on standard error, and return 0.
class VORNIC_API Reverb {
public:
    virtual ~Reverb() = default;

    /// The wet share of each output; the rest is the input.
    virtual void setEffectMix(double mix);
    /// The mean of left and right.
    virtual double lastOutput() const;
    virtual double lastOutputL() const;
    virtual double lastOutputR() const;
    /// Returns the new lastOutput().
    virtual double tick(double input);

    /// 1 counts as prime.
    static bool isprime(int n);
};

/// The outputs and the building blocks that the three share.
class VORNIC_API StereoReverb : public Reverb {
public:
    void setEffectMix(double mix) final { _mix = mix; }
    double lastOutput() const final { return (_left + _right) * 0.5; }
    double lastOutputL() const final { return _left; }
    double lastOutputR() const final { return _right; }

protected:
    /// A line of a set delay, and the gain around it.
    struct Section {
        DLineN line;
        double gain = 0;

        double fedBack(double x) const { return x + gain * line.lastOut(); }
        double comb(double x) { return line.tick(fedBack(x)); }
        double allpass(double x)
        {
            return allpassStep(x, gain, line.lastOut(), [&](double v) { line.tick(v); });
        }
    };
    class Builder;

    explicit StereoReverb(double mix) : _mix(mix) {}

    double mixDown(double input, double wetLeft, double wetRight)
    {
        const double dry = (1 - _mix) * input;
        _left = _mix * wetLeft + dry;
        _right = _mix * wetRight + dry;
        return lastOutput();
    }

    void silence(std::initializer_list<std::span<Section>> groups);

private:
    double _mix;
    double _left = 0, _right = 0;
};

/// Two allpasses in a row, into one comb for each side. The mix starts at 0.5.
class VORNIC_API PRCRev final : public StereoReverb {
public:
    PRCRev(double rate, double reverbTime);

    void clear() { silence({_allpasses, _combs}); }

    double tick(double input) override
    {
        const double diffused = _allpasses[1].allpass(_allpasses[0].allpass(input));
        return mixDown(input, _combs[0].comb(diffused), _combs[1].comb(diffused));
    }

private:
    std::array<Section, 2> _allpasses, _combs;
};

/// Three allpasses in a row, four combs side by side, a lowpass, and a short delay for each side.
/// The mix starts at 0.3.
class VORNIC_API JCRev final : public StereoReverb {
public:
    JCRev(double rate, double reverbTime);

    void clear()
    {
        silence({_allpasses, _combs, _sides});
        _sum1 = _sum2 = 0;
    }

    double tick(double input) override
    {
        double diffused = input;
        for (Section& section : _allpasses)
            diffused = section.allpass(diffused);

        double sum = 0;  // of what enters the combs, not of what leaves them
        for (Section& section : _combs) {
            const double entering = section.fedBack(diffused);
            section.line.tick(entering);
            sum += entering;
        }

        const double dulled = 0.25 * sum + 0.5 * _sum1 + 0.25 * _sum2;
        _sum2 = _sum1;
        _sum1 = sum;
        return mixDown(input, _sides[0].line.tick(dulled), _sides[1].line.tick(dulled));
    }

private:
    std::array<Section, 3> _allpasses;
    std::array<Section, 4> _combs;
    std::array<Section, 2> _sides;
    double _sum1 = 0, _sum2 = 0;
};

/// Six combs side by side, three allpasses, a lowpass, a fourth allpass, and one more for each
/// side. The mix starts at 0.3.
class VORNIC_API NRev final : public StereoReverb {
public:
    NRev(double rate, double reverbTime);

    void clear()
    {
        silence({_allpasses, _combs});
        _dulled = 0;
    }

    double tick(double input) override
    {
        double sum = 0;
        for (Section& section : _combs)
            sum += section.comb(input);

        auto& [first, second, third, fourth, left, right] = _allpasses;
        _dulled = 0.3 * third.allpass(second.allpass(first.allpass(sum))) + 0.7 * _dulled;
        const double wet = fourth.allpass(_dulled);
        return mixDown(input, left.allpass(wet), right.allpass(wet));
    }

private:
    std::array<Section, 6> _allpasses, _combs;
    double _dulled = 0;
};

}  // namespace vornic
