#include "engine/hostEvents.h"
#include "instruments/common/Generator.h"

namespace vornic {
namespace {

/// Sends the host a list of numbers at its start time.
class MAXMESSAGE final : public Generator {
    enum Field { kStart, kFirstValue };

    int init(double* p, int n) override
    {
        if (!setOutput(p[kStart], 0))
            return kRefused;
        _values.assign(p + kFirstValue, p + std::clamp<int>(n, kFirstValue, kMaxArguments));
        return nSamps();
    }

    int run() override
    {
        postValues(_values);
        return framesToRun();
    }

    std::vector<float> _values;
};

}  // namespace

VORNIC_INSTRUMENT(MAXMESSAGE)

}  // namespace vornic
