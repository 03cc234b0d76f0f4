/*
 * Captures a short stretch of input once, resampled and enveloped into a grain, and then plays the
 * whole note from that grain. Setup only checks the p-fields and sizes the buffers; the first
 * run() fills the grain through buildGrain(), which pulls input frames from take(). After that
 * render() needs no more input and sums the voices, each stepping through the shared grain at its
 * own position. Waits, pans and amplitudes come from a single random sequence held in _seed, so
 * the order of the draws is part of the sound.
 */
#include "dsp/procedural/random.h"
#include "instruments/common/Processor.h"
#include "instruments/common/Resampler.h"

namespace vornic {
namespace {

/// A chorus of one grain: at its first buffer it reads a stretch of input, transposes it and
/// shapes it into a grain, which its voices then replay over and over, each after a random wait
/// and at a random amplitude and, in stereo, a random pan.
class QCHOR final : public Processor {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kGrainSeconds,
        kKeepLength,
        kTransposition,
        kVoices,
        kLeastAmp,
        kMostAmp,
        kLeastWait,
        kMostWait,
        kSeed,
        kChannel,
        kAmp,
        kGrainEnvelope
    };
    static constexpr int kGrainSlot = 2;
    static constexpr int kMostVoices = 1000;
    static constexpr float kMostInputSeconds = 60;
    static constexpr int kAverage = -1;

    struct Voice {
        int position;  // negative while it waits, else the index into the grain
        float left, right, amp;
    };

    int init(double* p, int n) override
    {
        // Twelve p-fields reach as far as the seed. The channel, the amplitude and the grain
        // envelope are optional, and without a channel field the input channels are averaged.
        if (n < 12)
            return refuse("Not enough pfields.");
        if (!setInput(p[kInskip]) || !setOutput(p[kStart], p[kDuration]))
            return kRefused;
        if (!requireMonoOrStereo("Output must have no more than two channels."))
            return kRefused;
        const std::optional<int> voices = checkedSize(p[kVoices], kMostVoices);
        if (!voices || *voices < 1)
            return refuse("Must have at least one voice.");
        if (!(p[kLeastAmp] >= 0 && p[kMostAmp] >= 0 && p[kLeastAmp] <= p[kMostAmp]))
            return refuse("Grain amplitude range confused.");
        if (!(p[kLeastWait] >= 0 && p[kMostWait] >= 0 && p[kLeastWait] <= p[kMostWait]))
            return refuse("Grain wait range confused.");
        if (!(p[kSeed] >= 0 && p[kSeed] <= 1))
            return refuse("Seed must be between 0 and 1 inclusive.");
        _leastAmp = static_cast<float>(p[kLeastAmp]);
        _ampRange = static_cast<float>(p[kMostAmp] - p[kLeastAmp]);
        _leastWait = static_cast<float>(p[kLeastWait] * SR);
        _waitRange = static_cast<float>((p[kMostWait] - p[kLeastWait]) * SR);
        _seed = static_cast<float>(p[kSeed]);
        _inputChannel = n == 12 ? kAverage : saturate(p[kChannel]);
        if (!require(_inputChannel == kAverage ||
                         (_inputChannel >= 0 && _inputChannel < inputChannels()),
                     "You asked for channel %d of a %d-channel input.", _inputChannel,
                     inputChannels()))
            return kRefused;
        _envelope = {kEnvelopeSlot, SR, dur()};
        const std::span<const double> shape =
            n >= 15 ? tableFrom(kGrainEnvelope, kGrainSlot) : functionTable(kGrainSlot);
        if (shape.empty())
            return refuse("Either use the grain envelope pfield (p14) or make an old-style gen "
                          "function in slot %d.",
                          kGrainSlot);
        return makeGrain(p, shape, *voices) ? nSamps() : kRefused;
    }

    bool makeGrain(const double* p, std::span<const double> shape, int voices)
    {
        // The transposition is in octave.pitch-class form, and adding 10 octaves to both sides
        // leaves just the ratio: 1.00 gives 2, and 0.07, seven semitones, gives about 1.498.
        _ratio = cpsoct(octpch(p[kTransposition]) + 10) / cpsoct(10);
        // At a ratio of 2, a 1-second grain shrinks to 0.5 seconds and reads 1 second of input.
        // With the length kept it lasts 1 second and reads 2, which is why the limit below is on
        // length times ratio.
        const double seconds = p[kKeepLength] == 0 ? p[kGrainSeconds] / _ratio : p[kGrainSeconds];
        const std::optional<int> length = checkedSize(seconds * SR + 0.5);
        if (!length || *length < 1 || !(*length * _ratio <= kMostInputSeconds * SR))
            return require(false,
                           "The grain must last at least one frame, and read at most %g "
                           "seconds of input.",
                           kMostInputSeconds);
        _grain.resize(*length);
        _grainEnvelope = {shape, SR, static_cast<float>(seconds)};
        _voices.resize(voices);
        return true;
    }

    // Each result is also the next seed, so the same seed and the same order of calls repeat the
    // same numbers.
    float draw() { return _seed = crandom(_seed); }

    // Returns one input sample and moves on a frame, fetching a new block when the current one is
    // used up. _index and _frames persist between calls because the resampler asks for frames one
    // at a time. Samples are interleaved, hence the multiplication by the channel count.
    float take()
    {
        if (_index >= _frames) {
            _block = readBlock();
            _frames = static_cast<int>(_block.size()) / inputChannels();
            _index = 0;
        }
        const float* frame = &_block[static_cast<size_t>(_index++) * inputChannels()];
        if (_inputChannel != kAverage)
            return frame[_inputChannel];
        float sum = 0;
        for (int c = 0; c < inputChannels(); ++c)
            sum += frame[c];
        return sum / static_cast<float>(inputChannels());
    }

    void buildGrain()
    {
        Resampler<Interpolation::kQuadratic> resampler(0);
        // The envelope is looked up every few samples and held in between: every third sample at
        // 44100 Hz, every fifth at 96000.
        const int refresh = static_cast<int>(SR / 22050) + 1;
        float shape = 0;
        for (size_t j = 0; j < _grain.size(); ++j) {
            if (j % refresh == 0)
                shape = _grainEnvelope.at(static_cast<int>(j));
            _grain[j] = resampler.next([this] { return take(); }) * shape;
            resampler.advance(_ratio);
        }
        for (Voice& voice : _voices) {
            // A negative start staggers the voices by up to one grain length: with 1000 samples
            // and a draw of 0.25 the voice waits 249 frames.
            voice.position = static_cast<int>(static_cast<float>(_grain.size() - 1) * -draw());
            choosePanAndAmp(voice);
        }
    }

    // Stereo takes a draw for the pan before the one for the amplitude, while mono takes only the
    // latter, so one seed gives different amplitudes in the two cases.
    void choosePanAndAmp(Voice& voice)
    {
        if (outputChannels() == 2) {
            voice.left = draw();
            voice.right = 1 - voice.left;
        } else {
            voice.left = 1;
        }
        voice.amp = draw() * _ampRange + _leastAmp;
    }

    /// A wait in whole frames; one beyond the note's reach, or NaN from endless waits, is held.
    int waitFor(float r) const
    {
        // The limit of INT_MAX also lets render() negate the result without overflow.
        return saturate(confine(static_cast<double>(r * _waitRange + _leastWait), 0, INT_MAX));
    }

    void doupdate()
    {
        const auto p = read<kLeastAmp, kMostAmp, kLeastWait, kMostWait, kAmp>();
        // Limits that cross during the note are not refused as in init(): the upper one is raised
        // to the lower, so the range never turns negative. A least of 0.6 with a most of 0.4 plays
        // every new grain at 0.6.
        _leastAmp = static_cast<float>(std::max(p[kLeastAmp], 0.0));
        _ampRange = static_cast<float>(std::max({p[kMostAmp], 0.0, double(_leastAmp)})) - _leastAmp;
        _leastWait = static_cast<float>(std::max(p[kLeastWait], 0.0) * SR);
        _waitRange =
            static_cast<float>(std::max({p[kMostWait] * SR, 0.0, double(_leastWait)})) - _leastWait;
        _amp = (given(kAmp) ? static_cast<float>(p[kAmp]) : 1) * _envelope.at(currentFrame(), 1);
    }

    void render(std::span<float> left)
    {
        std::array<float, kMaxSpan> right{};
        std::ranges::fill(left, 0.0f);
        const int length = static_cast<int>(_grain.size());
        // A voice finishes the span before the next one starts, so swapping the loops would hand
        // the random numbers to different voices.
        for (Voice& voice : _voices)
            for (size_t i = 0; i < left.size(); ++i) {
                const int k = voice.position++;
                if (k < 0)
                    continue;
                // In a grain of 4 samples, k of 0 to 2 plays indices 1 to 3, and k of 3 ends the
                // pass with a silent frame and new draws. A wait of 0 restarts the voice on the
                // next frame.
                if (k + 1 < length) {
                    const float x = _grain[k + 1] * voice.amp;
                    left[i] += x * voice.left;
                    right[i] += x * voice.right;
                } else {
                    voice.position = -waitFor(draw());
                    choosePanAndAmp(voice);
                }
            }
        for (size_t i = 0; i < left.size(); ++i) {
            left[i] *= _amp;
            right[i] *= _amp;
        }
        addStereo(left, std::span(right).first(left.size()));
    }

    int run() override
    {
        // Building waits until the first run() because it reads input.
        if (_built.first())
            buildGrain();
        return renderSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    std::vector<float> _grain;
    std::span<const float> _block;
    std::vector<Voice> _voices;
    SpreadCurve _envelope, _grainEnvelope;
    double _ratio = 1;
    int _inputChannel = 0, _index = 0, _frames = 0;
    float _seed = 0, _amp = 1, _leastAmp = 0, _ampRange = 0, _leastWait = 0, _waitRange = 0;
    Once _built;
};

}  // namespace

VORNIC_INSTRUMENT(QCHOR)

}  // namespace vornic
