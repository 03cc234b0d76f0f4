/*
 * Carries a note of the room simulator from its checks to its last reverberated sample. init()
 * calls the derived class twice: first for its settings and, once the room's lengths, gains and
 * walls are set, for the first position. configure() then makes the buffers. run() writes the
 * scaled mono input into a circular tap line and renders it chunk by chunk, with the paths until
 * the last delayed input has passed and the reverberator alone after that.
 */
#include "instruments/rooms/BASE.h"
#include "instruments/rooms/monoInput.h"

namespace vornic {

int BASE::init(double* p, int n)
{
    _inputDuration = static_cast<float>(durationFrom(p[kInskip], p[kDuration]));
    if (!setInput(p[kInskip]))
        return kRefused;
    _inputLength = saturate(_inputDuration * SR);
    endInputAtFrame(_inputLength);
    _ampField = static_cast<float>(p[kAmp]);

    if (!require(get_setup_params(_room), "You must call setup routine `space' first."))
        return kRefused;
    // Front and back are coordinates, not lengths: 20 and -20 make a room 40 feet long. A NaN
    // fails these comparisons too, so it is refused here.
    const auto& [front, right, back, left, ceiling] = _room.walls;
    if (!require(front - back > 0 && right - left > 0 && ceiling > 0,
                 "The room's length, width and height must be greater than 0.") ||
        !require(_room.reverbTime >= 0, "The reverb time must not be negative."))
        return kRefused;
    if (localInit(p, n) < 0)
        return refuse("localInit failed.");
    // These two and the channel are set by localInit(), so they can't be checked any earlier.
    if (!require(std::isfinite(_H) && std::isfinite(_rvbAmp),
                 "The receiver spacing and the reverb amplitude must be numbers."))
        return kRefused;
    if (!require(_channel >= -1 && _channel < inputChannels(),
                 "You asked for channel %d of a %d-channel input file.", _channel, inputChannels()))
        return kRefused;
    if (inputChannels() == 1)
        _channel = 0;
    if (!require(outputChannels() == 2, "Output must be stereo.") ||
        !require(wire_matrix(_room.matrix), "A matrix row may have at most four nonzero entries."))
        return kRefused;

    get_lengths(MFP_samps(_room.walls, SR));
    if (!require(m_tapsize > 0, "This room is too large to hold the paths' delays."))
        return kRefused;
    set_gains(_room.reverbTime);
    set_walls(_room.absorption);
    set_allpass();
    set_random();

    // The spacing alone chooses the head: 0.5 feet gives ears, while 0.8 or exactly 0 gives
    // microphones, as do settings that ask for them.
    _binaural = !_room.useMikes && _H < 0.8 && _H != 0;
    if (_binaural)
        earfil_set(true);  // makes the head filters, which are set again for the first position

    _envelope = {kEnvelopeSlot, SR, _inputDuration};
    if (!_envelope)
        vornic_advise(name(), "Setting phrase curve to all 1's.");
    // finishInit() supplies the ring-down, so the output can only be sized after it. Two seconds
    // of input and three of ring-down make a note of five.
    double ringdown = 0;
    finishInit(_room.reverbTime, &ringdown);
    _countdown = 0;
    if (!setOutput(p[kStart], _inputDuration + ringdown))
        return kRefused;
    return nSamps();
}

int BASE::configure()
{
    Processor::configure();
    _mono.assign(static_cast<size_t>(RTBUFSAMPS), 0);
    // slotOf() takes a remainder by this size, so it must not be 0 by the time run() starts.
    if (m_tapsize <= 0) {
        die(name(), "This room is too large to hold the paths' delays.");
        return -1;
    }
    alloc_delays();
    rvb_reset();
    return 0;
}

void BASE::getInput(int frame, int count)
{
    fetchInput();
    monoInput(input(), inputChannels(), _channel, std::span(_mono).first(count));
    for (int i = 0; i < count; ++i) {
        const int s = frame + i;
        // Past the input the line is fed zeros, so that the paths can drain without repeating old
        // samples.
        if (s >= _inputLength) {
            _mono[i] = 0;
            continue;
        }
        // The countdown is a member, so the amplitude's renewals keep their spacing across
        // buffers; between them the last value holds.
        if (_countdown-- < 1) {
            _amp = static_cast<float>(update(kAmp, _inputLength, s)) * _envelope.at(s, 1);
            _countdown = skip();
        }
        _mono[i] *= _amp;
    }
}

// The air filter of every path and then the wall filter of every reflection, as air() and wall()
// would run them one by one, but side by side, so that their feedback chains overlap.
void BASE::filterPaths(int count)
{
    constexpr int kAll = 2 * kTaps;
    std::array<double*, kAll> blocks;
    std::array<double, kAll> a, b, y;
    // The air pass takes all 26 taps. The wall pass starts at tap 1 and takes 24, since the direct
    // path meets no wall. Both work in place, so the second filters the result of the first.
    for (const bool walls : {false, true}) {
        int filters = 0;
        for (auto& receiver : _taps)
            for (int k = walls ? 1 : 0; k < kTaps; ++k) {
                const PathFilter& filter = walls ? receiver[k].wall : receiver[k].air;
                blocks[filters] = receiver[k].block.data();
                a[filters] = filter.a;
                b[filters] = filter.b;
                y[filters++] = filter.state;
            }
        for (int i = 0; i < count; ++i)
            for (int f = 0; f < filters; ++f)
                blocks[f][i] = y[f] = a[f] * blocks[f][i] + b[f] * y[f];
        // This must visit the taps in the same order as the gathering loop above, or the states
        // would return to the wrong filters.
        int f = 0;
        for (auto& receiver : _taps)
            for (int k = walls ? 1 : 0; k < kTaps; ++k)
                (walls ? receiver[k].wall : receiver[k].air).state = y[f++];
    }
}

void BASE::renderPaths(int start, int count, float* out)
{
    std::array<std::array<double, kMaxChunk>, 2> sums{}, sends{};
    for (int channel = 0; channel < 2; ++channel)
        for (int k = 0; k < kTaps; ++k)
            get_tap(start, channel, k, count);
    filterPaths(count);
    for (int channel = 0; channel < 2; ++channel) {
        double* sum = sums[channel].data();
        double* send = sends[channel].data();
        for (int k = 0; k < kTaps; ++k) {
            Tap& tap = _taps[channel][k];
            double* block = tap.block.data();
            if (_binaural)
                fir(block, start, tap.terms, tap.coefficients.data(), tap.history.data(), count);
            // The reflections feed the reverberator through the head, but not the microphones.
            if (k == 1)
                copyBuf(send, block, count);
            else if (k > 1)
                addBuf(send, block, count);
            // The gain comes after the send was taken and before the sum, so it shapes what is
            // heard directly but not what reverberates.
            if (!_binaural)
                scale(block, count, tap.gain);
            addBuf(sum, block, count);
        }
        scale(send, count, _rvbAmp);
    }
    std::array<std::array<double, kMaxChunk>, 2> reverberated{};
    if (_rvbAmp != 0)
        RVB(sends[0].data(), sends[1].data(), reverberated[0].data(), reverberated[1].data(),
            count);
    // The sums and the reverberator's output are per side; here they are interleaved, left first.
    for (int i = 0; i < count; ++i) {
        out[2 * i] = static_cast<float>(sums[0][i] + reverberated[0][i]);
        out[2 * i + 1] = static_cast<float>(sums[1][i] + reverberated[1][i]);
    }
}

void BASE::renderTail(int count, float* out)
{
    std::array<std::array<double, kMaxChunk>, 2> tail{};
    if (_rvbAmp > 0)
        RVB(nullptr, nullptr, tail[0].data(), tail[1].data(), count);
    for (int i = 0; i < count; ++i) {
        out[2 * i] = static_cast<float>(tail[0][i]);
        out[2 * i + 1] = static_cast<float>(tail[1][i]);
    }
}

int BASE::run()
{
    const int frames = framesToRun();
    // With 44100 frames of input and a longest delay of 2000, the paths end at frame 46100. The
    // sum is 64 bits wide so that it can't overflow, and it stays fixed for this buffer even if
    // the source moves.
    const int64_t tapEnd = int64_t(_inputLength) + std::max(_longest, 0);
    getInput(currentFrame(), frames);
    float* out = outbuf().data();

    for (int done = 0; done < frames;) {
        const int n = std::min(_chunk, frames - done);
        const int start = currentFrame();
        // The chunk must be in the line before the taps are read, because a delay shorter than the
        // chunk reaches into it.
        for (int i = 0; i < n; ++i)
            _tapLine[slotOf(int64_t(start) + i)] = _mono[done + i];

        int paths = 0;  // frames of this chunk in the direct-and-reflections phase
        if (start < tapEnd) {
            // If the taps end at 46100, a chunk of 256 that starts at 46000 has 100 frames of
            // paths and 156 of tail.
            paths = static_cast<int>(std::min<int64_t>(n, tapEnd - start));
            const int longest = updatePosition(start);
            if (longest >= 0) {
                _longest = longest;
                renderPaths(start, paths, out + 2 * done);
            } else {
                // Outside the room the source is silent, but time goes on, so that it can return.
                std::fill_n(out + 2 * done, 2 * paths, 0.0f);
            }
            increment(paths);
        }
        // The rest of the chunk that holds the taps' end belongs to the tail.
        renderTail(n - paths, out + 2 * (done + paths));
        increment(n - paths);
        done += n;
    }
    return frames;
}

}  // namespace vornic
