#pragma once

#include "base/RefCounted.h"

#include <string>
#include <vector>

namespace vornic {

inline constexpr int kMinBuses = 8, kMaxBuses = 128, kDefaultBuses = 17;

enum class BusType { kIn, kOut, kAuxIn, kAuxOut, kChainIn, kChainOut };

/// The three rounds of a tick. A note plays in the first in which its input is complete.
enum Phase { kToAux, kAuxToAux, kToOut, kPhases };

/// Where the notes of one instrument read and write. It has one kind of input and one kind of
/// output at most, and never changes once a note holds it.
struct BusSlot final : RefCounted {
    explicit BusSlot(std::string instrument) : name(std::move(instrument)) {}

    int inputChannels() const { return static_cast<int>(in.size() + auxin.size()) + chainIn; }
    int outputChannels() const { return static_cast<int>(outputs().size()) + chainOut; }

    /// The buses written, one per output channel. The usual slot writes out buses, which it asks
    /// about first; a slot that writes those writes no others.
    const std::vector<int>& outputs() const { return out.empty() ? auxout : out; }
    Phase phase() const { return auxout.empty() ? kToOut : auxin.empty() ? kToAux : kAuxToAux; }

    const std::string name;
    std::vector<int> in, out, auxin, auxout;
    int chainIn = 0, chainOut = 0;  // channels from and to the neighbours in a CHAIN
};

}  // namespace vornic
