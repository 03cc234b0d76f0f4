/*
 * Reports the toolkit's errors and holds the one sampling rate its models share, 44100 Hz until a
 * caller sets another.
 */
#include "dsp/toolkit/Toolkit.h"

#include <cstdio>
#include <string_view>

namespace vornic::toolkit {

ToolkitError::ToolkitError(const char* message, TYPE type) : _type(type)
{
    // Copies at most 255 characters; the array starts out zeroed, so its last byte still ends the
    // string.
    std::string_view(message).copy(_message.data(), _message.size() - 1);
}

void ToolkitError::printMessage() const
{
    std::printf("\n%s\n\n", getMessage());
}

std::atomic<double> Toolkit::srate = 44100;

void Toolkit::setSampleRate(double rate)
{
    if (rate > 0)
        srate.store(rate, std::memory_order_relaxed);
}

void Toolkit::handleError(const char* message, ToolkitError::TYPE type)
{
    if (type == ToolkitError::kDebugWarning)
        return;
    std::fprintf(stderr, "\n%s\n\n", message);
    if (type != ToolkitError::kWarning)
        throw ToolkitError(message, type);
}

}  // namespace vornic::toolkit
