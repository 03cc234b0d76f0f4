#include "dsp/toolkit/Shakers.h"

#include "base/numeric.h"

namespace vornic::toolkit {

namespace {

constexpr double kMaxEnergy = 2000;
constexpr int kBamboo = 5;

// Inside, the controls count from 0 to 128.
constexpr double kControlRange = 128, kControlMiddle = 64;

}  // namespace

int Shakers::which = 0;

Shakers::Shakers() : Model("Shakers")
{
    setShakerType(0);
}

void Shakers::setShakerType(int number)
{
    _type = setupNum(number);
    _action = type().action;
}

int Shakers::setupNum(int number)
{
    if (number < 0 || number >= std::ssize(kShakerTypes))
        number = 0;
    const ShakerType& row = kShakerTypes[number];
    _objects = row.objects;
    setDecays(row.soundDecay, row.systemDecay);
    _baseGain = row.baseGain;
    _count = row.count;
    for (int i = 0; i < _count; ++i) {
        setFreqAndReson(i, row.resonances[i].frequency, row.resonances[i].radius);
        _resonators[i].randomness = row.resonances[i].randomness;
    }
    setGains(row, true);

    if (row.action == Action::kScrape) {
        _ratchet = 0;
        _teethLeft = 10;
    } else {
        setFinalZs(row.shape);
    }
    return number;
}

int Shakers::setupName(std::string_view name)
{
    return setupNum(
        int(std::ranges::find(kShakerTypes, name, &ShakerType::name) - kShakerTypes.begin()));
}

void Shakers::setFreqAndReson(int index, double frequency, double radius)
{
    Resonator& resonator = _resonators[index];
    resonator.centre = resonator.tuned = frequency;
    resonator.radius = radius;
    resonator.a2 = radius * radius;
    resonator.ringAt(frequency);
}

void Shakers::setDecays(double soundDecay, double systemDecay)
{
    _soundDecay = soundDecay;
    _systemDecay = systemDecay;
}

void Shakers::addEnergy(double amount)
{
    _energy = std::min(_energy + amount * kMaxEnergy * 0.1, kMaxEnergy);
}

/// More objects collide more often, so each collision counts for less.
void Shakers::setGains(const ShakerType& weights, bool weighted)
{
    const double gain = std::log(_objects) * _baseGain / _objects;
    for (int i = 0; i < _count; ++i)
        _resonators[i].gain = weighted ? gain * weights.resonances[i].weight : gain;
}

/// Makes a longer shake softer.
void Shakers::balanceGains(double decayControl)
{
    for (Resonator& resonator : resonators())
        resonator.gain *= (kControlRange - decayControl) / 100 + 0.36;
}

void Shakers::setEnergy(double energy)
{
    addEnergy(energy);
    if (_action == Action::kScrape) {
        _teethLeft = saturate(std::abs(energy * kControlRange - _stickPosition));
        _ratchetStep = 0.0002 * _teethLeft;
        _stickPosition = saturate(energy * kControlRange);
    }
}

void Shakers::setDecay(double decay)
{
    if (_action == Action::kScrape)
        return;
    const ShakerType& row = type();
    const double control = decay * kControlRange;
    const double change = (control - kControlMiddle) * row.decayScale * (1 - row.systemDecay);
    _systemDecay = confine(row.systemDecay + change / kControlMiddle, 0, 1);  // it must not grow
    setGains(row, row.keepsWeights);
    balanceGains(saturate(control));
}

void Shakers::setNumObjects(double amount)
{
    const ShakerType& row = type();
    const double fewest = _type == kBamboo ? 0.3 : 1.1;
    _objects = amount * kControlRange * row.objects / kControlMiddle + fewest;
    if (!(_objects > 0))  // it would have no logarithm
        _objects = fewest;
    setGains(row, row.keepsWeights);
    if (_action != Action::kScrape)
        balanceGains((_systemDecay - row.systemDecay) * kControlMiddle /
                         ((1 - row.systemDecay) * row.decayScale) +
                     kControlMiddle);
}

void Shakers::setResonance(double resonance)
{
    const double steps = saturate(resonance * kControlRange) - kControlMiddle;
    const double ratio = std::pow(type().tuningStep, steps);
    for (Resonator& resonator : resonators()) {
        resonator.tuned = resonator.centre * ratio;
        resonator.ringAt(resonator.tuned);
    }
}

void Shakers::noteOn(double frequency, double amplitude)
{
    const int number = saturate(12 * std::log(frequency / 220) / std::numbers::ln2 + 57.01) % 32;
    if (number != _type)
        setShakerType(number);
    addEnergy(amplitude);
    if (_action == Action::kScrape)
        _teethLeft = saturate(_teethLeft + 1.0);
}

void Shakers::noteOff(double)
{
    _energy = 0;
    if (_action == Action::kScrape)
        _teethLeft = 0;
}

}  // namespace vornic::toolkit
