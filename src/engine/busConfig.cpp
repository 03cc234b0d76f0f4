/*
 * Gives instrument names their buses, either from a score's bus_config() call or by default when a
 * name without any is looked up. The strings of a call are parsed one by one into ranges and
 * gathered in a new BusSlot, which enters the engine's graph only after all have passed.
 * get_bus_config() searches that same graph and inserts the default it makes, so the next lookup
 * finds it. findBusSlot() also records the answer for a caller that makes many notes of one name.
 * All of this needs the engine to exist, so audio set-up comes first.
 */
#include "engine/busConfig.h"

#include "base/LiveString.h"
#include "base/Option.h"
#include "base/messages.h"
#include "engine/Engine.h"

#include <cstdlib>
#include <cstring>

namespace vornic {
namespace {

constexpr const char* kName = "bus_config";
constexpr size_t kLongestDescription = 79;

[[noreturn]] void refuse(const std::string& reason, VornicStatus status = VORNIC_PARAM_ERROR)
{
    die(kName, "%s", reason.c_str());
    throw status;
}

[[noreturn]] void refuseSpecifier(const char* text, const char* detail = "")
{
    vornic_warn(kName, "Invalid bus specifier: '%s'%s", text, detail);
    throw VORNIC_PARAM_ERROR;
}

struct BusRange {
    BusType type;
    // Both ends are included: 0-2 counts 3. A last of -1 with a first of 0 makes an empty range,
    // which get_bus_config() relies on.
    int first = 0, last = 0;

    int count() const { return last - first + 1; }
    bool isChain() const { return type == BusType::kChainIn || type == BusType::kChainOut; }
    bool isInput() const
    {
        return type == BusType::kIn || type == BusType::kAuxIn || type == BusType::kChainIn;
    }
};

/// Reads "in 0", "out 0-1", "aux 2 in", "chain 0-1 out". Only the first letter, and an 'i' or 'o'
/// for the direction, are looked at, and scores abbreviate accordingly.
BusRange parse_bus_name(const char* text, int busCount)
{
    // The length of "in", "chain", or "out" and "aux". Capping it at the text's length keeps
    // `numbers` from passing the terminator when a word is cut short.
    const size_t wordLength = *text == 'i' ? 2 : *text == 'c' ? 5 : 3;
    const char* const numbers = text + std::min(wordLength, std::strlen(text));
    // An 'i' wins if both letters occur. For a chain only the text after the word is searched,
    // because "chain" itself holds an 'i': "chain 0-1 out" would otherwise read as an input.
    const auto directed = [text](const char* rest, BusType in, BusType out) {
        if (!std::strpbrk(rest, "io"))
            refuseSpecifier(text);
        return std::strchr(rest, 'i') ? in : out;
    };

    BusRange range{BusType::kIn};
    if (*text == 'o')
        range.type = BusType::kOut;
    else if (*text == 'a')
        range.type = directed(text, BusType::kAuxIn, BusType::kAuxOut);
    else if (*text == 'c')
        range.type = directed(numbers, BusType::kChainIn, BusType::kChainOut);
    else if (*text != 'i')
        refuseSpecifier(text);

    const auto busAt = [&](const char* digits, int lowest) {
        char* end = nullptr;
        const long bus = std::strtol(digits, &end, 10);
        // An unmoved `end` means there were no digits. The test is made on the long, where
        // strtol() clamps an overflow, so a huge number is refused before the cast could narrow
        // it.
        if (end == digits || bus < lowest || bus >= busCount)
            refuseSpecifier(text, ": exceeded bus count (or negative bus)");
        return static_cast<int>(bus);
    };
    const char* const dash = std::strchr(numbers, '-');
    range.first = busAt(numbers, 0);
    // The first bus is the lower limit for the last, so "in 3-1" is refused, while "in 2" gives 2
    // to 2.
    range.last = dash ? busAt(dash + 1, range.first) : range.first;
    return range;
}

void refuseMixture(bool mixed, const char* one, const char* other)
{
    if (mixed)
        refuse(formatted("Can't have '%s' and '%s' buses in same bus_config.", one, other));
}

void requireChannels(const BusRange& range, const char* what)
{
    // Bus numbers start at 0: with NCHANS at 2, "out 0-2" ends at bus 2 and needs 3 channels, so
    // it is refused.
    if (range.last >= Vornic::NCHANS)
        refuse(formatted("You specified %d %s in rtsetparams,\nbut this bus_config requires %d "
                         "channels.",
                         Vornic::NCHANS, what, range.last + 1));
}

void append(std::vector<int>& buses, const BusRange& range)
{
    for (int bus = range.first; bus <= range.last; ++bus)
        buses.push_back(bus);
}

void addRange(BusSlot& slot, const BusRange& range)
{
    // The slot holds what earlier strings of the call added, so a mixture is caught across
    // strings. Inputs are compared only with inputs and outputs with outputs.
    switch (range.type) {
    case BusType::kIn:
        refuseMixture(!slot.auxin.empty(), "in", "aux-in");
        refuseMixture(slot.chainIn > 0, "in", "chain-in");
        requireChannels(range, "channels");
        return append(slot.in, range);
    case BusType::kOut:
        refuseMixture(!slot.auxout.empty(), "out", "aux-out");
        refuseMixture(slot.chainOut > 0, "out", "chain-out");
        requireChannels(range, "output channels");
        return append(slot.out, range);
    case BusType::kAuxIn:
        refuseMixture(!slot.in.empty(), "in", "aux-in");
        refuseMixture(slot.chainIn > 0, "chain-in", "aux-in");
        return append(slot.auxin, range);
    case BusType::kAuxOut:
        refuseMixture(!slot.out.empty(), "out", "aux-out");
        refuseMixture(slot.chainOut > 0, "aux-out", "chain-out");
        return append(slot.auxout, range);
    case BusType::kChainIn:
        if (!slot.in.empty() || !slot.auxin.empty())
            refuse("Can't have 'chain-in' combined with any other in type in same bus_config.");
        // A chain keeps a count and not bus numbers; "chain 0-1 in" adds 2, and further chain
        // inputs add to it.
        slot.chainIn += range.count();
        return;
    case BusType::kChainOut:
        if (!slot.outputs().empty())
            refuse("Can't have 'chain-out' combined with any other out type in same bus_config.");
        slot.chainOut = range.count();  // a second one replaces the first
        return;
    }
}

const char* stringArgument(double number)
{
    const char* text = numberToString(number);
    if (!text)
        refuse("The instrument and its buses must be given as strings.");
    return text;
}

std::string describeDefault(const char* kind, int channels)
{
    if (channels == 0)
        return "()";
    return channels == 1 ? formatted("(%s 0)", kind) : formatted("(%s 0-%d)", kind, channels - 1);
}

}  // namespace

double bus_config(float[], int n, double pp[])
{
    if (n < 2)
        refuse("Wrong number of args.");
    if (!rtsetparams_was_called())
        refuse("You need to start the audio device before doing this.");

    // Local until insert(), so a string refused below leaves the graph as it was.
    const auto slot = makeRef<BusSlot>(stringArgument(pp[0]));
    std::string inputs, outputs;
    for (int i = 1; i < n; ++i) {
        const char* const text = stringArgument(pp[i]);
        const BusRange range = parse_bus_name(text, engine().busCount);
        addRange(*slot, range);
        // Tested after each range, because strings that are valid singly can exceed the limit
        // together.
        if (std::max(slot->inputChannels(), slot->outputChannels()) > engine().busCount)
            refuse(formatted("An instrument can have only up to %d inputs and as many outputs.",
                             engine().busCount));
        std::string& description = range.isInput() ? inputs : outputs;
        if (!description.empty() && !range.isChain())
            description += ", ";
        description += text;
    }
    if (!engine().graph.insert(slot))
        refuse("couldn't configure the busses", VORNIC_SYSTEM_ERROR);
    vornic_advise(kName, "(%s) => %s => (%s)", inputs.substr(0, kLongestDescription).c_str(),
                  slot->name.c_str(), outputs.substr(0, kLongestDescription).c_str());
    return 0;
}

Ref<BusSlot> get_bus_config(const char* name)
{
    if (Ref<BusSlot> bound = engine().graph.find(name))
        return bound;
    vornic_advise(nullptr, "No bus_config defined, setting default (in/out).");

    const Ref<InputFile> input = inputTable().selected();
    // A selected input decides; without one, recording and playing together give NCHANS inputs,
    // and anything else gives none.
    const int inputs = input                              ? input->channels()
                       : Option::_record && Option::_play ? Vornic::NCHANS
                                                          : 0;
    auto slot = makeRef<BusSlot>(name);
    // With no inputs the range is 0 to -1, and append() adds nothing.
    append(slot->in, {BusType::kIn, 0, inputs - 1});
    append(slot->out, {BusType::kOut, 0, Vornic::NCHANS - 1});
    engine().graph.insert(slot);  // it has no aux buses, so it closes no loop
    vornic_advise(nullptr, "default: %s => %s => %s\n", describeDefault("in", inputs).c_str(), name,
                  describeDefault("out", Vornic::NCHANS).c_str());
    return slot;
}

KnownBusSlot* sKnownBusSlot = nullptr;

Ref<BusSlot> findBusSlot(const char* name, KnownBusSlot* known)
{
    Ref<BusSlot> slot = get_bus_config(name);
    // The count is read after the lookup, which may itself have bound a default; an earlier count
    // could make the entry stale at once.
    if (known)
        *known = {name, slot, BusGraph::changes()};
    return slot;
}

}  // namespace vornic
