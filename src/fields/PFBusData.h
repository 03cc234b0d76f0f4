#pragma once

#include "fields/PField.h"

namespace vornic {

/// The process-wide p-field buses. PFSCHED plays a field into a bus, one step for every read of the
/// bus, and a note that is linked to the bus can end when that field does. Any thread may call; bus
/// numbers must have passed checkedBus().
class VORNIC_API PFBusData {
public:
    static constexpr int kBuses = 1024, kNoBus = -1;

    /// `number` truncated; kNoBus, after a fatal error under the name `caller`, if it is no bus.
    static int checkedBus(double number, const char* caller);

    /// Gives the bus a value and lets it be played into. A field that is playing goes on.
    static void connect(int bus, double value);
    static bool isConnected(int bus);

    /// Starts `field` from its beginning; each read moves on by the fraction `step`. With `dequeue`
    /// its end disconnects the bus and ends the linked notes.
    static void play(int bus, Ref<PField> field, double step, bool dequeue);

    /// Ends what the bus plays, if anything; it keeps its value.
    static void stop(int bus);

    /// Takes one step and returns the new value.
    static double read(int bus);

    /// The current value, without a step.
    static double value(int bus);

    /// Names the bus that the next note is linked to.
    static void link(int bus);

    /// The bus that link() named, or kNoBus; only the first note to ask gets it.
    static int takeLink();

    /// Whether the notes linked to the bus are to end; false for kNoBus. Takes no lock.
    static bool mustEnd(int bus);
};

/// Reads a bus. Making the field connects the bus.
class VORNIC_API PFBusPField final : public RTNumberPField {
public:
    PFBusPField(int bus, double defaultValue) : RTNumberPField(0), _bus(bus)
    {
        PFBusData::connect(bus, defaultValue);
    }

    using RTNumberPField::doubleValue;
    double doubleValue(double) override { return PFBusData::read(_bus); }
    double peek(double) const override { return PFBusData::value(_bus); }

private:
    const int _bus;
};

}  // namespace vornic
