#include "fields/PFBusData.h"

#include "base/messages.h"
#include "base/numeric.h"

#include <array>

namespace vornic {
namespace {

/// A field on its way through a bus.
struct Playback {
    Ref<PField> thepfield;
    double percent = 0, theincr = 0;
    bool dqflag = false;
};

/// The lock is never held while a field is read, since that field may read other buses.
struct Bus : Lockable {
    Playback playback;
    bool drawflag = false;  // the playback has steps left
    bool reading = false;   // a read of the played field is under way
    unsigned changes = 0;   // tells such a read that the playback was replaced meanwhile

    // These may be read without the lock.
    std::atomic<double> val = 0;
    std::atomic<bool> pfbus_is_connected = false, dq_now = false;
};

/// The parsing thread connects, links and starts; both threads read.
struct {
    std::array<Bus, PFBusData::kBuses> buses;
    std::atomic<int> connect_val = PFBusData::kNoBus;
} state;

}  // namespace

int PFBusData::checkedBus(double number, const char* caller)
{
    if (const auto bus = checkedSize(number, kBuses - 1))
        return *bus;
    die(caller, "pfbus numbers run from 0 to %d", kBuses - 1);
    return kNoBus;
}

void PFBusData::connect(int number, double value)
{
    Bus& bus = state.buses[number];
    std::scoped_lock lock(bus);
    bus.val = value;
    bus.pfbus_is_connected = true;
    bus.dq_now = false;
}

bool PFBusData::isConnected(int bus)
{
    return state.buses[bus].pfbus_is_connected;
}

void PFBusData::play(int number, Ref<PField> field, double step, bool dequeue)
{
    Bus& bus = state.buses[number];
    Playback playback{std::move(field), 0, step, dequeue};
    std::scoped_lock lock(bus);
    std::swap(bus.playback, playback);  // the old field is released after the lock
    bus.drawflag = true;
    bus.dq_now = false;
    ++bus.changes;
}

void PFBusData::stop(int number)
{
    Bus& bus = state.buses[number];
    Playback ended;
    std::scoped_lock lock(bus);
    std::swap(bus.playback, ended);  // released after the lock, like a replaced field
    bus.drawflag = false;
    bus.dq_now = false;
    ++bus.changes;
}

double PFBusData::read(int number)
{
    Bus& bus = state.buses[number];
    Playback step;  // outlives the lock
    std::unique_lock lock(bus);
    // A played field may be built on its own bus; that inner read sees the value as it stands.
    if (!bus.drawflag || bus.reading)
        return bus.val;
    step = bus.playback;
    const unsigned changes = bus.changes;
    bus.reading = true;
    lock.unlock();

    double value = step.thepfield->doubleValue(step.percent);
    step.percent += step.theincr;
    const bool finished = step.percent >= 1;
    if (finished) {
        bus.val = value;
        value = step.thepfield->doubleValue(1.0);
    }

    lock.lock();
    bus.reading = false;
    bus.val = value;
    if (bus.changes == changes) {
        bus.playback.percent = step.percent;
        bus.drawflag = !finished;
        if (finished && step.dqflag) {
            bus.dq_now = true;
            bus.pfbus_is_connected = false;
        }
    }
    return value;
}

double PFBusData::value(int bus)
{
    return state.buses[bus].val;
}

void PFBusData::link(int bus)
{
    state.connect_val = bus;
}

int PFBusData::takeLink()
{
    return state.connect_val.exchange(kNoBus);
}

bool PFBusData::mustEnd(int bus)
{
    return bus != kNoBus && state.buses[bus].dq_now;
}

}  // namespace vornic
