#include "instruments/resonators/ResonatorBank.h"

#include "base/messages.h"
#include "engine/Instrument.h"
#include "instruments/common/controls.h"

#include <algorithm>

namespace vornic {
namespace {

struct Filter {
    float centre, bandwidth, gain;
};

/// The bank that the next note copies. Only the parsing thread touches it.
struct Bank {
    std::array<Filter, ResonatorBank::kMostFilters> filters{};
    int count = 0;
} bank;

constexpr const char* kSetup = "IIR setup";

}  // namespace

double IIR_setup(Singles triples)
{
    if (triples.size() % 3 != 0)
        return die(kSetup, "Give each filter three values: centre frequency, bandwidth and gain.");
    if (!std::ranges::all_of(triples, [](float x) { return std::isfinite(x); }))
        return die(kSetup, "Every value must be a finite number.");

    vornic_advise(kSetup, "centerfreq    bandwidth  relative amp");
    Bank next;
    for (size_t i = 0; i < triples.size(); i += 3, ++next.count) {
        if (next.count == ResonatorBank::kMostFilters)
            return die(kSetup, "Can't have more than %d filters.", ResonatorBank::kMostFilters);
        Filter& filter = next.filters[next.count];
        // Negative values are multiples: of the first filter's centre, and of this one's.
        const float centre = triples[i];
        if (centre < 0)
            filter.centre = next.count == 0 ? -centre : -centre * next.filters[0].centre;
        else
            filter.centre = static_cast<float>(pitchToHz(centre));
        const float bandwidth = triples[i + 1];
        filter.bandwidth = bandwidth < 0 ? -bandwidth * filter.centre : bandwidth;
        filter.gain = triples[i + 2];
        vornic_advise(nullptr, "            %10.4f %10.4f %10.4f", filter.centre, filter.bandwidth,
                      filter.gain);
    }
    bank = next;
    return bank.count;
}

int get_iir_filter_specs(float* centres, float* bandwidths, float* gains)
{
    for (int i = 0; i < bank.count; ++i) {
        centres[i] = bank.filters[i].centre;
        bandwidths[i] = bank.filters[i].bandwidth;
        gains[i] = bank.filters[i].gain;
    }
    return bank.count;
}

bool ResonatorBank::init(const Instrument& note)
{
    std::array<float, kMostFilters> centres, bandwidths, gains;
    _count = get_iir_filter_specs(centres.data(), bandwidths.data(), gains.data());
    if (_count == 0) {
        die(note.name(), "You must call setup() first to describe filters.");
        return false;
    }
    _filters.clear();
    _gains.assign(gains.begin(), gains.begin() + _count);
    for (int i = 0; i < _count; ++i)
        _filters.emplace_back(note.SR, centres[i], bandwidths[i], Oreson::RMSScale);
    return true;
}

}  // namespace vornic
