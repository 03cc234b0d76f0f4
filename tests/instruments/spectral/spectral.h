// What the tests of the spectral processors and vocoders share.
#pragma once

#include "base/messages.h"
#include "support/Host.h"
#include "support/timing.h"

#include <gmock/gmock.h>

namespace vornic::test {

/// A signal that is `value` at one frame and 0 elsewhere.
inline Signal click(int frames, int at, float value = 10000)
{
    Signal x(frames, 0);
    x[at] = value;
    return x;
}

}  // namespace vornic::test
