/*
 * Under fast update a p-field table takes the envelope's place, with a constant of 1 so that
 * updateFast() yields the table alone. Otherwise the p-field's first value is kept to scale the
 * envelope.
 */
#include "instruments/common/controls.h"

#include "base/Option.h"

namespace vornic {

void Amplitude::initamp(const Instrument& note, float seconds, const double* p, int index)
{
    _fast = Option::_fastUpdate;
    _field = note.pfieldReader(index);
    if (const std::span<const double> table =
            _fast ? note.getPFieldTable(index) : std::span<double>();
        !table.empty()) {
        _envelope = {table, note.SR, seconds};
        _constant = 1;
    } else {
        init(note, seconds);
        _constant = static_cast<float>(p[index]);
    }
}

}  // namespace vornic
