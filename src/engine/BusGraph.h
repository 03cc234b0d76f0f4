#pragma once

#include "engine/BusSlot.h"

#include <array>
#include <bitset>
#include <span>

namespace vornic {

/// Buses in the order in which they play. Copying it allocates nothing.
class PlayList {
public:
    void append(int bus) { _buses[_count++] = static_cast<unsigned char>(bus); }
    auto begin() const { return _buses.begin(); }
    auto end() const { return _buses.begin() + _count; }

private:
    std::array<unsigned char, kMaxBuses> _buses{};
    int _count = 0;
};

using PlayOrder = std::array<PlayList, kPhases>;

/// The bus configuration of every instrument name, and the order of play that follows from them.
///
/// Links between aux buses are never forgotten, not even when their configuration is replaced:
/// notes made with it may still be playing. It belongs to the parsing thread, except playOrder().
class BusGraph {
public:
    BusGraph() { ++sChanges; }

    /// How many times any graph has been made or has bound or forgotten a configuration: what a
    /// name found before may be stale. The parsing thread's.
    static unsigned changes() { return sChanges; }

    /// The configuration bound to a name, or null.
    Ref<BusSlot> find(std::string_view name) const;
    /// The same for a name as C text. The configuration found last is kept for the next call,
    /// which for the notes of one instrument asks for the same name; binding or forgetting any
    /// configuration lets it go.
    Ref<BusSlot> find(const char* name) const;

    /// Binds a configuration to its name. False, after an error, if it closes a loop of aux buses.
    bool insert(const Ref<BusSlot>& slot);

    /// Forgets the configurations that write output channels from `channels` up.
    void dropBeyond(int channels);

    /// Any thread.
    PlayOrder playOrder() const;

    // For debugging; they write to the print buffer.
    void print_parents() const;
    void print_children() const;
    void print_play_order() const;
    void print_inst_bus_config() const;

private:
    using BusSet = std::bitset<kMaxBuses>;

    BusSet upstreamOf(BusSet buses) const;
    BusSet sources() const;
    void create_play_order();

    std::vector<Ref<BusSlot>> _slots;        // in the order in which their names were first bound
    mutable Ref<BusSlot> _lastFound;         // one of them, or null
    std::array<BusSet, kMaxBuses> _parents;  // the aux buses that feed each aux bus
    BusSet _outs, _auxOuts;                  // those that some configuration writes

    Lockable _orderLock;
    PlayOrder _order;

    static unsigned sChanges;
};

}  // namespace vornic
