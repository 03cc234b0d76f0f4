#include "engine/hostEvents.h"

#include "base/messages.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

namespace vornic {
namespace {

/// A host's function and its context. Any thread may set it; it is called with no lock held.
template <class Function>
class Callback {
public:
    void set(Function function, void* context)
    {
        std::scoped_lock lock(_mutex);
        _target = {function, context};
    }

    void operator()(auto... arguments)
    {
        if (const auto [function, context] = target(); function)
            function(arguments..., context);
    }

private:
    std::pair<Function, void*> target()
    {
        std::scoped_lock lock(_mutex);
        return _target;
    }

    std::mutex _mutex;
    std::pair<Function, void*> _target{};
};

struct HostEvents {
    Callback<VornicBangCallback> bang;
    Callback<VornicValuesCallback> values;
    Callback<VornicPrintCallback> print;
    Callback<VornicFinishedCallback> finished;

    // The audio thread's.
    bool bang_ready = false;
    int vals_ready = 0;
    std::array<float, kMaxHostValues> host_vals{};
} events;

}  // namespace

void postBang()
{
    events.bang_ready = true;
}

void postValues(std::span<const float> values)
{
    events.vals_ready = static_cast<int>(std::min(values.size(), events.host_vals.size()));
    std::copy_n(values.begin(), events.vals_ready, events.host_vals.begin());
}

}  // namespace vornic

using vornic::events;

void checkForBang()
{
    if (std::exchange(events.bang_ready, false))
        events.bang();
}

void checkForVals()
{
    if (const int count = std::exchange(events.vals_ready, 0))
        events.values(events.host_vals.data(), count);
}

void checkForPrint()
{
    if (const char* messages = vornic::takeMessages())
        events.print(messages);
}

void notifyIsFinished(long long frame)
{
    events.finished(frame);
}

void Vornic_setBangCallback(VornicBangCallback callback, void* context)
{
    events.bang.set(callback, context);
}

void Vornic_setValuesCallback(VornicValuesCallback callback, void* context)
{
    events.values.set(callback, context);
}

void Vornic_setPrintCallback(VornicPrintCallback callback, void* context)
{
    events.print.set(callback, context);
}

void Vornic_setFinishedCallback(VornicFinishedCallback callback, void* context)
{
    events.finished.set(callback, context);
}
