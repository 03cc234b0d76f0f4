#include "base/Option.h"
#include "fields/PFBusData.h"
#include "functions/tables/maketable.h"
#include "instruments/common/Generator.h"

namespace vornic {
namespace {

/// Plays a field into a p-field bus. That begins when the call is parsed and moves on as other
/// notes read the bus; this note itself only waits out its duration in silence.
class PFSCHED final : public Generator {
    enum Field { kStart, kDuration, kBus, kField, kDequeue };

    int init(double* p, int) override
    {
        if (p[kStart] != 0) {
            rterror(name(), "PFSCHED start time has to be 0.0");
            return kRefused;
        }
        const int bus = PFBusData::checkedBus(p[kBus], name());
        if (bus == PFBusData::kNoBus)
            return kRefused;
        if (!PFBusData::isConnected(bus)) {
            rterror(name(), "pfbus %d not connected", bus);
            return kRefused;
        }
        if (!setOutput(p[kStart], p[kDuration]))
            return kRefused;
        if (!given(kField))
            return refuse("Usage: PFSCHED(0, dur, pfbus, field[, dequeue])");

        Ref<PField> field = getPField(kField);
        if (!field)
            field = makeRef<ConstPField>(p[kField]);
        field = resolveDynamicTable(field, PFBusData::value(bus));
        if (!field) {
            PFBusData::stop(bus);  // a record that cannot be built leaves the bus idle
            return kRefused;
        }

        // At single precision, so that a second at the usual rates takes 1001 reads.
        const double framesPerRead = SR / static_cast<float>(resetval);
        const double step = nSamps() > 0 ? framesPerRead / nSamps() : 1;
        PFBusData::play(bus, field, step, saturate(p[kDequeue]) == 1);
        return nSamps();
    }

    // The note buffer starts as silence, and stays so.
    int run() override
    {
        increment(framesToRun());
        return framesToRun();
    }
};

}  // namespace

VORNIC_INSTRUMENT(PFSCHED)

}  // namespace vornic
