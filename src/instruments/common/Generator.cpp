#include "instruments/common/Generator.h"

#include "dsp/oclass/Ooscili.h"
#include "fields/PField.h"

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

std::span<const double> Generator::wavetableFrom(int field, int slot, const char* advice) const
{
    return wavetableOrSine(field, slot, advice);
}

std::span<const double> Generator::adviseSine(const char* advice) const
{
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
    return requirePlayableTable(table);
}

bool Generator::refuseOscillatorTable() const
{
    return require(false, "wavetable must have fewer than 32768 samples.");
}

std::span<const double> Generator::requireWavetableField(int field) const
{
    const std::span<const double> table = getPFieldTable(field);
    if (!require(!table.empty(), "p%d must be wavetable (use maketable)", field) ||
        !requirePlayableTable(table))
        return {};
    return table;
}

void Generator::writePanned(std::span<const float> mono, std::span<const float> gains, float amp,
                            float pan)
{
    const size_t frames = mono.size();
    const auto write = [&](auto sample) {
        const auto left = [=](size_t i) { return sample(i) * pan; };
        const auto right = [=](size_t i) { return sample(i) * (1 - pan); };
        writeFrames(output(), outputChannels(), frames, sample, left, right);
    };
    if (gains.empty())
        write([=](size_t i) { return mono[i] * amp; });
    else
        write([=](size_t i) { return mono[i] * gains[i]; });
}

void Generator::addPanned(std::span<const float> mono, float amp, float pan)
{
    mixPanned(mixesDirectly(), mono, {}, amp, pan);
}

void Generator::addStereo(std::span<const float> left, std::span<const float> right)
{
    const size_t frames = left.size();
    if (mixesDirectly()) {
        // A gain of 1 changes no sample.
        wide::addPanned(directBus(0) + _spanStart, nullptr, left.data(), nullptr, frames, 1, 1);
        if (outputChannels() != 1)
            wide::addPanned(directBus(1) + _spanStart, nullptr, right.data(), nullptr, frames, 1,
                            1);
        mixedDirectly(static_cast<int>(frames));
        return;
    }
    const auto first = [=](size_t i) { return left[i]; };
    const auto second = [=](size_t i) { return right[i]; };
    writeFrames(output(), outputChannels(), frames, first, first, second);
}

}  // namespace vornic
