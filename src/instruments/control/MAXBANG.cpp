#include "engine/hostEvents.h"
#include "instruments/common/Generator.h"

namespace vornic {
namespace {

/// Sends the host a bang at its start time.
class MAXBANG final : public Generator {
    enum Field { kStart };

    int init(double* p, int) override { return setOutput(p[kStart], 0) ? nSamps() : kRefused; }

    int run() override
    {
        postBang();
        return framesToRun();
    }
};

}  // namespace

VORNIC_INSTRUMENT(MAXBANG)

}  // namespace vornic
