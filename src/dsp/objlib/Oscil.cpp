/*
 * Fills the sine table by adding up a phase step, inside a static initialiser that concurrent
 * first callers wait on.
 */
#include "dsp/objlib/Oscil.h"

#include <array>

namespace vornic {

std::span<const double> getSineTable()
{
    static const auto table = [] {
        std::array<double, 1024> values;
        double angle = 0;
        for (double& value : values) {
            value = std::sin(angle);
            angle += kTwoPi / values.size();
        }
        return values;
    }();
    return table;
}

}  // namespace vornic
