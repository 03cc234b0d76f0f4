#include "dsp/toolkit/Modal.h"

#include "base/messages.h"

namespace vornic::toolkit {

namespace {

constexpr int kBarModes = 4;

struct BarPreset {
    std::array<double, kBarModes> ratios, radii, gains;
    double hardness, position, directGain;
};

// clang-format off
constexpr BarPreset kBarPresets[] = {
    {{1, 3.99, 10.65, -2443},   {0.9996, 0.9994, 0.9994, 0.999},
     {0.04, 0.01, 0.01, 0.008},    0.429688, 0.445312, 0.09375},
    {{1, 2.01, 3.9, 14.37},     {0.99995, 0.99991, 0.99992, 0.9999},
     {0.025, 0.015, 0.015, 0.015}, 0.390625, 0.570312, 0.078125},
    {{1, 4.08, 6.669, -3725},   {0.999, 0.999, 0.999, 0.999},
     {0.06, 0.05, 0.03, 0.02},     0.609375, 0.359375, 0.140625},
    {{1, 2.777, 7.378, 15.377}, {0.996, 0.994, 0.994, 0.99},
     {0.04, 0.01, 0.01, 0.008},    0.460938, 0.375, 0.046875},
    {{1, 2.777, 7.378, 15.377}, {0.99996, 0.99994, 0.99994, 0.9999},
     {0.02, 0.005, 0.005, 0.004},  0.453125, 0.25, 0.101562},
    {{1, 1.777, 2.378, 3.377},  {0.996, 0.994, 0.994, 0.99},
     {0.04, 0.01, 0.01, 0.008},    0.3125, 0.445312, 0.109375},
    {{1, 1.004, 1.013, 2.377},  {0.9999, 0.9999, 0.9999, 0.999},
     {0.02, 0.005, 0.005, 0.004},  0.398438, 0.296875, 0.070312},
    {{1, 4, -1320, -3960},      {0.9996, 0.999, 0.9994, 0.999},
     {0.04, 0.01, 0.01, 0.008},    0.453125, 0.453125, 0.070312},
    {{1, 1.217, 1.475, 1.729},  {0.999, 0.999, 0.999, 0.999},
     {0.03, 0.03, 0.03, 0.03},     0.390625, 0.570312, 0.078125},
};
// clang-format on

}  // namespace

Modal::Modal(int modes, const char* name) : Model(name)
{
    if (modes < 1)
        Toolkit::handleError(
            formatted("Modal: Invalid number of modes (%d) argument to constructor!", modes)
                .c_str(),
            ToolkitError::kFunctionArgument);
    _modes.resize(modes);
    for (Mode& mode : _modes)
        mode.resonator.setEqualGainZeroes();
}

bool Modal::hasMode(int index, const char* setter) const
{
    if (index >= 0 && index < std::ssize(_modes))
        return true;
    vornic_advise("Modal", "%s modeIndex parameter is %s!", setter,
                  index < 0 ? "less than zero" : "greater than the number of operators");
    return false;
}

void Modal::setFrequency(double frequency)
{
    _baseFrequency = frequency;
    for (int i = 0; i < std::ssize(_modes); ++i)
        setRatioAndRadius(i, _modes[i].ratio, _modes[i].radius);
}

void Modal::setRatioAndRadius(int index, double ratio, double radius)
{
    if (!hasMode(index, "setRatioAndRadius"))
        return;
    Mode& mode = _modes[index];
    mode.resonator.setResonance(frequencyOf(ratio), radius);

    const double nyquist = Toolkit::sampleRate() / 2;
    while (ratio * _baseFrequency > nyquist && std::isfinite(ratio))
        ratio *= 0.5;
    mode.ratio = ratio;
    mode.radius = radius;
}

void Modal::setModeGain(int index, double gain)
{
    if (hasMode(index, "setModeGain"))
        _modes[index].resonator.setGain(gain);
}

void Modal::strike(double amplitude)
{
    _strikeFilter.setPole(1 - checkedFraction(amplitude, "Modal",
                                              "strike amplitude is less than zero!",
                                              "strike amplitude is greater than 1.0!"));
    damp(1);
}

void Modal::noteOn(double frequency, double amplitude)
{
    strike(amplitude);
    setFrequency(frequency);
}

void Modal::damp(double factor)
{
    for (Mode& mode : _modes)
        mode.resonator.setResonance(frequencyOf(mode.ratio), mode.radius * factor);
}

ModalBar::ModalBar() : Modal(kBarModes, "ModalBar")
{
    setPreset(0);
}

void ModalBar::setPreset(int preset)
{
    constexpr int kCount = std::size(kBarPresets);
    const BarPreset& row = kBarPresets[(preset % kCount + kCount) % kCount];
    for (int i = 0; i < kBarModes; ++i) {
        setRatioAndRadius(i, row.ratios[i], row.radii[i]);
        setModeGain(i, row.gains[i]);
    }
    setStickHardness(row.hardness);
    setStrikePosition(row.position);
    setDirectGain(row.directGain);
}

void ModalBar::setStrikePosition(double position)
{
    checkedFraction(position, _name, "setStrikePositions parameter is less than zero!",
                    "setStrikePosition parameter is greater than 1.0!");
    const double angle = position * 3.14159265359;
    setModeGain(0, 0.12 * std::sin(angle));
    setModeGain(1, -0.03 * std::sin(0.05 + 3.9 * angle));
    setModeGain(2, 0.11 * std::sin(-0.05 + 11 * angle));
}

}  // namespace vornic::toolkit
