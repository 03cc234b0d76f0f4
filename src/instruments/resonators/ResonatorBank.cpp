/*
 * Holds the filter descriptions that the score sets and hands them to notes. IIR_setup() turns
 * triples into absolute values in one shared bank, and ResonatorBank::init() copies that bank into
 * a note's own resonators and gains. A later setup therefore changes the notes initialised after
 * it, not those that already have their copy.
 */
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
struct FilterSpecs {
    std::array<Filter, ResonatorBank::kMostFilters> _filter_spec{};
    int _num_filters = 0;
} bank;

constexpr const char* kSetup = "IIR setup";

}  // namespace

double IIR_setup(Singles triples)
{
    if (triples.size() % 3 != 0)
        return die(kSetup, "Give each filter three values: centre frequency, bandwidth and gain.");
    // Checked before any conversion, since a NaN or an infinity would otherwise end up in the
    // filter's values.
    if (!std::ranges::all_of(triples, [](float x) { return std::isfinite(x); }))
        return die(kSetup, "Every value must be a finite number.");

    vornic_advise(kSetup, "centerfreq    bandwidth  relative amp");
    FilterSpecs next;
    for (size_t i = 0; i < triples.size(); i += 3, ++next._num_filters) {
        if (next._num_filters == ResonatorBank::kMostFilters)
            return die(kSetup, "Can't have more than %d filters.", ResonatorBank::kMostFilters);
        Filter& filter = next._filter_spec[next._num_filters];
        // Negative values are multiples: of the first filter's centre, and of this one's.
        const float centre = triples[i];
        // The first filter has no earlier centre to multiply, so its negative value is negated and
        // used without pitchToHz(). If the first centre is 440, a later -2 gives 880, and a
        // bandwidth of -0.01 on that filter gives 8.8.
        if (centre < 0)
            filter.centre =
                next._num_filters == 0 ? -centre : -centre * next._filter_spec[0].centre;
        else
            filter.centre = static_cast<float>(pitchToHz(centre));
        const float bandwidth = triples[i + 1];
        filter.bandwidth = bandwidth < 0 ? -bandwidth * filter.centre : bandwidth;
        filter.gain = triples[i + 2];
        vornic_advise(nullptr, "            %10.4f %10.4f %10.4f", filter.centre, filter.bandwidth,
                      filter.gain);
    }
    // Replaced in one go after the last triple has passed. An empty list also gets here and
    // empties the bank, so that the next init() fails.
    bank = next;
    return bank._num_filters;
}

int get_iir_filter_specs(float* centres, float* bandwidths, float* gains)
{
    for (int i = 0; i < bank._num_filters; ++i) {
        centres[i] = bank._filter_spec[i].centre;
        bandwidths[i] = bank._filter_spec[i].bandwidth;
        gains[i] = bank._filter_spec[i].gain;
    }
    return bank._num_filters;
}

bool ResonatorBank::init(const Instrument& note)
{
    // Left uninitialised: the first _count entries are filled, and nothing beyond them may be
    // read.
    std::array<float, kMostFilters> centres, bandwidths, gains;
    _count = get_iir_filter_specs(centres.data(), bandwidths.data(), gains.data());
    if (_count == 0) {
        die(note.name(), "You must call setup() first to describe filters.");
        return false;
    }
    // Without this, a second init() would append to the old resonators while _gains is replaced.
    _filters.clear();
    _gains.assign(gains.begin(), gains.begin() + _count);
    for (int i = 0; i < _count; ++i)
        _filters.emplace_back(note.SR, centres[i], bandwidths[i], Oreson::RMSScale);
    return true;
}

}  // namespace vornic
