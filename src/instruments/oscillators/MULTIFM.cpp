#include "dsp/oclass/Ooscili.h"
#include "instruments/common/Generator.h"

namespace vornic {
namespace {

/// Any number of oscillators wired into a frequency-modulation network. After the oscillators'
/// frequencies and wavetables come triplets (source, destination, amount), counting oscillators
/// from 1: destination 0 makes the source a carrier of that relative amplitude, any other makes it
/// a modulator of the destination with that index. The wiring is fixed for the note; the amounts,
/// frequencies, amplitude and pan move.
///
/// Oscillators are worked out in order within a frame, so a modulator numbered below its
/// destination is heard in the same frame, and one numbered above it (or the destination itself)
/// a frame late.
class MULTIFM final : public Generator {
    enum Field { kStart, kDuration, kAmp, kOscillators, kPan, kFirstOscillator };
    enum OscillatorField { kFrequency, kWavetable, kPerOscillator };
    enum TripletField { kSource, kDestination, kAmount, kPerTriplet };

    static int field(int oscillator, OscillatorField which)
    {
        return kFirstOscillator + oscillator * kPerOscillator + which;
    }

    int init(double* p, int n) override
    {
        if (!setOutput(p[kStart], p[kDuration]) ||
            !requireMonoOrStereo("Use mono or stereo output only."))
            return kRefused;
        const int count = saturate(p[kOscillators]);
        if (!require(count >= 1, "There must be at least one oscillator (p3)."))
            return kRefused;
        if (!require(count <= (n - kFirstOscillator) / kPerOscillator,
                     "must provide wavetables for each oscillator"))
            return kRefused;
        const int firstTriplet = field(count, kFrequency);

        _oscillators.resize(count);
        for (int k = 0; k < count; ++k) {
            const std::span<const double> table = getPFieldTable(field(k, kWavetable));
            if (!require(!table.empty(), "must provide wavetables for each oscillator") ||
                !requirePlayableTable(table))
                return kRefused;
            _oscillators[k].oscillator = Ooscili(SR, 440, table);
            _oscillators[k].length = static_cast<double>(table.size());
        }
        for (int at = firstTriplet; at < n; at += kPerTriplet)
            if (!addTriplet(p, n, at))
                return kRefused;
        _p.resize(n);
        return nSamps();
    }

    bool addTriplet(const double* p, int n, int at)
    {
        const int count = static_cast<int>(_oscillators.size());
        if (!require(at + kAmount < n, "The routing triplet from p%d is incomplete.", at))
            return false;
        const int source = saturate(p[at + kSource]);
        const int destination = saturate(p[at + kDestination]);
        if (!require(source >= 1 && source <= count,
                     "Source oscillator %d (p%d) is not between 1 and %d.", source, at + kSource,
                     count) ||
            !require(destination >= 0 && destination <= count,
                     "Destination %d (p%d) is not between 0 and %d.", destination,
                     at + kDestination, count))
            return false;
        // In field order: the carriers together, and each oscillator's modulators together.
        const Link link{source - 1, at + kAmount, p[at + kAmount]};
        if (destination == 0)
            _carriers.push_back(link);
        else
            _oscillators[destination - 1].modulators.push_back(link);
        return true;
    }

    void doupdate()
    {
        update(_p.data(), static_cast<int>(_p.size()));
        for (size_t k = 0; k < _oscillators.size(); ++k) {
            const double hz = _p[field(static_cast<int>(k), kFrequency)];
            _oscillators[k].oscillator.setfreq(static_cast<float>(hz));
            _oscillators[k].increment = hz / SR;
            for (Link& modulator : _oscillators[k].modulators)
                modulator.amount = _p[modulator.field];
        }
        double sum = 0;
        for (Link& carrier : _carriers)
            sum += carrier.amount = _p[carrier.field];
        // Carriers that cancel out leave silence.
        for (Link& carrier : _carriers)
            carrier.amount = sum != 0 && std::isfinite(sum) ? carrier.amount / sum : 0;
        _amp = _p[kAmp];
        _pan = _p[kPan];
    }

    double nextFrame()
    {
        for (Oscillator& here : _oscillators) {
            double modulation = 0;
            for (auto link = here.modulators.rbegin(); link != here.modulators.rend(); ++link)
                modulation += _oscillators[link->source].oscillator.next() * link->amount / kTwoPi;
            here.oscillator.setphase(
                wrapPhase((modulation + here.cycle) * here.length, here.length));
            here.cycle = wrapPhase(here.cycle + here.increment, 1.0);
        }
        double sum = 0;
        for (const Link& carrier : _carriers)
            sum += _oscillators[carrier.source].oscillator.next() * carrier.amount;
        return 1.0 / std::ssize(_carriers) * _amp * sum;
    }

    /// The frame and its pan stay in double precision until they are written.
    void render(std::span<float> left)
    {
        std::array<float, kMaxSpan> rightSpace;
        const std::span<float> right = std::span(rightSpace).first(left.size());
        const bool mono = outputChannels() == 1;
        for (size_t i = 0; i < left.size(); ++i) {
            const double x = _carriers.empty() ? 0 : nextFrame();
            left[i] = static_cast<float>(mono ? x : _pan * x);
            right[i] = static_cast<float>((1 - _pan) * x);
        }
        addStereo(left, right);
    }

    int run() override
    {
        return renderSpans([&] { doupdate(); }, [&](std::span<float> left) { render(left); });
    }

    /// An oscillator that feeds another, or the output.
    struct Link {
        int source;     // from 0
        int field;      // of the amount
        double amount;  // an index, or a carrier's share of the output
    };

    struct Oscillator {
        Ooscili oscillator;
        double length = 1;
        double increment = 0, cycle = 0;  // in cycles
        std::vector<Link> modulators;
    };

    std::vector<Oscillator> _oscillators;
    std::vector<Link> _carriers;
    std::vector<double> _p;  // the present values of all p-fields
    double _amp = 0, _pan = 0;
};

}  // namespace

VORNIC_INSTRUMENT(MULTIFM)

}  // namespace vornic
