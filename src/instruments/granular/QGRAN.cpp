// Grains one after another, each with a frequency, length, level and pan drawn from ranges.
#include "base/Option.h"
#include "dsp/objlib/Oscil.h"
#include "dsp/objlib/QXNoise.h"
#include "dsp/procedural/amplitude.h"
#include "instruments/common/Generator.h"

#include <optional>

namespace vornic {
namespace {

/// Grains that never overlap, of a waveform that may be frequency-modulated. Each bound of a
/// range is a p-field, or, if the score leaves it out, a numbered table spread over the note.
class QGRAN final : public Generator {
    enum Field {
        kStart,
        kDuration,
        kAmp,
        kSeed,
        kFM,
        kRandomPhase,
        kEnvelope,
        kWave,
        kMultiplier,
        kIndex,
        kLowFrequency,
        kHighFrequency,
        kLowRate,
        kHighRate,
        kLowIntensity,
        kHighIntensity,
        kDensity,
        kPan,
        kPanSpread,
        kFields
    };
    static constexpr int kEnvelopeTableSlot = 2, kWaveSlot = 3;
    /// The numbered table that stands in for a bound is its p-field's index less 4.
    static constexpr int kSlotOffset = 4;

    // Indexed by field. The first eight entries stay null because init() looks up names from
    // kMultiplier on.
    static constexpr const char* kMissing[kFields] = {
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        "modulation frequency multiplier pfield (p8)",
        "index envelope pfield (p9)",
        "min. grain frequency pfield (p10)",
        "max. grain frequency pfield (p11)",
        "min. grain speed pfield (p12)",
        "max. grain speed pfield (p13)",
        "min. grain intensity pfield (p14)",
        "max. grain intensity pfield (p15)",
        "grain density pfield (p16)",
        "pan pfield (p17)",
        "pan randomization pfield (p18)",
    };

    bool stereo() const { return outputChannels() == 2; }

    // The FM fields count only with modulation on, and the last two, the pan fields, only in
    // stereo. It reads _fm and the channel count, so init() must set both before asking.
    bool uses(int field) const
    {
        return (field != kMultiplier && field != kIndex) || _fm ? (field < kPan || stereo())
                                                                : false;
    }

    int init(double* p, int n) override
    {
        const int seed = saturate(p[kSeed]);
        _fm = p[kFM] != 0;
        // With fewer than six p-fields the switch is absent, and random phase is on.
        _randomPhase = n < 6 || p[kRandomPhase] != 0;
        if (!setOutput(p[kStart], p[kDuration]) ||
            !requireMonoOrStereo("Output must be mono or stereo."))
            return kRefused;
        if (const auto envelope = functionTable(kEnvelopeSlot); !envelope.empty())
            _ampEnvelope.emplace(SR, p[kDuration], envelope);

        const auto grainEnvelope = tableFrom(kEnvelope, kEnvelopeTableSlot);
        if (!require(!grainEnvelope.empty(),
                     "Either use the grain envelope pfield (p6) or make an old-style gen "
                     "function in slot 2."))
            return kRefused;
        _grainEnvelope = OscilL(SR, 0, grainEnvelope);
        const auto wave = tableFrom(kWave, kWaveSlot);
        if (wave.empty())
            vornic_advise(name(), "Using sine for grain waveform (no table 3).");
        _carrier = OscilL(SR, 0, wave);
        _modulator = OscilL(SR, 0, wave);

        // Only a field that is both used and left out gets a table, so a mono note without FM
        // needs none for pan or index. By the offset, p8 falls back to slot 4 and p18 to slot 14.
        for (int field = kMultiplier; field < kFields; ++field) {
            if (!uses(field) || given(field))
                continue;
            const auto table = functionTable(field - kSlotOffset);
            if (table.empty())
                return refuse("Either use the %s or make an old-style gen function in slot %d.",
                              kMissing[field], field - kSlotOffset);
            _bounds[field].emplace(SR, p[kDuration], table);
        }

        // Each reseeds the one sequence that all of them draw from.
        const auto seeded = static_cast<uint32_t>(seed);
        _noise.emplace(seeded * 243u);
        for (const uint32_t k : {734u, 634u, 824u})
            QXNoise::seed(seeded * k);
        if (_randomPhase)
            QXNoise::seed(seeded * 951u);
        _resetval = resetval;
        return nSamps();
    }

    // For a field left out, this dereferences the table that init() made, so callers must keep to
    // the fields uses() accepts. The _fm and stereo() tests in doupdate() do that.
    double bound(const double* p, int field)
    {
        return given(field) ? p[field] : _bounds[field]->tick(currentFrame());
    }

    /// A value between two bounds, evenly spread on a logarithmic scale.
    static double between(double low, double high, double draw)
    {
        // The absolute value folds negative draws over, so the result never falls below `low`:
        // from 100 to 400, a draw of 0.5 or -0.5 gives 200. A low bound of 0 gives NaN.
        return std::exp(std::log(low) + std::abs(draw * (std::log(high) - std::log(low))));
    }

    // Draws a complete candidate grain into _next at each update, whether or not a grain starts
    // before the following one. The amplitude alone acts at once, even inside a sounding grain.
    void doupdate()
    {
        std::array<double, kFields> p{};
        update(p.data(), kFields);
        _amp = p[kAmp] * (_ampEnvelope ? _ampEnvelope->tick(currentFrame()) : 1);

        // The order of draws is part of the sound: speed, frequency, intensity, then phase and pan
        // if used. Moving one changes what a given seed plays.
        const double speed = _noise->tick(), frequency = _noise->tick();
        const double intensity = std::abs(_noise->tick());
        if (_randomPhase)
            _next.phase = std::abs(_noise->tick()) * kTwoPi;

        const double rate = between(bound(p.data(), kLowRate), bound(p.data(), kHighRate), speed);
        // A rate that is not a number gives the shortest grain, as one above resetval does.
        const double periods = std::trunc(_resetval / rate);
        // Lengths are whole update periods, at least one. With _resetval 1000, a rate of 30 gives
        // trunc(33.3) + 1 = 34 periods, or 0.034 seconds; a rate of 2000 gives 0.001.
        _next.seconds = (1 + (periods > 0 ? periods : 0)) / double(_resetval);
        const double low = bound(p.data(), kLowIntensity), high = bound(p.data(), kHighIntensity);
        // One draw decides both whether the grain sounds and how loud it is. From 60 to 80, a draw
        // of 0.25 gives 65; with a density of 0.5, sounding grains stay below 70. A silent grain
        // still takes up its time.
        _next.amp = bound(p.data(), kDensity) > intensity
                        ? ampdb(static_cast<float>(intensity * (high - low) + low))
                        : 0;
        if (!std::isfinite(_next.amp))
            _next.amp = 0;
        _next.frequency =
            between(bound(p.data(), kLowFrequency), bound(p.data(), kHighFrequency), frequency);
        // The index scales with the modulating frequency: a 200 Hz grain with multiplier 2 and
        // index 3 is modulated at 400 Hz with a deviation of 1200 Hz.
        if (_fm) {
            _next.modulation = bound(p.data(), kMultiplier) * _next.frequency;
            _next.deviation = _next.modulation * bound(p.data(), kIndex);
        }
        if (stereo())
            _pan =
                confine(bound(p.data(), kPan) + _noise->tick() * bound(p.data(), kPanSpread), 0, 1);
    }

    struct Grain {
        double seconds = 0, amp = 0, frequency = 0, modulation = 0, deviation = 0, phase = 0;
    };

    // Freezes the latest candidate, so later updates leave the sounding grain's pitch, length and
    // pan alone. An update must come before the first call, or 1 / seconds would divide by zero.
    void startGrain()
    {
        // Without random phase the carrier runs on from the previous grain. The modulator is not
        // reset in either case.
        if (_randomPhase)
            _carrier.setPhase(_next.phase);
        _grainEnvelope.setPhase(0);
        _grain = _next;
        _envelopeFrequency = 1 / _grain.seconds;
        if (stereo()) {
            // Square roots keep the summed power constant: a pan of 0.25 gives 0.5 left and about
            // 0.866 right. A pan of 1 is fully left.
            _left = std::sqrt(static_cast<float>(_pan));
            _right = std::sqrt(static_cast<float>(1 - _pan));
        }
        _grainCountdown = saturate(_grain.seconds * SR + 0.5);
    }

    void render(std::span<float> out)
    {
        const size_t frames = out.size() / outputChannels();
        for (size_t i = 0; i < frames; ++i) {
            // The test comes before the decrement, so a count of 3 set here starts the next grain
            // four frames later. The initial 0 starts one on the first frame.
            if (_grainCountdown-- <= 0)
                startGrain();
            const double e = _grainEnvelope.tick(_envelopeFrequency, _grain.amp);
            const double m = _fm ? _modulator.tick(_grain.modulation, _grain.deviation) : 0;
            const auto x = static_cast<float>(_carrier.tick(_grain.frequency + m, e) * _amp);
            if (stereo()) {
                out[2 * i] = _left * x;
                out[2 * i + 1] = _right * x;
            } else {
                out[i] = x;
            }
        }
    }

    int run() override
    {
        return renderSpans([&] { doupdate(); }, [&](std::span<float>) { render(output()); });
    }

    bool _fm = false, _randomPhase = true;
    int _resetval = 1000;
    std::optional<TableL> _ampEnvelope;
    // Filled only for fields that are used and that the score leaves out.
    std::array<std::optional<TableL>, kFields> _bounds;
    OscilL _grainEnvelope{1}, _carrier{1}, _modulator{1};
    std::optional<QXNoise> _noise;
    // _next is rewritten at each update; _grain holds still until the next start.
    Grain _next, _grain;
    double _amp = 0, _pan = 0.5, _envelopeFrequency = 0;
    float _left = 0, _right = 0;
    int _grainCountdown = 0;
};

}  // namespace

VORNIC_INSTRUMENT(QGRAN)

}  // namespace vornic
