#include "base/Option.h"
#include "engine/BusBuffers.h"
#include "instruments/common/Generator.h"

namespace vornic {
namespace {

/// Plays notes from makeinstrument in series, each one's output being the next one's input. They
/// all start with the chain, whatever their start times, and each stops at its own duration.
class CHAIN final : public Generator {
    enum Field { kStart, kDuration, kCount, kFirstMember };

    /// Chains may be members; this bounds how deep run() and the destructors recurse.
    static constexpr int kMaxDepth = 100;

    int init(double* p, int n) override
    {
        const int count = saturate(p[kCount]);
        if (count < 1)
            return refuse("You must pass at least one instrument");
        for (int field = kFirstMember; field - kFirstMember < count; ++field)
            if (!addMember(field < n ? getPField(field) : nullptr, field))
                return kRefused;
        printMembers();
        if (!setOutput(p[kStart], p[kDuration]))
            return kRefused;
        for (Instrument* member : _members)
            member->claim();
        return nSamps();
    }

    bool addMember(const PField* pfield, int field)
    {
        const auto* const carrier = dynamic_cast<const InstPField*>(pfield);
        if (!require(carrier, "NULL instrument passed as argument %d", field))
            return false;
        Instrument* const member = &carrier->instrument();
        if (!require(!member->claimed() && std::ranges::count(_members, member) == 0,
                     "The instrument passed as argument %d is already scheduled or chained", field))
            return false;
        if (const auto* inner = dynamic_cast<const CHAIN*>(member))
            _depth = std::max(_depth, inner->_depth + 1);
        _members.push_back(member);
        return require(_depth <= kMaxDepth, "Chains can be nested only %d deep", kMaxDepth);
    }

    void printMembers() const
    {
        if (printLevel < kPrintCalls)
            return;
        std::string line = "Instrument chain: ";
        for (const Instrument* member : _members)
            line += formatted("%s -> ", member->name());
        postMessage(line + "Out\n");
    }

    int configure() override
    {
        Instrument* previous = nullptr;
        for (Instrument* member : _members) {
            if (const int status = member->configure(RTBUFSAMPS))
                return status;
            if (previous && member->setChainedInputBuffer(previous->noteBuffer().data(),
                                                          previous->outputChannels()))
                return kRefused;
            previous = member;
        }
        return 0;
    }

    int run() override
    {
        for (Instrument* member : _members) {
            const int frames = std::clamp(member->nSamps() - currentFrame(), 0, framesToRun());
            if (frames > 0)
                member->runChunk(outputOffset(), frames);
            std::ranges::fill(
                member->noteBuffer().subspan(size_t(frames) * member->outputChannels()), 0.0f);
        }
        Instrument& last = *_members.back();
        for (int channel = 0; channel < std::min(outputChannels(), last.outputChannels());
             ++channel)
            copyChannel(outbuf().data() + channel, outputChannels(), &last.noteBuffer()[channel],
                        last.outputChannels(), framesToRun());
        increment(framesToRun());
        return framesToRun();
    }

    /// A member that nothing but this chain holds ends with it, in the same tick, though its
    /// memory goes later with the chain's.
    void released() override
    {
        for (Instrument* member : _members)
            if (member->references() == 1)
                member->letGo();
    }

    std::vector<Instrument*> _members;  // the p-fields keep them alive
    int _depth = 1;
};

}  // namespace

VORNIC_INSTRUMENT(CHAIN)

}  // namespace vornic
