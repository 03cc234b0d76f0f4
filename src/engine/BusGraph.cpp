#include "engine/BusGraph.h"

#include "base/messages.h"

#include <algorithm>

namespace vornic {
namespace {

using BusSet = std::bitset<kMaxBuses>;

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

std::string listed(const auto& buses)
{
    std::string text;
    for (int bus : buses)
        text += formatted(" %d", bus);
    return text;
}

}  // namespace

Ref<BusSlot> BusGraph::find(std::string_view name) const
{
    const auto binding = _slots.find(name);
    return binding == _slots.end() ? nullptr : binding->second;
}

bool BusGraph::insert(const Ref<BusSlot>& slot)
{
    const BusSet read = setOf(slot->auxin), written = setOf(slot->auxout);
    if ((upstreamOf(read) & written).any()) {
        rterror(nullptr, "bus_config loop ... config not allowed.\n");
        return false;
    }
    for (int bus : slot->auxout)
        _parents[bus] |= read;
    _auxOuts |= written;
    _outs |= setOf(slot->out);
    _slots[slot->name] = slot;
    create_play_order();
    return true;
}

void BusGraph::dropBeyond(int channels)
{
    std::erase_if(_slots, [=](const auto& binding) {
        return (setOf(binding.second->out) >> channels).any();
    });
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
    const auto line = [](const char* kind, const std::vector<int>& buses) {
        return formatted("\n   %s_count=%zu :", kind, buses.size()) + listed(buses);
    };
    for (const auto& [name, slot] : _slots)
        postMessage(name + line("in", slot->in) + line("out", slot->out) +
                    line("auxin", slot->auxin) + line("auxout", slot->auxout) + "\n");
}

}  // namespace vornic
