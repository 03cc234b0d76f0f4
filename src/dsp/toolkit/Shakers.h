#pragma once

#include "dsp/toolkit/Instrmnt.h"
#include "dsp/toolkit/Noise.h"
#include "dsp/toolkit/shakerTypes.h"

namespace vornic::toolkit {

/// Shaken and scraped percussion as colliding particles. A shake adds energy, which dies away; each
/// random collision turns the energy of the moment into a burst of noise; resonators colour it.
///
/// The four controls go from 0 to 1. At 0.5, decay and resonance are the type's own.
class VORNIC_API Shakers final : public Model {
public:
    Shakers();

    /// A number outside 0 to 22 means 0.
    void setShakerType(int number);

    /// These load a type's constants and return its number, but leave the current type as it is.
    int setupNum(int number);
    int setupName(std::string_view name);

    /// Adds a shake. A scraped type moves its stick to this place: the farther, the faster.
    void setEnergy(double energy);
    void setDecay(double decay);
    void setNumObjects(double amount);
    void setResonance(double resonance);

    /// The frequency chooses the type: its MIDI note number, modulo 32.
    void noteOn(double frequency, double amplitude) override;
    void noteOff(double amplitude) override;

    using Model::tick;
    double tick() override
    {
        if (_action == Action::kScrape)
            return _lastOut = _teethLeft > 0 ? kOutputScale * scrape() : 0;
        if (!(_energy > kSilentEnergy))
            return _lastOut = 0;
        _energy *= _systemDecay;
        return _lastOut = kOutputScale * (_action == Action::kShake  ? shake()
                                          : _action == Action::kDrip ? drip()
                                                                     : chime());
    }

private:
    using Action = ShakerType::Action;

    static constexpr double kSilentEnergy = 0.3;
    static constexpr double kOutputScale = 0.0001;
    static constexpr double kOutputLimit = 10000;
    static constexpr int kCollisionOdds = 1024;  // one object collides once in so many samples
    static constexpr int kDrops = 3, kChimes = 7;

    struct Resonator {
        double centre = 0, tuned = 0;  // in Hz: the type's own, and as setResonance moved it
        double radius = 0, randomness = 0, gain = 0;
        double a1 = 0, a2 = 0;
        double output = 0, previous = 0;

        void ringAt(double frequency) { a1 = pairCoefficient(frequency, radius); }
        void tick(double input)
        {
            previous = std::exchange(output, input - a1 * output - a2 * previous);
        }
    };

    const ShakerType& type() const { return kShakerTypes[_type]; }
    std::span<Resonator> resonators() { return std::span(_resonators).first(_count); }

    double noise_tick() { return _noise.tick(); }
    double float_random(double max) { return max * _noise.uniform(); }
    int my_random(int max) { return static_cast<int>(float_random(max)); }

    void setFreqAndReson(int index, double frequency, double radius);
    void setDecays(double soundDecay, double systemDecay);
    void setFinalZs(const std::array<double, 3>& shape) { _shape = shape; }
    void addEnergy(double amount);
    void setGains(const ShakerType& weights, bool weighted);
    void balanceGains(double decayControl);

    double shake();
    double scrape();
    double drip();
    double chime();

    /// The next sample of the noise that the collisions so far have raised.
    double rattle(double scale = 1)
    {
        const double sample = noise_tick() * scale * _soundLevel;
        _soundLevel *= _soundDecay;
        return sample;
    }

    /// Feeds resonator i with input(i), and remembers their weighted sum.
    void resonate(auto input)
    {
        double sum = 0;
        for (int i = 0; i < _count; ++i) {
            _resonators[i].tick(input(i));
            sum += _resonators[i].gain * _resonators[i].previous;
        }
        remember(sum);
    }

    void remember(double sum) { _sums = {sum, _sums[0], _sums[1]}; }

    double shaped() const
    {
        return std::clamp(_shape[0] * _sums[0] + _shape[1] * _sums[1] + _shape[2] * _sums[2],
                          -kOutputLimit, kOutputLimit);
    }

    static int which;  // the chime struck last, by any shaker; the audio thread's own

    int _type = 0;
    Action _action = Action::kShake;
    Noise _noise;
    double _energy = 0, _systemDecay = 0;
    double _soundLevel = 0, _soundDecay = 0;
    double _objects = 0, _baseGain = 0;

    std::array<Resonator, ShakerType::kMaxResonators> _resonators;
    int _count = 0;
    std::array<double, 3> _sums{}, _shape{};  // newest first

    int _teethLeft = 0, _stickPosition = 0;
    double _ratchet = 0;  // falls from 1 to 0 over each tooth
    double _ratchetStep = 0.0005, _totalEnergy = 0;
};

inline double Shakers::shake()
{
    if (float_random(kCollisionOdds) < _objects) {
        _soundLevel += _energy;
        for (Resonator& resonator : resonators())
            if (resonator.randomness != 0)
                resonator.ringAt(resonator.tuned * (1 + resonator.randomness * noise_tick()));
    }
    resonate([input = rattle()](int) { return input; });
    return shaped();
}

inline double Shakers::scrape()
{
    _ratchet -= _ratchetStep + 0.002 * _totalEnergy;
    if (_ratchet < 0) {
        _ratchet = 1;
        --_teethLeft;
    }
    _totalEnergy = _ratchet;

    if (my_random(kCollisionOdds) < _objects)
        _soundLevel += 512 * _ratchet * _totalEnergy;
    resonate([input = rattle(_ratchet)](int) { return input; });
    return _sums[0] - _sums[2];
}

inline double Shakers::drip()
{
    if (my_random(32767) < _objects) {
        _soundLevel = _energy;
        const int size = my_random(kDrops);
        _resonators[size].centre = 600 * (0.75 + 0.25 * size + 0.25 * noise_tick());
        _resonators[size].gain = std::abs(noise_tick());
    }
    _soundLevel *= _soundDecay;
    const double input = noise_tick() * _soundLevel;

    double sum = 0;
    for (Resonator& drop : std::span(_resonators).first<kDrops>()) {
        drop.gain *= drop.radius;
        if (drop.gain > 0.001) {  // a drop rises in pitch for as long as it sounds
            drop.centre *= 1.0001;
            drop.ringAt(drop.centre);
        }
        drop.tick(drop.gain * input);
        sum += drop.gain * drop.output;
    }
    remember(4 * sum);
    return _sums[2] - _sums[0];
}

inline double Shakers::chime()
{
    if (float_random(kCollisionOdds) < _objects) {
        _soundLevel += _energy;
        which = my_random(kChimes);
    }
    resonate([input = rattle()](int i) { return i == which ? input : 0; });
    return shaped();
}

}  // namespace vornic::toolkit
