/*
 * Holds the presets of the banded waveguide and sets its modes up for a note. A preset supplies
 * ratios, gains and excitations; setFrequency turns them into loop lengths and filters and may
 * lower the number of active modes. Plucking, bowing and the per-sample tick then work on the
 * active modes only.
 */
#include "dsp/toolkit/BandedWG.h"

#include "base/numeric.h"

namespace vornic::toolkit {

namespace {

using PresetMode = BandedWG::PresetMode;

constexpr PresetMode kUniformBar[] = {
    {1, 0.9, 1},
    {2.756, 0.81, 1},
    {5.404, 0.729, 1},
    {8.933, 0.6561, 1},
};

constexpr PresetMode kTunedBar[] = {
    {1, 0.999, 1},
    {4.019839142, 0.998001, 1},
    {10.7184986595, 0.997002999, 1},
    {18.0697050938, 0.996005996001, 1},
};

constexpr PresetMode kGlass[] = {
    {1, 0.999, 1},
    {2.32, 0.998001, 1},
    {4.25, 0.997002999, 1},
    {6.63, 0.996005996001, 1},
    {9.38, 0.995009990004999, 1},
};

// Many modes come in close pairs: at 440 Hz the first two lie near 438.3 and 441.7 Hz. This table
// fills all kMaxModes places, so a longer preset needs that constant raised.
constexpr PresetMode kBowl[BandedWG::kMaxModes] = {
    {0.996108344, 0.999925960128219, 1.1900357},
    {1.0038916562, 0.999925960128219, 1.1900357},
    {2.979178, 0.999982774366897, 1.0914886},
    {2.99329767, 0.999982774366897, 1.0914886},
    {5.704452, 1, 4.2995041},
    {5.704452, 1, 4.2995041},
    {8.9982, 1, 4.0063034},
    {9.01549726, 1, 4.0063034},
    {12.83303, 0.999965497558225, 0.7063034},
    {12.807382, 0.999965497558225, 0.7063034},
    {17.2808219, 1, 5.7063034},
    {21.97602739726, 1, 5.7063034},
};

constexpr std::span<const PresetMode> kPresets[] = {kUniformBar, kTunedBar, kGlass, kBowl};

constexpr double kHighestFrequency = 1568;
constexpr int kShortestBand = 3;                // samples
constexpr double kBandwidth = 100.53096491488;  // 32 Hz, times pi

}  // namespace

BandedWG::BandedWG() : Model("BandedWG")
{
    setPreset(0);
}

void BandedWG::setPreset(int preset)
{
    _preset = kPresets[preset > 0 && preset < std::ssize(kPresets) ? preset : 0];
    // Restores the full count before setFrequency, which can only lower it.
    _activeCount = int(_preset.size());
    setFrequency(_frequency);
}

void BandedWG::setFrequency(double frequency)
{
    _frequency = std::min(checkedFrequency(frequency), kHighestFrequency);
    const double rate = Toolkit::sampleRate();
    const double period = rate / _frequency;
    // At 44100 Hz this is about 0.9977; the floor of 0 matters only at rates below about 101 Hz.
    const double radius = std::max(0.0, 1 - kBandwidth / rate);

    for (int i = 0; i < _activeCount; ++i) {
        const int length = saturate(period / _preset[i].ratio);
        // At 44100 Hz and 1568 Hz a period is 28.125 samples, so the tuned bar's fourth mode would
        // have a loop of about 1.6 and is dropped.
        if (length < kShortestBand) {
            _activeCount = i;
            break;
        }
        tune(_modes[i].line, length);
        _modes[i].gain = _preset[i].gain;
        _modes[i].bandPass.setResonance(_frequency * _preset[i].ratio, radius, true);
    }
}

void BandedWG::setStrikePosition(double position)
{
    _strikePosition = saturate(0.5 * _modes[0].line.getDelay() * position);
}

void BandedWG::setBowPressure(double pressure)
{
    _plucked = pressure == 0;
    if (!_plucked)
        _bow.setSlope(10 - 9 * pressure);
}

void BandedWG::setModeResonance(double resonance)
{
    // Runs from 0.9 to just under 1 for a resonance from 0 to 1. bow() goes on using this value
    // after setFrequency has put the modes' own gains back to the preset's.
    _baseGain = 0.1 * resonance + 0.8999999999999999;
    for (int i = 0; i < _activeCount; ++i)
        _modes[i].gain = _preset[i].gain * _baseGain;
}

void BandedWG::noteOn(double frequency, double amplitude)
{
    // Comes first because pluck reads the new loop lengths and mode count.
    setFrequency(frequency);
    if (_plucked)
        pluck(amplitude);
    else
        startBowing(amplitude, 0);
}

void BandedWG::pluck(double amplitude)
{
    for (int i = 0; i < _activeCount; ++i) {
        DelayL& line = _modes[i].line;
        // A longer loop gets a proportionally longer burst: beside a last line of 11 samples, one
        // of 100 gets 9 and the last itself 1. With no active mode the loop is not entered, so
        // back() never meets an empty span.
        const int width = saturate(line.getDelay() / activeModes().back().line.getDelay());
        for (int sample = 0; sample < width; ++sample)
            line.tick(_preset[i].excitation * amplitude / _activeCount);
    }
}

void BandedWG::clear()
{
    // The bow's stored velocity is not reset.
    for (Mode& mode : activeModes()) {
        mode.line.clear();
        mode.bandPass.clear();
    }
}

}  // namespace vornic::toolkit
