#include "dsp/oclass/Odelay.h"

#include <new>

namespace vornic {

void Odelay::resize(long request)
{
    const int old = length();
    const int added =
        request < 2 * old ? old : static_cast<int>(std::min<long>(request, kMaxDelay));
    try {
        _ring.grow(std::min(old + added, kMaxDelay + 1));
    } catch (const std::bad_alloc&) {
        return;
    }
    if (_read > _ring.head())
        _read += length() - old;
}

void Odelay::reserve(double longestLag)
{
    // A line grows only while it is no longer than the lag, and then by at most the lag, rounded.
    if (longestLag >= length())
        _ring.reserve(static_cast<int>(confine(2 * longestLag + 1, 1, kMaxDelay + 1)));
}

}  // namespace vornic
