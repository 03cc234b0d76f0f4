// Small twists on the table oscillator. Each re-reads all its p-fields at every control point.
#include "dsp/oclass/Ooscili.h"
#include "instruments/common/Generator.h"

#include <random>

namespace vornic {
namespace {

/// Builds each period from two tables: the first squeezed into the share p6 of the period, the
/// second into the rest.
class HALFWAVE final : public Generator {
    enum Field { kStart, kDuration, kPitch, kAmp, kFirstTable, kSecondTable, kSplit, kPan };

    /// Each table plays once within its share, so a split of exactly 0 or 1 leaves each a sliver.
    /// Any other split is taken as given.
    static double share(double split) { return split == 0 ? 0.0001 : split == 1 ? 0.9999 : split; }

    int init(double* p, int) override
    {
        if (!setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo())
            return kRefused;
        const std::span<const double> first = requireWavetableField(kFirstTable);
        if (first.empty())
            return kRefused;
        const std::span<const double> second = requireWavetableField(kSecondTable);
        if (second.empty())
            return kRefused;
        const auto hz = static_cast<float>(pitchToHz(p[kPitch]));
        _first = Ooscili(SR, 2 * hz, first);
        _second = Ooscili(SR, 2 * hz, second);
        _period = SR * (1 / hz);
        _split = _period * share(p[kSplit]);
        return nSamps();
    }

    void doupdate()
    {
        const auto p = readThrough<kPan>();
        const auto hz = static_cast<float>(pitchToHz(p[kPitch]));
        const double split = share(p[kSplit]);
        _period = SR * (1 / hz);
        _split = _period * split;
        _first.setfreq(static_cast<float>(hz / split));
        _second.setfreq(static_cast<float>(hz / (1 - split)));
        _amp = static_cast<float>(p[kAmp]);
        _pan = static_cast<float>(p[kPan]);
    }

    void render(std::span<float> mono)
    {
        const double firstLength = _first.getlength(), secondLength = _second.getlength();
        for (float& sample : mono) {
            sample = (_playingFirst ? _first : _second).next();
            _counter += 1;
            if (_counter > _period) {
                // After a jump in pitch the counter may have passed more than one new period.
                const double excess = wrapPhase(_counter, _period);
                _first.setphase(firstLength * excess / secondLength);
                _counter = excess;
                _playingFirst = true;
            } else if (_counter > _split && _playingFirst) {
                _second.setphase(secondLength * (_counter - _split) / firstLength);
                _playingFirst = false;
            }
        }
        addPanned(mono, _amp, _pan);
    }

    int run() override
    {
        return renderSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    Ooscili _first, _second;
    double _period = 0, _split = 0, _counter = 0;  // in frames
    bool _playingFirst = true;
    float _amp = 0, _pan = 0;
};

/// A table oscillator at p4 Hz whose phase goes back to 0 at every period of the sync pitch.
class SYNC final : public Generator {
    enum Field { kStart, kDuration, kSyncPitch, kAmp, kHz, kWavetable, kPan };

    int init(double* p, int) override
    {
        if (!setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo())
            return kRefused;
        const std::span<const double> wavetable = requireWavetableField(kWavetable);
        if (wavetable.empty())
            return kRefused;
        _oscillator = Ooscili(SR, p[kHz], wavetable);
        setSyncPitch(p[kSyncPitch]);
        return nSamps();
    }

    void setSyncPitch(double pitch) { _period = SR * (1 / static_cast<float>(pitchToHz(pitch))); }

    void doupdate()
    {
        const auto p = readThrough<kPan>();
        setSyncPitch(p[kSyncPitch]);
        _amp = static_cast<float>(p[kAmp]);
        _oscillator.setfreq(p[kHz]);
        _pan = static_cast<float>(p[kPan]);
    }

    void render(std::span<float> mono)
    {
        for (float& sample : mono) {
            sample = _oscillator.next();
            _counter += 1;
            // After a jump up in pitch the wave starts again on each frame until the counter has
            // come down below the new period.
            if (_counter > _period) {
                _oscillator.setphase(0);
                _counter -= _period;
            }
        }
        addPanned(mono, _amp, _pan);
    }

    int run() override
    {
        return renderSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    Ooscili _oscillator;
    double _period = 0, _counter = 0;  // in frames
    float _amp = 0, _pan = 0;
};

/// Crossfades along a row of wavetables, all kept in phase: position 0 plays the first alone, 1
/// the last alone, and the row is cut into equal segments in between.
class VWAVE final : public Generator {
    enum Field { kStart, kDuration, kPitch, kAmp, kPosition, kPan, kFirstTable };

    int init(double* p, int n) override
    {
        if (!setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo())
            return kRefused;
        if (!require(n > kFirstTable, "Give at least one wavetable, from p6 on (use maketable)."))
            return kRefused;
        const auto hz = static_cast<float>(pitchToHz(p[kPitch]));
        for (int field = kFirstTable; field < n; ++field) {
            const std::span<const double> table = requireWavetableField(field);
            if (table.empty())
                return kRefused;
            _oscillators.emplace_back(SR, hz, table);
        }
        const auto count = static_cast<double>(_oscillators.size());
        for (size_t k = 0; k < _oscillators.size(); ++k)
            _breakpoints.push_back(k / count);
        _breakpoints.push_back(1);
        _amp = static_cast<float>(p[kAmp]);
        _position = p[kPosition];
        _pan = static_cast<float>(p[kPan]);
        return nSamps();
    }

    void doupdate()
    {
        const auto p = readThrough<kPan>();
        const auto hz = static_cast<float>(pitchToHz(p[kPitch]));
        for (Ooscili& oscillator : _oscillators)
            oscillator.setfreq(hz);
        _amp = static_cast<float>(p[kAmp]);
        _position = p[kPosition];
        _pan = static_cast<float>(p[kPan]);
    }

    /// The segment that the position lies in. Below 0 (or NaN) the first table plays alone.
    size_t segment() const
    {
        size_t k = _oscillators.size() - 1;
        while (k > 0 && !(_breakpoints[k] <= _position))
            --k;
        return k;
    }

    void render(std::span<float> mono)
    {
        const size_t k = segment();
        Ooscili& first = _oscillators[0];
        const double weight =
            k == 0 ? 0 : (_position - _breakpoints[k]) / (_breakpoints[k + 1] - _breakpoints[k]);
        for (float& sample : mono) {
            if (k == 0) {
                sample = first.next() * _amp;
            } else {
                const float here = _oscillators[k].next() * _amp;
                const float before = _oscillators[k - 1].next() * _amp;
                sample = static_cast<float>(weight * here + (1 - weight) * before);
                if (k >= 2)
                    first.next();
            }
            const double cycle = first.getphase() / first.getlength();
            for (size_t j = 1; j < _oscillators.size(); ++j)
                _oscillators[j].setphase(cycle * _oscillators[j].getlength());
        }
        addPanned(mono, 1, _pan);
    }

    int run() override
    {
        return renderSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    std::vector<Ooscili> _oscillators;
    std::vector<double> _breakpoints;
    double _position = 0;
    float _amp = 0, _pan = 0;
};

/// Gaussian noise through a third-order Butterworth low-pass, with unity gain at 0 Hz. It starts
/// from the same seed in every note, so that equal notes sound alike.
class BandNoise {
public:
    /// The histories are floats, but the sums are worked out in double: with poles this close to
    /// 1, coefficients rounded to floats would miss the gain.
    float next()
    {
        const double g = gaussian();
        _x = {_x[1], _x[2], _x[3], static_cast<float>(g / 46639.39207)};
        _y = {_y[1], _y[2], _y[3], 0};
        _y[3] = static_cast<float>((_x[0] + _x[3]) + 3 * (_x[1] + _x[2]) + 0.9320209047 * _y[0] -
                                   2.8580608588 * _y[1] + 2.9258684253 * _y[2]);
        return _y[3];
    }

private:
    /// In [0, 1), from two outputs of the generator: the first is the low word.
    double uniform()
    {
        const double low = _random();
        const double high = _random();
        return (low + high * 0x1p32) * 0x1p-64;
    }

    /// The polar method, which makes two values at a time.
    double gaussian()
    {
        if (_spare)
            return *std::exchange(_spare, std::nullopt);
        double u, v, s;
        do {
            u = 2 * uniform() - 1;
            v = 2 * uniform() - 1;
            s = u * u + v * v;
        } while (s > 1 || s == 0);
        const double scale = std::sqrt(-2 * std::log(s) / s);
        _spare = v * scale;
        return u * scale;
    }

    std::mt19937 _random{1};
    std::optional<double> _spare;
    std::array<float, 4> _x{}, _y{};
};

/// A sinusoid (or any wave) whose amplitude low-passed noise modulates, by a bandwidth from 0 (a
/// plain tone) to 1 (noise alone), keeping the power the same.
class BWESINE final : public Generator {
    enum Field { kStart, kDuration, kAmp, kHz, kBandwidth, kPhase, kPan, kWavetable, kFields };

    int init(double* p, int n) override
    {
        if (n != kFields)
            return refuse(
                "Usage: BWESINE(start, dur, amp, freq, bandwidth, phase, pan, wavetable)");
        if (!setOutput(p[kStart], p[kDuration]) ||
            !requireMonoOrStereo("Use mono or stereo output only."))
            return kRefused;
        const std::span<const double> wavetable = getPFieldTable(kWavetable);
        if (!require(!wavetable.empty(), "No wavetable specified.") ||
            !requirePlayableTable(wavetable))
            return kRefused;
        _oscillator = Ooscili(SR, 1, wavetable);
        if (p[kPhase] != 0)
            _oscillator.setPhaseRadians(p[kPhase]);
        return nSamps();
    }

    void doupdate()
    {
        const auto p = readThrough<kPan>();
        _amp = static_cast<float>(p[kAmp] / kFullScale);
        _oscillator.setfreq(static_cast<float>(p[kHz]));
        _bandwidth = confine(p[kBandwidth], 0.0, 1.0);
        _pan = static_cast<float>(p[kPan]);
    }

    void render(std::span<float> mono)
    {
        const double noiseGain = std::sqrt(2 * _bandwidth), toneGain = std::sqrt(1 - _bandwidth);
        for (float& sample : mono) {
            float a = _amp;
            if (_bandwidth == 1)
                a = static_cast<float>(a * std::numbers::sqrt2 * _noise.next());
            else if (_bandwidth > 0)
                a = static_cast<float>(a * (_noise.next() * noiseGain + toneGain));
            sample = static_cast<float>(_oscillator.next() * a * kFullScale);
        }
        addPanned(mono, 1, _pan);
    }

    int run() override
    {
        return renderSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    Ooscili _oscillator;
    BandNoise _noise;
    double _bandwidth = 0;
    float _amp = 0, _pan = 0;
};

}  // namespace

VORNIC_INSTRUMENT(HALFWAVE)
VORNIC_INSTRUMENT(SYNC)
VORNIC_INSTRUMENT(VWAVE)
VORNIC_INSTRUMENT(BWESINE)

}  // namespace vornic
