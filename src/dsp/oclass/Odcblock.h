#pragma once

#include "dsp/firstOrder.h"

namespace vornic {

/// Removes DC, with a zero at 1 and a pole at 0.99.
class Odcblock : public DcBlocker<float> {
public:
    float next(float x) { return step(x); }
    float last() const { return output(); }
};

}  // namespace vornic
