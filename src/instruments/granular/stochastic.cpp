// Granulators whose every grain draws its place, length, pan and pitch from a spread.
#include "dsp/procedural/oscillators.h"
#include "instruments/granular/SlotGranulator.h"

namespace vornic {
namespace {

// Going through a 64-bit integer makes negative fields wrap, so -1 becomes 4294967295. Converting
// a negative double straight to an unsigned type would be undefined.
inline uint32_t seedFrom(double field)
{
    return static_cast<uint32_t>(saturate<int64_t>(field));
}

/// Grains of a wavetable at random frequencies.
class SGRANR final : public SlotGranulator<SGRANR> {
    // The base's run() calls the private hooks below through a cast to this class.
    friend SlotGranulator;
    enum Field { kStart, kDuration, kAmp, kRate, kPlace, kGrain = kPlace + 4, kPan = kGrain + 4 };
    // The frequency spread takes p16 to p19 and the seed is p21; p20 is not read here.
    static constexpr int kFrequency = kPan + 4, kSeed = kFrequency + 5;
    static constexpr int kWaveSlot = 2, kGrainSlot = 3;

    int init(double* p, int) override
    {
        if (!setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo())
            return kRefused;
        _wave = functionTable(kWaveSlot);
        if (!require(!_wave.empty(), "You need to store a waveform in function %d.", kWaveSlot) ||
            !startSlots(p, kRate, static_cast<float>(p[kAmp]), kGrainSlot))
            return kRefused;
        // Comes after startSlots(), which has by then refused any of these fields that is not
        // finite.
        _frequencies = spreadAt(p, kFrequency, pitchToHz);
        srrand(seedFrom(p[kSeed]));
        return nSamps();
    }

    // While true, run() skips its random choice to leave a short buffer silent, so a cut grain is
    // continued without a gap.
    bool runsOver() const { return _remaining > 0; }

    /// The rest of a grain that was cut at the end of its slot, from where its envelope stopped.
    int playRemainder(int n)
    {
        // Must run before playSlot(), which overwrites the grain, its increment and its place. A
        // remainder longer than the buffer fills it, and the rest waits for the next run.
        const int frames = std::min(_remaining, n);
        for (int i = 0; i < frames; ++i)
            put(i, sample(amplitudeAt(i), _place++), _grain.pan);
        _remaining -= frames;
        return frames;
    }

    void playSlot(int first, int frames)
    {
        // Table entries per frame: 1000 entries at 441 Hz and 44100 frames a second give 10. The
        // pitch is drawn before drawGrain(), which fixes the order of draws for a seed.
        _increment = static_cast<float>(_wave.size() * prob(_frequencies) / SR);
        _grain = drawGrain(frames);
        const int offset = _grain.offset;

        for (int j = 0; j < frames; ++j) {
            // Called for silent frames too, since its countdown to the next phrase value counts
            // calls.
            const float amp = amplitudeAt(first + j);
            const bool inside = offset < j && j < offset + _grain.length;
            put(first + j, inside ? sample(amp, j - offset) : 0, _grain.pan);
        }
        // What did not fit plays at the start of the next buffer.
        _remaining = _grain.whole > frames ? _grain.whole - frames : 0;
        // A grain that overruns fills its slot, which makes its offset 0. With 500 frames in a
        // slot of 300, 200 remain and the envelope resumes at place 300.
        _place = frames - offset;
    }

    float sample(float amp, int place)
    {
        // Nothing resets _phase between grains, and silent frames do not reach this call.
        return oscili(amp, _increment, _wave, _phase) * _grain.envelope.at(place, 1);
    }

    std::span<const double> _wave;
    Spread _frequencies;
    Grain _grain;
    float _phase = 0, _increment = 0;
    int _remaining = 0, _place = 0;
};

/// Grains of the input, each transposed by resampling.
class STGRANR final : public SlotGranulator<STGRANR, Processor> {
    friend SlotGranulator;
    enum Field { kStart, kInskip, kDuration, kAmp, kRate, kPlace, kGrain = kPlace + 4 };
    static constexpr int kPan = kGrain + 4, kTransposition = kPan + 4, kSeed = kTransposition + 5;
    static constexpr int kGrainSlot = 2;
    /// Each frame reads as many input frames as its ratio, so a ratio without bound has no end.
    static constexpr double kHighestOctave = 4;

    int init(double* p, int) override
    {
        const double duration = durationFrom(p[kInskip], p[kDuration]);
        if (!setInput(p[kInskip]) || !setOutput(p[kStart], duration) || !requireMonoOrStereo() ||
            !startSlots(p, kRate, static_cast<float>(p[kAmp]), kGrainSlot))
            return kRefused;
        _transpositions = spreadAt(p, kTransposition);
        // Checking the top is enough, because prob() never returns more than `high`. Four octaves
        // are 16 input frames for each output frame.
        if (!require(octpch(_transpositions.high) <= kHighestOctave,
                     "Transpositions must not reach more than %g octaves up.", kHighestOctave))
            return kRefused;
        srrand(seedFrom(p[kSeed]));
        return nSamps();
    }

    // A grain longer than its slot is simply cut, so nothing is carried over and slots start at
    // frame 0.
    bool runsOver() const { return false; }
    int playRemainder(int) { return 0; }

    void playSlot(int first, int frames)
    {
        _ratio = std::pow(2.0, octpch(prob(_transpositions)));
        const auto [whole, length, offset, pan, envelope] = drawGrain(frames);

        for (int j = 0; j < frames; ++j) {
            const float amp = amplitudeAt(first + j);
            // Input is consumed at the grain's ratio through the silent part of the slot as well,
            // so the reading position moves on with each frame rendered.
            while (_wantsInput) {
                _history = {_history[1], _history[2], nextInput()};
                ++_taken;
                _wantsInput = _position - _taken >= 0.5;
            }
            float sample = 0;
            if (offset < j && j < offset + length) {
                const auto [o, m, w] = _history;
                // The parabola through the three history frames gives the oldest at f = 0, the
                // middle at 1 and the newest at 2. For 0, 1, 0 and f = 0.5 it gives 0.75.
                const double f = _position - _taken + 2;
                sample = static_cast<float>((o + f * (2 * m - 1.5 * o - 0.5 * w) +
                                             f * f * (0.5 * o - m + 0.5 * w)) *
                                            envelope.at(j - offset, 1)) *
                         amp;
            }
            put(first + j, sample, pan);
            _position += _ratio;
            _wantsInput = _position - _taken >= -0.5;
        }
    }

    int configure() override
    {
        _input.assign(static_cast<size_t>(RTBUFSAMPS) * inputChannels(), 0);
        return 0;
    }

    /// The next frame of channel 0. Buses and chains have only this run's frames to give, once.
    float nextInput()
    {
        if (_inputPlace >= _inputHeld) {
            // The current frame stands still during a run, so an equal value means a second fetch
            // in the same run, as a ratio of 2 needs. Input that cannot seek then supplies zeros.
            const bool fresh = _lastFetch != currentFrame();
            if (fresh || hasSeekableInput())
                rtgetin(_input.data(), framesToRun() * inputChannels());
            else
                std::fill_n(_input.begin(), framesToRun() * inputChannels(), 0.0f);
            _lastFetch = currentFrame();
            _inputHeld = framesToRun();
            _inputPlace = 0;
        }
        return _input[static_cast<size_t>(_inputPlace++) * inputChannels()];
    }

    Spread _transpositions;
    std::vector<float> _input;
    int _inputPlace = 0, _inputHeld = 0, _lastFetch = -1;
    std::array<float, 3> _history{};  // oldest first
    int _taken = 1;
    // Starts true so that a frame is read before the first is computed. Like the position, it
    // carries over between slots and buffers.
    bool _wantsInput = true;
    double _position = 0, _ratio = 1;
};

}  // namespace

VORNIC_INSTRUMENT(SGRANR)
VORNIC_INSTRUMENT(STGRANR)

}  // namespace vornic
