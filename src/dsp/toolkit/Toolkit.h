// The physical-model toolkit: filters, delay lines and nonlinear curves that work sample by sample
// in double precision, and the instrument models made of them. Its names are short and general, so
// it has a namespace of its own.
#pragma once

#include <vornic/vornic.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <span>
#include <utility>

namespace vornic::toolkit {

/// Thrown for a mistake in the calling code. No score can cause one.
class VORNIC_API ToolkitError {
public:
    enum TYPE { kWarning, kDebugWarning, kFunctionArgument };

    /// Keeps the first 255 characters of the message.
    ToolkitError(const char* message, TYPE type);

    void printMessage() const;
    const TYPE& getType() const { return _type; }
    const char* getMessage() const { return _message.data(); }

private:
    std::array<char, 256> _message{};
    TYPE _type;
};

/// What the whole toolkit shares: its sampling rate and its way of failing.
class VORNIC_API Toolkit {
public:
    /// In Hz. It is read whenever a coefficient is computed, so set it before building a model.
    static double sampleRate() { return srate.load(std::memory_order_relaxed); }

    /// Ignores a rate that is not above 0.
    static void setSampleRate(double rate);

    /// Drops a debug warning, prints a warning, and prints and throws anything else.
    static void handleError(const char* message, ToolkitError::TYPE type);

    static void swap16(unsigned char* bytes) { std::reverse(bytes, bytes + 2); }
    static void swap32(unsigned char* bytes) { std::reverse(bytes, bytes + 4); }
    static void swap64(unsigned char* bytes) { std::reverse(bytes, bytes + 8); }

    /// Does nothing: whatever runs inside a host may not wait.
    static void sleep(unsigned long /*milliseconds*/) {}

private:
    static std::atomic<double> srate;  // the parsing thread sets it while playing notes read it
};

/// The coefficient that places a pair of poles or zeros at a frequency in Hz and a radius.
inline double pairCoefficient(double frequency, double radius)
{
    constexpr double kTurn = 6.28318530718;  // the models are tuned with these twelve digits
    return -2 * radius * std::cos(kTurn * frequency / Toolkit::sampleRate());
}

/// Lets a message through once, from a setter that may be called on every sample.
class ReportOnce {
public:
    bool due() { return !std::exchange(_given, true); }

private:
    bool _given = false;
};

/// The base of a building block that turns one sample into another with `double tick(double)`.
template <class Derived>
class Block {
public:
    double lastOut() const { return _lastOut; }

    /// Ticks a run of samples in place.
    std::span<double> tick(std::span<double> samples)
    {
        for (double& sample : samples)
            sample = static_cast<Derived&>(*this).tick(sample);
        return samples;
    }

protected:
    double _lastOut = 0;
};

}  // namespace vornic::toolkit
