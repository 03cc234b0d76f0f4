#include "instruments/common/controls.h"

#include "base/Option.h"

namespace vornic {

void Amplitude::initamp(const Instrument& note, float seconds, const double* p, int index)
{
    _fast = Option::_fastUpdate;
    if (const std::span<const double> table = note.getPFieldTable(index); _fast && !table.empty()) {
        _envelope = {table, note.SR, seconds};
        _constant = 1;
    } else {
        init(note, seconds);
        _constant = static_cast<float>(p[index]);
    }
}

}  // namespace vornic
