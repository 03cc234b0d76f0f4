/*
 * Looks up a numbered table, confines the position to its entries and reads it, truncating for
 * m_sampfunc() and interpolating for m_sampfunci().
 */
#include "functions/classic/sampfunc.h"

#include "base/functionTables.h"
#include "base/messages.h"
#include "base/numeric.h"
#include "fields/PField.h"

namespace vornic {
namespace {

double sample(const char* name, int slot, double position, TablePField::Interpolator read)
{
    const auto table = functionTable(slot);
    if (table.empty())
        return die(name, "You haven't created function number %d.\n", slot);
    // With 1000 entries, position 1200 reads entry 999. The check for an empty table must come
    // first, as size() - 1 would wrap around.
    return read(table, confine(position, 0, static_cast<double>(table.size() - 1)));
}

}  // namespace

double m_sampfunc(int slot, int index)
{
    return sample("sampfunc", slot, index, TablePField::Truncate);
}

double m_sampfunci(int slot, float position)
{
    return sample("sampfunci", slot, position, TablePField::Interpolate1stOrder);
}

}  // namespace vornic
