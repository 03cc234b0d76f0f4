#include "instruments/common/Generator.h"

#include "base/Option.h"
#include "dsp/oclass/Ooscili.h"

#include <cstdarg>

namespace vornic {
namespace {

void complain(const char* name, const char* format, va_list arguments)
{
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    die(name, "%s", text);
}

/// Writes two channels of interleaved frames. With a constant `channels` the loop vectorises.
inline void interleave(float* __restrict out, size_t channels, size_t frames, auto left, auto right)
{
    for (size_t i = 0; i < frames; ++i) {
        out[i * channels] = left(i);
        out[i * channels + 1] = right(i);
    }
}

void writeFrames(std::span<float> out, size_t channels, size_t frames, auto mono, auto left,
                 auto right)
{
    if (channels == 1)
        for (size_t i = 0; i < frames; ++i)
            out[i] = mono(i);
    else if (channels == 2)
        interleave(out.data(), 2, frames, left, right);
    else if (channels > 2)
        interleave(out.data(), channels, frames, left, right);
}

}  // namespace

int Generator::refuse(const char* format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    complain(reportingName(), format, arguments);
    va_end(arguments);
    return kRefused;
}

bool Generator::require(bool condition, const char* format, ...) const
{
    if (condition)
        return true;
    va_list arguments;
    va_start(arguments, format);
    complain(reportingName(), format, arguments);
    va_end(arguments);
    return false;
}

std::span<const double> Generator::tableFrom(int field, int slot) const
{
    const std::span<const double> table = getPFieldTable(field);
    return table.empty() ? functionTable(slot) : table;
}

std::span<const double> Generator::wavetableFrom(int field, int slot, const char* advice) const
{
    if (const std::span<const double> table = tableFrom(field, slot); !table.empty())
        return table;
    vornic_advise(name(), "%s", advice);
    return defaultSine();
}

std::span<const double> Generator::defaultSine()
{
    static const auto sine = [] {
        std::array<double, 1024> table;
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = std::sin(kTwoPi * static_cast<double>(i) / table.size());
        return table;
    }();
    return sine;
}

bool Generator::requireOscillatorTable(std::span<const double> table) const
{
    return require(Ooscili::accepts(table), "wavetable must have fewer than 32768 samples.");
}

std::span<const double> Generator::requireWavetableField(int field) const
{
    const std::span<const double> table = getPFieldTable(field);
    if (!require(!table.empty(), "p%d must be wavetable (use maketable)", field) ||
        !requireOscillatorTable(table))
        return {};
    return table;
}

int Generator::currentControlPeriod() const
{
    return saturate(SR / static_cast<float>(resetval));
}

void Generator::addPanned(std::span<const float> mono, float amp, float pan)
{
    const auto sample = [=](size_t i) { return mono[i] * amp; };
    writeFrames(
        output(), outputChannels(), mono.size(), sample, [=](size_t i) { return sample(i) * pan; },
        [=](size_t i) { return sample(i) * (1 - pan); });
}

void Generator::addStereo(std::span<const float> left, std::span<const float> right)
{
    const auto first = [=](size_t i) { return left[i]; };
    writeFrames(output(), outputChannels(), left.size(), first, first,
                [=](size_t i) { return right[i]; });
}

}  // namespace vornic
