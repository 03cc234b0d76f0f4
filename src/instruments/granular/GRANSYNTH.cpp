// Overlapping grains of a wavetable, started at a steady hop with random values of their own.
#include "dsp/oclass/Ooscili.h"
#include "fields/Random.h"
#include "instruments/common/Generator.h"

namespace vornic {
namespace {

/// One grain at a time: a waveform at a pitch, under an envelope that spans the grain once.
class SynthGrainVoice {
public:
    // Has to run before setGrainEnvelopeTable, which builds its oscillator with the rate stored
    // here.
    void make(float rate, std::span<const double> wave, int channels)
    {
        _rate = rate;
        _channels = channels;
        _wave = Ooscili(rate, 0, wave);
    }

    void setGrainEnvelopeTable(std::span<const double> envelope)
    {
        _envelope = Ooscili(_rate, 0, envelope);
    }

    bool inUse() const { return _inUse; }

    /// Starts `offset` frames into the present block, at a place in the waveform in entries. The
    /// pitch is in octave.decimal.
    void startGrain(int offset, double phase, double seconds, float amp, double pitch, float pan)
    {
        _offset = offset;
        _length = saturate(seconds * _rate + 0.5);
        _played = 0;
        _wave.init(static_cast<float>(cpsoct(pitch)));
        _wave.setphase(phase);
        // One cycle of the envelope lasts the whole grain: 0.05 s gives 20 Hz.
        _envelope.init(static_cast<float>(1 / seconds));
        _amp = amp;
        _pan = pan;
        _inUse = _length > 0;  // a grain of no frames would divide by zero
    }

    /// Adds the grain to the first `frames` frames of an interleaved block.
    void next(std::span<float> block, int frames, float amp)
    {
        const int channels = _channels;
        // Dividing by this keeps the summed power of the two sides the same at each pan. At 0.5 it
        // is 0.707, so both sides get 0.707 of the grain; at 0 and 1 it is 1. It can't reach 0,
        // and the mono branch doesn't use it.
        const float balance = std::sqrt((1 - _pan) * (1 - _pan) + _pan * _pan);
        int i = _offset;
        // Stops at the end of the block or of the grain, whichever comes first. A grain of 1000
        // frames started at offset 200 in a block of 512 plays 312 frames now and goes on at frame
        // 0 of the next block with 688 left.
        const int end = _offset + std::min(frames - _offset, _length - _played);
        // A stretch at a time, so that the oscillators fill whole arrays.
        std::array<float, 256> wave, envelope;
        while (i < end) {
            const int count = std::min<int>(end - i, wave.size());
            _wave.fill({wave.data(), size_t(count)});
            _envelope.fill({envelope.data(), size_t(count)});
            float* out = block.data() + static_cast<size_t>(i) * channels;
            if (channels == 1) {
                for (int k = 0; k < count; ++k)
                    out[k] += envelope[k] * _amp * (wave[k] * amp);
            } else {
                // Takes two channels for granted, which init of GRANSYNTH makes sure of. A pan of
                // 1 puts the grain wholly in the first channel, and 0 in the second.
                for (int k = 0; k < count; ++k) {
                    const float e = envelope[k] * _amp * (wave[k] * amp) / balance;
                    out[2 * k] += _pan * e;
                    out[2 * k + 1] += (1 - _pan) * e;
                }
            }
            i += count;
        }
        // Needs the old _offset, so the reset to 0 for the next block has to come after it.
        _played += end - _offset;
        _inUse = _played != _length;
        _offset = 0;
    }

private:
    Ooscili _wave, _envelope;
    float _rate = 1, _amp = 0, _pan = 0;
    int _channels = 1;
    int _offset = 0, _length = 0, _played = 0;
    bool _inUse = false;
};

/// Decides when grains start and with what values, and sums the voices that play them.
class SynthGrainStream {
public:
    static constexpr int kVoices = 50;

    // The random values have a generator apiece, so drawing one doesn't shift the series of
    // another. Their seeds are multiples of the note's: 3 gives 6, 9, 12, 15 and 18.
    SynthGrainStream(float rate, std::span<const double> wave, int channels, int seed)
        : _rate(rate), _channels(channels), _onsetJitter(generator(2, seed)),
          _durations(generator(3, seed)), _amps(generator(4, seed)), _pitches(generator(5, seed)),
          _pans(generator(6, seed))
    {
        for (SynthGrainVoice& voice : _voices)
            voice.make(rate, wave, channels);
    }

    void setGrainEnvelopeTable(std::span<const double> envelope)
    {
        for (SynthGrainVoice& voice : _voices)
            voice.setGrainEnvelopeTable(envelope);
    }

    // Grains take the lowest free voice, so the highest index used plus one is the largest number
    // of voices needed at once.
    int voicesUsed() const { return _highestVoice + 1; }

    /// In octave.pitch-class.
    void setGrainTranspositionCollection(std::span<const double> collection)
    {
        _transpositions.clear();
        for (double pch : collection)
            _transpositions.push_back(octpch(pch));
        _pitches->setRange(0, 1);
    }

    /// The values of a control point. The pan's range is set only with enough p-fields.
    void set(double hop, double jitter, double shortest, double longest, double softest,
             double loudest)
    {
        _hop = saturate(hop * _rate + 0.5);
        _jitter = jitter;
        _onsetJitter->setRange(-jitter, jitter);
        _durations->setRange(shortest, longest);
        _amps->setRange(softest, loudest);
    }
    void setPitch(double pitch) { _pitch = pitch; }
    // With a collection the draw runs from 0 up to the jitter and is then moved to the nearest
    // entry; without one it spreads to both sides of the pitch. The range depends on whether a
    // collection is there, so init sets that before the first control point.
    void setPitchJitter(double jitter)
    {
        _pitchJitter = jitter;
        _pitches->setRange(_transpositions.empty() ? -jitter : 0, jitter);
    }
    void setPans(double low, double high) { _pans->setRange(low, high); }

    // Assigns voices to the grains that begin in this block, then clears the block and adds the
    // voices to it. A voice whose grain ends here is marked free while it is mixed, so a new grain
    // can take it from the next block on.
    void processBlock(std::span<float> block, float amp)
    {
        const int frames = static_cast<int>(block.size()) / _channels;
        for (int i = 0; i < frames; ++i, ++_frame)
            maybeStartGrain(i);
        std::ranges::fill(block, 0.0f);
        for (SynthGrainVoice& voice : _voices)
            if (voice.inUse())
                voice.next(block, frames, amp);
    }

private:
    /// Each draws from 0 to 1 until a control point sets its range. Seeds wrap as integers do.
    static Ref<LinearRandom> generator(int multiple, int seed)
    {
        return makeRef<LinearRandom>(0, 1, static_cast<int>(int64_t(multiple) * seed));
    }

    int firstFreeVoice() const
    {
        const auto free = std::ranges::find_if(_voices, [](auto& v) { return !v.inUse(); });
        return free == _voices.end() ? -1 : static_cast<int>(free - _voices.begin());
    }

    double nearestTransposition(double offset) const
    {
        // Needs a collection that isn't empty, which the caller checks. Ties go to the earlier
        // entry: 0.25 lies between 0 and 0.5 and gives 0 if that comes first.
        double best = _transpositions[0];
        for (double t : _transpositions)
            if (std::abs(t - offset) < std::abs(best - offset))
                best = t;
        return best;
    }

    void maybeStartGrain(int offset)
    {
        if (_frame < _nextOnset)
            return;
        // With no voice free, the grain is dropped and no values are drawn for it, but the next
        // onset is still planned below.
        if (const int v = firstFreeVoice(); v >= 0) {
            const double seconds = _durations->value();
            const auto amp = static_cast<float>(_amps->value());
            const double pan = _channels >= 2 ? _pans->value() : 1.0;
            double transposition = _pitchJitter != 0 ? _pitches->value() : 0;
            // Applies with a pitch jitter of 0 as well, where the entry closest to 0 is chosen.
            if (!_transpositions.empty())
                transposition = nearestTransposition(transposition);
            if (seconds >= 0) {
                _highestVoice = std::max(_highestVoice, v);
                _voices[v].startGrain(offset, 0, seconds, amp, _pitch + transposition,
                                      static_cast<float>(pan));
            }
        }
        const int jitter = _jitter != 0 ? saturate(_onsetJitter->value() * _rate) : 0;
        // Added in 64 bits so that the sum can't overflow an int. The jitter counts from this
        // onset, so shifts add up from grain to grain. The next onset is at least one frame on: a
        // hop of 441 with a jitter of -500 would land in the past and becomes _frame + 1.
        const int64_t next = int64_t(_frame) + _hop + jitter;
        _nextOnset = next > _frame ? saturate(double(next)) : _frame + 1;
    }

    float _rate;
    int _channels;
    int _hop = 0;
    double _jitter = 0, _pitch = 8.0, _pitchJitter = 0;
    std::vector<double> _transpositions;  // in octaves
    std::array<SynthGrainVoice, kVoices> _voices;
    Ref<LinearRandom> _onsetJitter, _durations, _amps, _pitches, _pans;
    // _frame runs on across blocks and _nextOnset is on the same count, so the first onset falls
    // on frame 0. A _highestVoice of -1 makes voicesUsed 0 before a grain has started.
    int _frame = 0, _nextOnset = 0, _highestVoice = -1;
};

/// Grains of a wavetable, each with its own duration, amplitude, pitch and pan.
class GRANSYNTH final : public Generator {
private:
    // init can refuse before it makes the stream, and then there is nothing to report.
    void released() override
    {
        if (_stream)
            vornic_advise("GRANSYNTH", "Used %d voices", _stream->voicesUsed());
    }

    enum Field {
        kStart,
        kDuration,
        kAmp,
        kWave,
        kEnvelope,
        kHop,
        kJitter,
        kShortest,
        kLongest,
        kSoftest,
        kLoudest,
        kPitch,
        kTranspositions,
        kPitchJitter,
        kSeed,
        kPanLow,
        kPanHigh
    };
    // The fields that are read again while the note plays. The tables, the collection and the seed
    // are taken in init alone.
    static constexpr unsigned kMask = 1u << kAmp | 1u << kHop | 1u << kJitter | 1u << kShortest |
                                      1u << kLongest | 1u << kSoftest | 1u << kLoudest |
                                      1u << kPitch | 1u << kPitchJitter | 1u << kPanLow |
                                      1u << kPanHigh;

    int init(double* p, int n) override
    {
        // The fields up to kLoudest are required, which makes 11. The upper limit of 17 matches
        // the array in doupdate, so update can't write past its end.
        if (n < 11 || n > 17)
            return refuse(
                "Usage:\n  GRANSYNTH(start, dur, amp, waveform, grain_env, grain_hoptime,\n"
                "    grain_output_jitter, grain_dur_min, grain_dur_max, grain_amp_min,\n"
                "    grain_amp_max, grain_pitch, grain_transposition_collection,\n"
                "    grain_pitch_jitter, random_seed, grain_pan_min, grain_pan_max\n");
        const int seed = given(kSeed) ? saturate(p[kSeed]) : 0;
        if (!setOutput(p[kStart], p[kDuration]) ||
            !requireMonoOrStereo("You can have only mono or stereo output."))
            return kRefused;
        const std::span<const double> wave = getPFieldTable(kWave);
        const std::span<const double> envelope = getPFieldTable(kEnvelope);
        if (!require(!wave.empty(),
                     "You must create a table containing the oscillator waveform.") ||
            !require(wave.size() >= 2, "The waveform table must have at least 2 values.") ||
            !require(!envelope.empty(), "You must create a table containing the grain envelope.") ||
            !requirePlayableTable(wave) || !requirePlayableTable(envelope))
            return kRefused;
        _stream.emplace(SR, wave, outputChannels(), seed);
        _stream->setGrainEnvelopeTable(envelope);
        if (given(kTranspositions))
            if (const auto collection = getPFieldTable(kTranspositions); !collection.empty())
                _stream->setGrainTranspositionCollection(collection);
        return nSamps();
    }

    int configure() override
    {
        // Sized for a full buffer; run uses the front part of it for a chunk, so no memory is
        // taken there.
        _block.resize(static_cast<size_t>(RTBUFSAMPS) * outputChannels());
        return 0;
    }

    void doupdate()
    {
        // Fields left out stay 0 here, so given() has to guard the optional ones. Without a pitch
        // field, for example, the stream keeps its 8.0.
        std::array<double, kPanHigh + 1> p{};
        update(p.data(), pfieldCount(), kMask);
        _amp = static_cast<float>(p[kAmp]);
        _stream->set(p[kHop], p[kJitter], p[kShortest], p[kLongest], p[kSoftest], p[kLoudest]);
        if (given(kPitch))
            _stream->setPitch(p[kPitch]);
        if (given(kPitchJitter))
            _stream->setPitchJitter(p[kPitchJitter]);
        // With a low pan alone, both ends of the range are equal and the grains sit in one place.
        if (given(kPanLow) && outputChannels() == 2)
            _stream->setPans(p[kPanLow], fieldOr(p.data(), kPanHigh, p[kPanLow]));
    }

    /// In chunks of a control period, whose control points fall where the chunks begin.
    int run() override
    {
        const int frames = framesToRun();
        const int chunk = std::min(frames, skip());
        // With a skip() of 100 and 256 frames to run, the chunks are 100, 100 and 56, and the last
        // leaves _countdown at 44. The first chunk of the next run uses that up with the old
        // settings, and the chunk after it calls doupdate.
        for (int done = 0; done < frames;) {
            const int c = std::min(chunk, frames - done);
            if (_countdown <= 0) {
                doupdate();
                _countdown = skip();
            }
            _countdown -= c;
            const std::span<float> block(_block.data(), static_cast<size_t>(c) * outputChannels());
            _stream->processBlock(block, _amp);
            rtbaddout(block.data(), c);
            increment(c);
            done += c;
        }
        return frames;
    }

    std::optional<SynthGrainStream> _stream;
    std::vector<float> _block;
    float _amp = 0;
    int _countdown = 0;
};

}  // namespace

VORNIC_INSTRUMENT(GRANSYNTH)

}  // namespace vornic
