/*
 * Records which aux buses feed which, and derives from that the order in which buses play.
 * insert() refuses a configuration that would close a loop; otherwise it adds the links, binds the
 * name and rebuilds the order. The rebuild relies on that refusal, as a loop would keep it running
 * for ever. The order is built in a local and copied under the lock, so playOrder() on another
 * thread gets a whole one.
 */
#include "engine/BusGraph.h"

#include "base/messages.h"

#include <algorithm>
#include <cstring>

namespace vornic {
namespace {

using BusSet = std::bitset<kMaxBuses>;

// Duplicates collapse into one bit. The index is not checked, so a bus must lie in 0 to kMaxBuses
// - 1.
BusSet setOf(const std::vector<int>& buses)
{
    BusSet set;
    for (int bus : buses)
        set[bus] = true;
    return set;
}

PlayList ascending(const BusSet& buses)
{
    PlayList list;
    for (int bus = 0; bus < kMaxBuses; ++bus)
        if (buses[bus])
            list.append(bus);
    return list;
}

std::string_view nameOf(const Ref<BusSlot>& slot)
{
    return slot->name;
}

std::string listed(const auto& buses)
{
    std::string text;
    for (int bus : buses)
        text += formatted(" %d", bus);
    return text;
}

}  // namespace

unsigned BusGraph::sChanges = 0;

Ref<BusSlot> BusGraph::find(std::string_view name) const
{
    const auto binding = std::ranges::find(_slots, name, nameOf);
    return binding == _slots.end() ? nullptr : *binding;
}

Ref<BusSlot> BusGraph::find(const char* name) const
{
    // A miss is not remembered: it stores null, and the next call searches again.
    if (_lastFound && std::strcmp(_lastFound->name.c_str(), name) == 0)
        return _lastFound;
    _lastFound = find(std::string_view(name));
    return _lastFound;
}

bool BusGraph::insert(const Ref<BusSlot>& slot)
{
    const BusSet read = setOf(slot->auxin), written = setOf(slot->auxout);
    // Tested before any change, so a refusal leaves the graph as it was. If bus 1 feeds bus 2, a
    // slot that reads 2 and writes 1 fails: upstream of {2} is {1, 2}, which holds 1.
    if ((upstreamOf(read) & written).any()) {
        rterror(nullptr, "bus_config loop ... config not allowed.\n");
        return false;
    }
    for (int bus : slot->auxout)
        _parents[bus] |= read;
    _auxOuts |= written;
    _outs |= setOf(slot->out);
    if (const auto bound = std::ranges::find(_slots, slot->name, nameOf); bound != _slots.end())
        *bound = slot;
    else
        _slots.push_back(slot);
    _lastFound = nullptr;
    ++sChanges;
    create_play_order();
    return true;
}

void BusGraph::dropBeyond(int channels)
{
    _lastFound = nullptr;
    ++sChanges;
    // With 2 channels, a slot that writes 0 and 1 shifts to nothing and stays; one that writes 1
    // and 2 goes.
    std::erase_if(_slots,
                  [=](const Ref<BusSlot>& slot) { return (setOf(slot->out) >> channels).any(); });
}

PlayOrder BusGraph::playOrder() const
{
    std::scoped_lock lock(_orderLock);
    return _order;
}

/// These buses, and all whose signal reaches them.
BusSet BusGraph::upstreamOf(BusSet buses) const
{
    for (BusSet known; known != buses;) {
        known = buses;
        for (int bus : ascending(known))
            buses |= _parents[bus];
    }
    return buses;
}

/// The aux buses that feed another.
BusSet BusGraph::sources() const
{
    BusSet all;
    for (const BusSet& parents : _parents)
        all |= parents;
    return all;
}

void BusGraph::create_play_order()
{
    PlayOrder order;
    order[kToAux] = ascending(_auxOuts);
    order[kToOut] = ascending(_outs);

    // An aux bus plays once none of its parents is still waiting; there are no loops.
    for (BusSet waiting = _auxOuts; waiting.any();) {
        const BusSet before = waiting;
        // Tests against the round's starting set, so a bus waits for the round after its last
        // parent. With buses 1, 2 and 3, where 3 feeds 2, the rounds give 1 3, then 2.
        for (int bus : ascending(before)) {
            if ((_parents[bus] & before).none()) {
                order[kAuxToAux].append(bus);
                waiting[bus] = false;
            }
        }
    }
    std::scoped_lock lock(_orderLock);
    _order = order;
}

void BusGraph::print_parents() const
{
    // sources() adds the buses that are read but that no slot writes.
    BusSet roots = _auxOuts | sources();
    for (int bus = 0; bus < kMaxBuses; ++bus)
        roots[bus] = roots[bus] && _parents[bus].none();
    postMessage("Aux buses w/o aux inputs:  " + listed(ascending(roots)) + "\n");
}

void BusGraph::print_children() const
{
    postMessage("Aux buses w/o aux outputs:  " + listed(ascending(_auxOuts & ~sources())) + "\n");
}

void BusGraph::print_play_order() const
{
    postMessage("Output buffer playback order:  " + listed(playOrder()[kAuxToAux]) + "\n");
}

void BusGraph::print_inst_bus_config() const
{
    // The channels of a chain count among the aux inputs and the outputs, as bus 0.
    const auto line = [](const char* kind, std::vector<int> buses, int chained = 0) {
        buses.resize(buses.size() + chained);
        return formatted("\n   %s_count=%zu :", kind, buses.size()) + listed(buses);
    };
    for (const Ref<BusSlot>& slot : _slots)
        postMessage(slot->name + line("in", slot->in) + line("out", slot->out, slot->chainOut) +
                    line("auxin", slot->auxin, slot->chainIn) + line("auxout", slot->auxout) +
                    "\n");
}

}  // namespace vornic
