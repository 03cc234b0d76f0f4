/*
 * Three vocoders that split a modulator with a bank of bandpass filters and carry its band levels
 * over to another sound. VOCODE2 and VOCODE3 impose them on the filtered bands of a carrier in the
 * other input channel; VOCODESYNTH reads one channel and plays an oscillator per band through a
 * gate. In each, init() refuses unusable p-fields and builds the bands, and run() fetches input,
 * then works in doupdate() for the moving p-fields and render() for the sound, which is summed to
 * one mono span and panned at the end.
 */
#include "dsp/objlib/Balance.h"
#include "dsp/objlib/Butter.h"
#include "dsp/objlib/Envelope.h"
#include "dsp/objlib/QXNoise.h"
#include "dsp/objlib/QXOnePole.h"
#include "dsp/oclass/Obalance.h"
#include "dsp/oclass/Oequalizer.h"
#include "dsp/oclass/Ooscili.h"
#include "functions/tables/tableUtilities.h"
#include "instruments/common/Processor.h"
#include "instruments/common/readers.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace vornic {
namespace {

constexpr int kMaxBands = 200;
constexpr const char* kTooManyBands = "Can only use %d filters.";
constexpr const char* kNotMonoOrStereo = "Output must be either mono or stereo.";
constexpr const char* kNeedsTwoInputs =
    "Must use 2 input channels: 'left' for carrier; 'right' for modulator.";

/// The frames of a response time, at least 2.
int responseWindow(const Instrument& note, double frames)
{
    // A time that is not a number fails this test too and gets the minimum. At 44100 Hz, 0.01 s is
    // about 441 frames, while 0.00001 s is 0.441 frames and becomes 2, which the warning shows as
    // 0.00004535 s.
    if (frames >= 2)
        return saturate(frames);
    vornic_warn(note.name(), "Response time too short ... changing to %.8f.", 2 / note.SR);
    return 2;
}

/// Centre frequencies from the lowest up, each `ratio` times the one below.
std::vector<double> geometricBands(double lowest, double ratio, int count)
{
    // Each band is worked out from the lowest one, so rounding does not build up along the series.
    // Four bands from 100 Hz at a ratio of 1.5 are 100, 150, 225 and 337.5 Hz.
    std::vector<double> bands(count);
    for (int i = 0; i < count; ++i)
        bands[i] = lowest * std::pow(ratio, i);
    return bands;
}

/// Brings any centre frequency above the Nyquist down to it, and lists the bands.
void finishBands(const Instrument& note, std::vector<double>& bands, double proportion,
                 const char* row)
{
    // The callers run this before they make filters, so the list shows the corrected centres, and
    // the bandwidths follow from them. At 44100 Hz a band at 30000 Hz becomes 22050 Hz.
    for (double& f : bands)
        if (f > note.SR / 2) {
            vornic_warn(note.name(), "A cf was above Nyquist. Correcting...");
            f = note.SR / 2;
        }
    vornic_advise(note.name(), "centerfreq  bandwidth");
    for (const double f : bands)
        vornic_advise(note.name(), row, f, f * proportion);
}

/// A transposition in octave.pitch-class, applied in octaves.
double transposed(double hz, double octaves)
{
    // Adding octaves multiplies the frequency: 200 Hz moved up by 7/12 of an octave is about 299.7
    // Hz. A shift of 0 skips the conversion and its rounding.
    return octaves == 0 ? hz : cpsoct(octcps(hz) + octaves);
}

/// Imposes the loudness of each band of a modulator (input channel 1) on the same band of a
/// carrier (channel 0). The bands are a geometric series or come from a table; their Butterworth
/// bandpasses are a proportion of the centre frequency wide.
class VOCODE2 final : public Processor {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kBands,
        kLowest,
        kSpacing,
        kTranspose,
        kBandwidth,
        kResponse,
        kHighpassAmount,
        kHighpassCutoff,
        kNoiseAmount,
        kNoiseRate,
        kPan,
        kFrequencies
    };

    int init(double* p, int) override
    {
        const int count = saturate(p[kBands]);
        // p5 and p6 have two meanings. With a band count of 1 or more they are the lowest centre
        // and the ratio between centres; otherwise tableBands() takes them as a transposition and
        // as the factor for a second set of bands.
        const double lowest = p[kLowest], spacing = p[kSpacing], proportion = p[kBandwidth];
        if (!setOutput(p[kStart], p[kDuration]) || !setInput(p[kInskip]) ||
            !requireMonoOrStereo(kNotMonoOrStereo) ||
            !require(inputChannels() == 2, "%s", kNeedsTwoInputs))
            return kRefused;
        _noise.emplace(std::max(saturate(fieldOr(p, kNoiseRate, 1)), 1), 0);
        // The amount is read only here, so unlike amplitude, noise and pan it cannot move during
        // the note. The filter is given a cutoff only if it will be used, and render() makes the
        // same test before running it.
        if ((_highpassAmount = static_cast<float>(fieldOr(p, kHighpassAmount, 0))) > 0)
            _highpass.setHighPass(fieldOr(p, kHighpassCutoff, 5000));
        if (!require(proportion > 0, "Bandwidth proportion must be greater than 0."))
            return kRefused;
        const int window = responseWindow(*this, fieldOr(p, kResponse, 0.01) * SR);

        std::vector<double> bands;
        if (count >= 1) {
            if (!require(count <= kMaxBands, kTooManyBands, kMaxBands) ||
                !require(spacing > 1, "Center frequency spacing factor must be greater than 1."))
                return kRefused;
            bands = geometricBands(pitchToHz(lowest), spacing, count);
        } else if (!tableBands(lowest, spacing, bands)) {
            return kRefused;
        }
        finishBands(*this, bands, proportion, "         %10.4f %10.4f");

        // The p-field is in octave.pitch-class, so 0.07 means 7 semitones, or 0.583 of an octave.
        const double shift = p[kTranspose] != 0 ? octpch(p[kTranspose]) : 0;
        _bands.reserve(bands.size());
        for (const double f : bands) {
            Band& band = _bands.emplace_back(SR);
            // The modulator is always measured at the untransposed centre. The carrier's width is
            // a proportion of its own moved centre, so the band keeps its width as a musical
            // interval.
            band.modulator.setBandPass(f, f * proportion);
            const double carrier = transposed(f, shift);
            band.carrier.setBandPass(carrier, carrier * proportion);
            band.balance.setWindowSize(window);
            band.balance.setInitialGain(0);
        }
        _amp.init(*this, dur());
        return nSamps();
    }

    bool tableBands(double transpose, double spacing, std::vector<double>& bands)
    {
        const std::span<const double> table = tableFrom(kFrequencies, 2);
        if (!require(!table.empty(), "Either use the center frequency table pfield (p15) or make "
                                     "an old-style gen function in slot 2.") ||
            !require(table.size() <= kMaxBands, kTooManyBands, kMaxBands))
            return false;
        vornic_advise(name(), "Reading center freqs from function table...");
        // Values below 15 are octave.pitch-class and others are Hz, so the two may be mixed in one
        // table. A transposition is added in octaves: 8.09 is 440 Hz, and with a transposition of
        // 1.00 it becomes 880 Hz.
        for (const double v : table)
            bands.push_back(transpose != 0
                                ? cpsoct(octpch(transpose) + (v < 15 ? octpch(v) : octcps(v)))
                                : pitchToHz(v));
        // A factor above 1 appends a scaled copy of the table's bands, as far as the limit allows.
        // 200 and 300 Hz with a factor of 2 give 200, 300, 400 and 600 Hz; a table of 150 values
        // gets only 50 more.
        if (spacing > 1)
            for (size_t i = 0; i < table.size() && bands.size() < kMaxBands; ++i)
                bands.push_back(bands[i] * spacing);
        return true;
    }

    void doupdate()
    {
        const auto p = read<kAmp, kNoiseAmount, kPan>();
        _amp.update(p[kAmp], currentFrame());
        _noiseAmount = static_cast<float>(given(kNoiseAmount) ? p[kNoiseAmount] : 0);
        _pan = static_cast<float>(given(kPan) ? p[kPan] : 0.5);
    }

    void render(std::span<float> sum)
    {
        std::array<float, kMaxSpan> carrierSpace, modulatorSpace;
        const std::span carrier(carrierSpace.data(), sum.size());
        const std::span modulator(modulatorSpace.data(), sum.size());
        copyInput(0, carrier);
        copyInput(1, modulator);
        // The noise joins the carrier ahead of the filters, so it is shaped by the modulator like
        // the rest of the carrier. An amount of 1 scales it by 32767, the 16-bit full scale.
        if (_noiseAmount > 0)
            for (float& c : carrier)
                c += static_cast<float>(_noise->tick() * 32767 * _noiseAmount);
        std::ranges::fill(sum, 0.0f);
        // Whole spans can be run band by band, because each band owns both its filters and its
        // balance and shares no state with the others.
        for (Band& band : _bands)
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += static_cast<float>(band.balance.tick(band.carrier.tick(carrier[i]),
                                                               band.modulator.tick(modulator[i])));
        // This adds the modulator's own high frequencies straight to the sum, past the bands and
        // their balances.
        if (_highpassAmount > 0)
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += static_cast<float>(_highpass.tick(modulator[i]) * _highpassAmount);
        addPanned(sum, _amp.value(), _pan);
    }

    int run() override
    {
        fetchInput();
        return renderSpans([&] { doupdate(); }, [&](std::span<float> sum) { render(sum); });
    }

    struct Band {
        explicit Band(double rate) : modulator(rate), carrier(rate), balance(rate) {}
        Butter modulator, carrier;
        Balance balance;
    };

    std::vector<Band> _bands;
    std::optional<SubNoiseL> _noise;
    Butter _highpass{SR};
    Amplitude _amp;
    float _highpassAmount = 0, _noiseAmount = 0, _pan = 0.5f;
};

/// A vocoder whose modulator and carrier bands come from two tables of centre frequencies, with
/// a map from modulator bands to carrier bands, a gain per band and equaliser bandpasses of a
/// given Q. The modulator's levels may be held.
class VOCODE3 final : public Processor {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kModulatorTable,
        kCarrierTable,
        kMapTable,
        kScaleTable,
        kModulatorTranspose,
        kCarrierTranspose,
        kModulatorQ,
        kCarrierQ,
        kResponse,
        kHold,
        kPan
    };

    static constexpr float kLowestQ = 0.01f;

    /// One side's filters, and the values that they were last set from.
    struct Side {
        // This is a view of a table that may change while the note plays. `kept` is the copy that
        // the filters were set from, and follow() finds the changes by comparing the two.
        std::span<const double> table;
        std::vector<double> kept;
        std::vector<Oequalizer> filters;
        // NaN compares unequal to all values, so nothing can pass for already set before the first
        // retune().
        float transpose = NAN, q = NAN;
    };

    int init(double* p, int n) override
    {
        if (n <= kModulatorQ)
            return refuse("Usage: VOCODE3(start, inskip, dur, amp, modtable, cartable, maptable, "
                          "modtransp, cartransp, modq, carq, response_time[, pan])");
        if (!setOutput(p[kStart], p[kDuration]) || !setInput(p[kInskip]) ||
            !requireMonoOrStereo(kNotMonoOrStereo) ||
            !require(inputChannels() == 2, "%s", kNeedsTwoInputs))
            return kRefused;
        _modulator.table = getPFieldTable(kModulatorTable);
        _carrier.table = getPFieldTable(kCarrierTable);
        if (!require(!_modulator.table.empty(), "p4 must have the modulator center freq. table.") ||
            !require(!_carrier.table.empty(), "p5 must have the carrier center freq. table.") ||
            !require(_modulator.table.size() == _carrier.table.size(),
                     "Modulator and carrier center freq. tables must be the same size.") ||
            !require(_modulator.table.size() <= kMaxBands, kTooManyBands, kMaxBands))
            return kRefused;
        const int bands = static_cast<int>(_modulator.table.size());
        if (!readMap(bands) || !readScaling(bands))
            return kRefused;
        const float modQ = static_cast<float>(p[kModulatorQ]);
        // The usage check above covers fields up to p10 only. A missing p11 becomes 0 here and is
        // refused by the check that follows, so in effect it is required.
        const float carQ = static_cast<float>(fieldOr(p, kCarrierQ, 0));
        if (!require(modQ > 0, "The modulator filter Q (p10) must be greater than 0.") ||
            !require(carQ > 0, "The carrier filter Q (p11) must be greater than 0."))
            return kRefused;

        vornic_advise(name(), "VOCODE3:  mod. CF\tcar. CF  [Hz, after transp]");
        vornic_advise(name(), "          (Q=%2.1f)\t(Q=%2.1f)", modQ, carQ);
        vornic_advise(name(), "          -----------------------------------------");
        // retune() sets the filters there are, from the kept values, so both must be filled in
        // first.
        for (Side* side : {&_modulator, &_carrier}) {
            side->kept.assign(side->table.begin(), side->table.end());
            side->filters.assign(bands, Oequalizer(SR, EqType::kBandPass));
        }
        retune(_modulator, static_cast<float>(p[kModulatorTranspose]), modQ);
        retune(_carrier, static_cast<float>(p[kCarrierTranspose]), carQ);
        // frequency() uses the transposition that retune() has just stored, so the list shows the
        // centres as the filters have them, limits included.
        for (int i = 0; i < bands; ++i)
            vornic_advise(name(), "          %7.1f\t%7.1f", frequency(_modulator, i),
                          frequency(_carrier, i));
        // This window is only a start: _response begins at a value that no response time takes, so
        // the first doupdate() sets the window from p12 or its default.
        _balances.assign(bands, Obalance(SR, kDefaultRmsWindow));
        _held.assign(bands, 0);
        return nSamps();
    }

    bool readMap(int bands)
    {
        _mapTable = getPFieldTable(kMapTable);
        _map.resize(bands);
        // Without a table each modulator band drives the carrier band of the same index.
        // doupdate() then leaves this map alone.
        if (_mapTable.empty()) {
            std::iota(_map.begin(), _map.end(), 0);
            return true;
        }
        if (!require(static_cast<int>(_mapTable.size()) == bands,
                     "Center freq. mapping table (p6) must be the same size as the modulator and "
                     "carrier tables."))
            return false;
        // At the start a value out of range refuses the note, and so does one that is not a
        // number. Later changes are clamped by rereadMap() instead, since the note is already
        // playing.
        for (const double entry : _mapTable)
            if (!require(entry >= 0 && entry < bands,
                         "Center freq. mapping table (p6) values must be from 0 to %d.", bands - 1))
                return false;
        rereadMap();
        return true;
    }

    /// A map that a score changes as the note plays is held to the filters there are.
    void rereadMap()
    {
        // render() uses these values as indices into the carrier filters without a check of its
        // own, so whatever the table holds must end up from 0 to the last band.
        const int last = static_cast<int>(_map.size()) - 1;
        for (size_t i = 0; i < _map.size(); ++i)
            _map[i] = std::clamp(saturate(_mapTable[i]), 0, last);
    }

    bool readScaling(int bands)
    {
        _scaling = getPFieldTable(kScaleTable);
        // No table means a gain of 1 for each band. The gains are looked up by modulator band, not
        // by the carrier band that the map names.
        return require(_scaling.empty() || static_cast<int>(_scaling.size()) == bands,
                       "The carrier scaling table must be the same size (%d elements) as the "
                       "carrier frequency table.",
                       bands);
    }

    /// A table value in Hz, or in octave.decimal below 15, after the side's transposition.
    float frequency(const Side& side, int band) const
    {
        // The transposition here is in plain octaves, not octave.pitch-class. A value of 8.0 with
        // a transposition of 0.5 is octave 8.5, about 370 Hz, and 440 Hz with a transposition of 1
        // is 880 Hz. The result is held between 20 Hz and the Nyquist frequency.
        const double v = side.kept[band];
        const double hz = side.transpose != 0 ? cpsoct((v >= 15 ? octcps(v) : v) + side.transpose)
                                              : (v < 15 ? cpsoct(v) : v);
        return static_cast<float>(std::clamp(hz, 20.0, SR / 2.0));
    }

    void retune(Side& side, float transpose, float q)
    {
        side.transpose = transpose;
        // The limited Q is what gets stored, and follow() limits the new one before it compares.
        // Otherwise a Q held below the limit would retune the whole bank at each control point.
        side.q = std::max(q, kLowestQ);
        for (size_t i = 0; i < side.filters.size(); ++i)
            side.filters[i].setparams(frequency(side, static_cast<int>(i)), side.q, 0);
    }

    void follow(Side& side, float transpose, float q, double field)
    {
        // A new transposition or Q resets the whole side from the kept values. Changes in the
        // table itself are looked for only at a control point where neither has moved, and then
        // only the bands that differ are set again. A table p-field of 0 turns that search off.
        if (transpose != side.transpose || std::max(q, kLowestQ) != side.q) {
            retune(side, transpose, q);
        } else if (field != 0) {
            for (size_t i = 0; i < side.filters.size(); ++i)
                if (side.table[i] != side.kept[i]) {
                    side.kept[i] = side.table[i];
                    side.filters[i].setparams(frequency(side, static_cast<int>(i)), side.q, 0);
                }
        }
    }

    void doupdate()
    {
        const auto p = readThrough<kPan>();
        _amp = static_cast<float>(p[kAmp]);
        follow(_modulator, static_cast<float>(p[kModulatorTranspose]),
               static_cast<float>(p[kModulatorQ]), p[kModulatorTable]);
        follow(_carrier, static_cast<float>(p[kCarrierTranspose]), static_cast<float>(p[kCarrierQ]),
               p[kCarrierTable]);
        if (!_mapTable.empty() && p[kMapTable] != 0)
            rereadMap();
        // Windows are set again only when the time changes. At 44100 Hz, 0.01 s gives 441.5 before
        // truncation and so 441 frames; the minimum is 2.
        if (_response.changesTo(given(kResponse) ? p[kResponse] : 0.01)) {
            const int window = std::max(saturate(_response * SR + 0.5), 2);
            for (Obalance& balance : _balances)
                balance.setwindow(window);
        }
        const int hold = saturate(p[kHold]);
        // Levels are captured when the hold changes to a new nonzero value, so going from 1 to 2
        // takes a fresh set without a release between them. What is kept is the latest output
        // sample of each modulator filter.
        if (hold != _hold && hold != 0)
            for (size_t i = 0; i < _held.size(); ++i)
                _held[i] = _modulator.filters[i].last();
        _hold = hold;
        _pan = static_cast<float>(given(kPan) ? p[kPan] : 0.5);
    }

    void render(std::span<float> out)
    {
        std::array<float, kMaxSpan> carrierSpace, modulatorSpace;
        const std::span carrier(carrierSpace.data(), out.size());
        const std::span modulator(modulatorSpace.data(), out.size());
        copyInput(0, carrier);
        copyInput(1, modulator);
        const size_t bands = _balances.size();
        // Frame by frame, because a carrier filter that the map names twice runs twice a frame.
        for (size_t i = 0; i < out.size(); ++i) {
            float sum = 0;
            for (size_t b = 0; b < bands; ++b) {
                // The modulator filters run even during a hold, so that their state is current
                // when it is released.
                const float level = _modulator.filters[b].next(modulator[i]);
                // A map of 0, 0, 1 lets modulator bands 0 and 1 both drive carrier filter 0 and
                // band 2 drive filter 1, while filter 2 is never run. Each modulator band has its
                // own balance, even where the filter is shared.
                const float band = _carrier.filters[_map[b]].next(carrier[i]);
                const float y = _balances[b].next(band, _hold ? _held[b] : level);
                sum += _scaling.empty() ? y : static_cast<float>(y * _scaling[b]);
            }
            out[i] = sum;
        }
        addPanned(out, _amp, _pan);
    }

    int run() override
    {
        fetchInput();
        return renderSpans([&] { doupdate(); }, [&](std::span<float> out) { render(out); });
    }

    Side _modulator, _carrier;
    std::span<const double> _mapTable, _scaling;
    std::vector<int> _map;
    std::vector<Obalance> _balances;
    std::vector<float> _held;
    Watched<> _response{-3.4028235e38};
    int _hold = 0;
    float _amp = 0, _pan = 0.5f;
};

/// Drives a bank of table oscillators, one for each band of a modulator, each opened and closed
/// by a gate on its band's level. The output rings on for the release time after the input.
class VOCODESYNTH final : public Processor {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kBands,
        kLowest,
        kSpacing,
        kTranspose,
        kBandwidth,
        kResponse,
        kSmoothness,
        kThreshold,
        kAttack,
        kRelease,
        kHighpassAmount,
        kHighpassCutoff,
        kChannel,
        kPan,
        kWaveform,
        kScaling,
        kFrequencies
    };

    struct Band;

    int init(double* p, int) override
    {
        const int count = saturate(p[kBands]);
        const double lowest = p[kLowest], spacing = p[kSpacing], proportion = p[kBandwidth];
        if (!require(proportion > 0, "Bandwidth proportion must be greater than 0."))
            return kRefused;
        // The added half rounds the response time to the nearest frame before the minimum of 2 is
        // applied.
        const int window = responseWindow(*this, fieldOr(p, kResponse, 0.01) * SR + 0.5);
        const double release = fieldOr(p, kRelease, 0.01);
        double pole = 0;
        if (!setGates(p, pole))
            return kRefused;
        if ((_highpassAmount = static_cast<float>(fieldOr(p, kHighpassAmount, 0))) > 0)
            _highpass.setHighPass(fieldOr(p, kHighpassCutoff, 5000));

        // The output outlasts the input by the release time, so that gates forced shut at the end
        // of the input can fade out.
        if (!setOutput(p[kStart], p[kDuration] + release) || !setInput(p[kInskip]) ||
            !requireMonoOrStereo(kNotMonoOrStereo) ||
            !selectChannel(fieldOr(p, kChannel, 0), "file."))
            return kRefused;
        _channel = saturate(fieldOr(p, kChannel, 0));

        std::vector<double> bands;
        if (count >= 1) {
            if (!require(count <= kMaxBands, kTooManyBands, kMaxBands) ||
                !require(spacing > 1, "Center frequency spacing factor must be greater than 1."))
                return kRefused;
            // The frequency shown is p5 after conversion from pitch to Hz. In the table case
            // below, p5 is a transposition and p6 tells how to read the table.
            vornic_advise(name(), "Building center freqs above %g...", pitchToHz(lowest));
            bands = geometricBands(pitchToHz(lowest), spacing, count);
        } else if (!require(count == 0, "<numbands> must be zero or more.") ||
                   !tableBands(lowest, spacing, bands)) {
            return kRefused;
        }
        finishBands(*this, bands, proportion, "              %10.4f %10.4f");

        const double shift = p[kTranspose] != 0 ? octpch(p[kTranspose]) : 0;
        // This frame count divides the note in two: before it the bands follow the input, and from
        // it on their gates are closed and only the release sounds.
        _inputFrames = saturate(SR * p[kDuration] + 0.5);
        endInputAtFrame(_inputFrames);
        _envelope = oneShotTable(kEnvelopeSlot, SR, p[kDuration]);

        const std::span<const double> wave = tableFrom(kWaveform, 2);
        if (!require(!wave.empty(), "Use the carrier waveform pfield (p18).") ||
            !requirePlayableTable(wave))
            return kRefused;
        const std::span<const double> curve = tableFrom(kScaling, 3);
        if (!require(!curve.empty(), "Either use the scaling curve table pfield (p19) or make an "
                                     "old-style gen function in slot 3."))
            return kRefused;
        // The curve may be of any length and is resampled to one value per band, which is why the
        // bands must be settled first.
        const std::vector<double> scaling =
            resample_gen(curve, static_cast<int>(bands.size()), true);
        if (!require(scaling.size() == bands.size(), "No memory for resizing scaling table."))
            return kRefused;

        // Reserving the space first means that the bands already set up are not moved as later
        // ones are added.
        _bands.reserve(bands.size());
        for (size_t i = 0; i < bands.size(); ++i) {
            const double f = bands[i];
            // Only the oscillator gets the transposition. The filter listens at the original
            // centre, so a band measured at 200 Hz with a shift of one octave plays at 400 Hz.
            Band& band = _bands.emplace_back(SR, static_cast<float>(transposed(f, shift)), wave);
            band.filter.setBandPass(f, f * proportion);
            band.rms.setWindowSize(window);
            // A pole of 0 or less leaves the level unsmoothed. That is the case up to a smoothness
            // of 1/11, where 9.9 * smoothness + 0.1 reaches 1 and its logarithm 0; the default of
            // 0.5 gives a pole of about 0.703.
            if ((band.smoothed = pole > 0))
                band.smoother.setPole(pole);
            band.scale = static_cast<float>(scaling[i]);
        }
        return nSamps();
    }

    /// The gates' threshold and rates, and the pole of the level smoothers.
    bool setGates(const double* p, double& pole)
    {
        const double smoothness = fieldOr(p, kSmoothness, 0.5);
        const double threshold = fieldOr(p, kThreshold, 0);
        const double attack = fieldOr(p, kAttack, 0.001), release = fieldOr(p, kRelease, 0.01);
        if (!require(smoothness >= 0 && smoothness <= 1, "Smoothness must be between 0 and 1.") ||
            !require(threshold >= 0 && threshold <= 1, "Threshold must be between 0 and 1.") ||
            !require(attack >= 0, "Attack time must be positive.") ||
            !require(release >= 0, "Release time must be positive."))
            return false;
        // From -1 at smoothness 0 to 0.9999 at 1; below 0 there is no smoother.
        pole = std::min(std::log10(9.9 * smoothness + 0.1), 0.9999);
        // The threshold is given from 0 to 1, but levels are measured in sample units, so it is
        // scaled once here.
        _threshold = static_cast<float>(threshold * kFullScale);
        // The rates are steps per frame: 0.001 s at 44100 Hz is 44.1 frames, or about 0.0227 a
        // frame. A time of 0 would divide by zero, so it becomes a rate of 1, the whole way in one
        // frame.
        _attackRate = attack == 0 ? 1 : (1 / SR) / attack;
        _releaseRate = release == 0 ? 1 : (1 / SR) / release;
        return true;
    }

    bool tableBands(double transpose, double format, std::vector<double>& bands)
    {
        const std::span<const double> table = tableFrom(kFrequencies, 4);
        if (!require(!table.empty(), "Either use the center frequency table pfield (p20) or make "
                                     "an old-style gen function in slot 4.") ||
            !require(table.size() <= kMaxBands, kTooManyBands, kMaxBands))
            return false;
        vornic_advise(name(), "Reading center freqs from function table 4...");
        // The format is truncated first, so 0.5 still counts as 0. With 0, a table value of 8.06
        // is 6 semitones above octave 8, about 370 Hz; otherwise it is 8.06 octaves, about 273 Hz.
        // Values of 15 or more are Hz in both cases.
        const bool pitchClass = static_cast<int>(format) == 0;
        for (const double v : table) {
            if (transpose != 0) {
                const double octave = v >= 15 ? octcps(v) : pitchClass ? octpch(v) : v;
                bands.push_back(cpsoct(octpch(transpose) + octave));
            } else {
                bands.push_back(v >= 15 ? v : pitchClass ? cpspch(v) : cpsoct(v));
            }
        }
        // The scaling curve is matched to the bands by index, so sorting makes it run from the
        // lowest band to the highest whatever the order of the table.
        std::ranges::sort(bands);
        return true;
    }

    void doupdate()
    {
        // Once the input has ended, amplitude and pan keep their last values for the release.
        if (currentFrame() >= _inputFrames)
            return;
        // As for any processor with a ring-down, a moving amplitude spans the input alone.
        const double amp = update(kAmp, _inputFrames);
        _amp = static_cast<float>(_envelope ? _envelope->tick(currentFrame(), amp) : amp);
        _pan = static_cast<float>(given(kPan) ? read<kPan>()[kPan] : 0.5);
    }

    /// One band's part of the span, added to `sum`.
    void play(Band& band, std::span<const float> x, std::span<float> sum, int first)
    {
        for (size_t i = 0; i < sum.size(); ++i) {
            // The input can end in the middle of a span, so this is tested for each frame.
            if (first + static_cast<int>(i) < _inputFrames) {
                double level = band.rms.tick(band.filter.tick(x[i]));
                if (band.smoothed)
                    level = band.smoother.tick(level);
                // The level is stored in the band and not changed after the input ends, so the
                // release fades from the last level measured. With a threshold of 0 the gate is
                // open at any level that is not negative.
                band.level = static_cast<float>(level);
                band.gate(band.level >= _threshold, _attackRate, _releaseRate);
            } else {
                // Only the first of these calls does anything, since gate() ignores a state that
                // it already has.
                band.gate(false, _attackRate, _releaseRate);
            }
            // While the envelope is at 0 the oscillator is not advanced, so a band that opens
            // again goes on from the phase at which it stopped. The work for silent bands is saved
            // as well.
            if (const double e = band.envelope.tick(); e > 0)
                sum[i] += static_cast<float>(band.oscillator.next() * band.level * e * band.scale);
        }
    }

    void render(std::span<float> sum)
    {
        std::array<float, kMaxSpan> space;
        const std::span x(space.data(), sum.size());
        copyInput(_channel, x);
        // play() adds to the sum, so it must start from zero.
        std::ranges::fill(sum, 0.0f);
        for (Band& band : _bands)
            play(band, x, sum, currentFrame());
        if (_highpassAmount > 0)
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += static_cast<float>(_highpass.tick(x[i]) * _highpassAmount);
        addPanned(sum, _amp, _pan);
    }

    int run() override
    {
        fetchInput();
        return renderSpans([&] { doupdate(); }, [&](std::span<float> sum) { render(sum); });
    }

    struct Band {
        Band(float rate, float hz, std::span<const double> wave)
            : filter(rate), oscillator(rate, hz, wave), rms(rate), smoother(rate), envelope(rate)
        {
        }
        void gate(bool above, double attack, double release)
        {
            // The envelope is told only of changes. Without this test it would be keyed again on
            // each frame that the level stays on one side of the threshold.
            if (above == open)
                return;
            open = above;
            // The one envelope rate serves both directions, so it is set for the coming one before
            // the key is sent.
            envelope.setRate(above ? attack : release);
            if (above)
                envelope.keyOn();
            else
                envelope.keyOff();
        }
        Butter filter;
        Ooscili oscillator;
        RMS rms;
        QXOnePole smoother;
        Envelope envelope;
        float level = 0, scale = 1;
        // The gate starts closed, so a band sends no key until its level first reaches the
        // threshold.
        bool smoothed = false, open = false;
    };

    std::vector<Band> _bands;
    Butter _highpass{SR};
    std::optional<TableL> _envelope;
    int _channel = 0, _inputFrames = 0;
    float _amp = 0, _pan = 0.5f, _threshold = 0, _highpassAmount = 0;
    double _attackRate = 1, _releaseRate = 1;
};

}  // namespace

VORNIC_INSTRUMENT(VOCODE2)
VORNIC_INSTRUMENT(VOCODE3)
VORNIC_INSTRUMENT(VOCODESYNTH)

}  // namespace vornic
