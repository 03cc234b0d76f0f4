#pragma once

#include "dsp/firstOrder.h"

namespace vornic {

/// Removes DC, with a zero at 1 and a pole at 0.99.
class DCBlock : public DcBlocker<double> {
public:
    double tick(double x) { return step(x); }
    double lastOut() const { return output(); }
};

}  // namespace vornic
