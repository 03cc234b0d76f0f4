/*
 * Builds a table of the built-in instruments, pairing a factory function with a name, and
 * registers it row by row.
 */
#include "api/registration.h"

#include "engine/InstrumentList.h"
#include "instruments/factories.h"

namespace vornic {

void rtprofile()
{
#define VORNIC_ROW(NAME) {make##NAME, #NAME},
    // Static, because addrtInst() is given the address of a row, which must not dangle after this
    // call.
    static const rt_item rows[] = {VORNIC_FOR_EACH_INSTRUMENT(VORNIC_ROW)};
#undef VORNIC_ROW
    for (const rt_item& row : rows)
        if (addrtInst(&row) != 0)
            merror(row.name);
}

}  // namespace vornic
