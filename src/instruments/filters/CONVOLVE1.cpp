/*
 * Collects input into blocks as long as the impulse response, multiplies the spectrum of each by
 * the stored spectrum of the impulse, and writes the result to a ring from which the output is
 * read. init settles the lengths, and configure must follow it, as it sizes the buffers and
 * transforms the impulse from them. In each span render first feeds the input, which may trigger
 * convolve, and then reads the dry and wet rings at one shared position, so the two stay aligned.
 */
#include "dsp/oclass/Obucket.h"
#include "dsp/oclass/Offt.h"
#include "dsp/oclass/Ooscili.h"
#include "instruments/common/Processor.h"

namespace vornic {
namespace {

/// Convolves one input channel with an impulse response from a table, block by block through
/// the FFT, and mixes the result with the dry input. The output is late by one impulse length.
class CONVOLVE1 final : public Processor {
    enum Field {
        kStart,
        kInskip,
        kDuration,
        kAmp,
        kImpulse,
        kImpulseStart,
        kImpulseDuration,
        kImpulseGain,
        kWindow,
        kWet,
        kChannel,
        kPan
    };
    static constexpr int kSmallestHalf = 128, kLargestHalf = 262144;

    int init(double* p, int) override
    {
        if (!(p[kImpulseDuration] > 0))
            return refuse("Impulse duration must be greater than zero.");
        if (!(p[kWet] >= 0 && p[kWet] <= 1))
            return refuse("Wet percent must be between 0 and 1.");
        _impulse = getPFieldTable(kImpulse);
        if (_impulse.empty())
            return refuse("Must store impulse response in a table.");
        // Adding a half rounds to the nearest frame when the value is truncated. The checks come
        // before the cast, so a NaN or a huge value never reaches it.
        const double start = p[kImpulseStart] * SR + 0.5;
        if (!(start >= 0))
            return refuse("Impulse start time must not be negative.");
        if (!(start < static_cast<double>(_impulse.size())))
            return refuse("Impulse start time exceeds impulse duration.");
        _impulseStart = static_cast<int>(start);
        // The upper bound is one above the limit because the fraction is dropped afterwards, which
        // leaves a length from 1 to kLargestHalf.
        const double frames = SR * p[kImpulseDuration] + 0.5;
        if (!(frames >= 1 && frames < kLargestHalf + 1))
            return refuse("Impulse duration must be from 1 to %d frames.", kLargestHalf);
        _length = static_cast<int>(frames);
        // Doubling gives the first power of two, from 128 up, that holds the impulse: 100 frames
        // give 128 and an FFT of 256, 1000 frames give 1024 and an FFT of 2048.
        _half = kSmallestHalf;
        while (_half < _length)
            _half *= 2;
        vornic_advise(name(), "Using %d impulse response frames.  FFT length is %d.", _length,
                      2 * _half);
        _impulseGain = static_cast<float>(p[kImpulseGain]);

        // The output outlasts the input by two impulse lengths, one for the delay and one for the
        // tail of the last block. An impulse of 0.1 seconds adds 0.2 seconds.
        if (!setInput(p[kInskip]) || !selectChannel(fieldOr(p, kChannel, 0), "input.") ||
            !setOutput(p[kStart], p[kDuration] + 2.0 * _length / SR) ||
            !requireMonoOrStereo("Must have mono or stereo output."))
            return kRefused;
        _channel = saturate(fieldOr(p, kChannel, 0));
        _inputFrames = saturate(p[kDuration] * SR + 0.5);
        if (const std::span<const double> window = getPFieldTable(kWindow); !window.empty()) {
            if (!require(Ooscili::accepts(window), "Window table size must be less than 32768."))
                return kRefused;
            _window = Ooscili(SR, SR / static_cast<float>(_length), window);
            _windowed = true;
        }
        return nSamps();
    }

    int configure() override
    {
        Processor::configure();
        // A whole span is fed before any of it is read, so the writer can be ahead of the reader
        // by a span plus one impulse length. Twice the larger of the two sizes keeps unread
        // samples from being overwritten.
        _ringLength = 2 * std::max(_half, RTBUFSAMPS);
        // Reading starts one impulse length behind the write position, which is 0. The first
        // _length outputs are therefore zeros, and each block has been written by the time the
        // reader gets to it.
        _read = _ringLength - _length;
        _tail.assign(static_cast<size_t>(_length), 0);
        _dry.assign(static_cast<size_t>(_ringLength), 0);
        _wet = _dry;
        _bucket = Obucket(_length);
        // The FFT must exist before prepareImpulse, which loads the impulse into its buffer.
        _fft = std::make_unique<Offt>(2 * _half);
        return prepareImpulse() ? 0 : -1;
    }

    /// Fills the work buffer with a block, windowed, and zeros after it.
    void load(std::span<const float> block)
    {
        const std::span<float> work = _fft->getbuf();
        for (size_t i = 0; i < block.size(); ++i)
            work[i] = _windowed ? block[i] * _window.next(static_cast<int>(i)) : block[i];
        std::fill(work.begin() + static_cast<std::ptrdiff_t>(block.size()), work.end(), 0.0f);
    }

    bool prepareImpulse()
    {
        // An impulse that runs past the end of the table is cut there, and load fills the rest
        // with zeros. init made sure that the start lies inside the table, so at least one value
        // remains.
        const size_t count = std::min(static_cast<size_t>(_length),
                                      _impulse.size() - static_cast<size_t>(_impulseStart));
        std::vector<float> values(_impulse.begin() + _impulseStart,
                                  _impulse.begin() + _impulseStart +
                                      static_cast<std::ptrdiff_t>(count));
        load(values);
        _fft->r2c();
        const std::span<const float> work = _fft->getbuf();
        float largest = 0;
        for (size_t i = 0; i < work.size(); i += 2)
            largest = std::max(largest, work[i] * work[i] + work[i + 1] * work[i + 1]);
        if (largest == 0)
            return require(false, "Impulse response is all zeros.");
        // The division gives the strongest pair of the spectrum a magnitude equal to the impulse
        // gain. With a largest square of 4 and a gain of 1 the scale is 0.5. An all-zero impulse
        // has to be refused first, or this would divide by zero.
        const float scale = _impulseGain / std::sqrt(largest);
        _spectrum.resize(work.size());
        std::ranges::transform(work, _spectrum.begin(), [&](float x) { return x * scale; });
        return true;
    }

    void convolve(std::span<const float> block)
    {
        load(block);
        _fft->r2c();
        const std::span<float> work = _fft->getbuf();
        // The first two values are separate real bins, so each is multiplied by itself. The pairs
        // after them are complex and need the full product.
        work[0] *= _spectrum[0];
        work[1] *= _spectrum[1];
        for (size_t i = 2; i < work.size(); i += 2) {
            const float a = work[i], b = work[i + 1], c = _spectrum[i], d = _spectrum[i + 1];
            work[i] = a * c - b * d;
            work[i + 1] = a * d + b * c;
        }
        _fft->c2r();
        // A block and an impulse of L samples each give at most 2L - 1 results, which fit the FFT
        // without wrapping round. The first L are added to the tail of the previous block, and the
        // rest become the new tail. Each _tail[i] must be used before it is replaced.
        for (size_t i = 0; i < block.size(); ++i) {
            _wet[static_cast<size_t>(_write)] = work[i] + _tail[i];
            _dry[static_cast<size_t>(_write)] = block[i];
            if (++_write == _ringLength)
                _write = 0;
            _tail[i] = work[block.size() + i];
        }
    }

    /// Hands the bucket this span's input, or zeros once the input has ended.
    void feed(std::span<float> scratch)
    {
        const auto deliver = [&](std::span<const float> block) { convolve(block); };
        if (_reading)
            copyInput(_channel, scratch);
        else
            std::ranges::fill(scratch, 0.0f);
        // Zeros keep going in after the input has ended, as a block is convolved only once the
        // bucket is full. Without them the last partial block and the tail would never come out.
        for (const float x : scratch)
            _bucket.drop(x, deliver);
    }

    void doupdate()
    {
        const auto p = read<kAmp, kWet, kPan>();
        _amp = static_cast<float>(p[kAmp]);
        // init checked only the starting value, and the field may move, so it is held to the range
        // here.
        _wetShare = confine(static_cast<float>(p[kWet]), 0.0f, 1.0f);
        _pan = static_cast<float>(p[kPan]);
    }

    void render(std::span<float> mono)
    {
        // The span serves first as scratch space for the input and is then overwritten with the
        // output, so feed must finish before the loop starts.
        feed(mono);
        for (float& out : mono) {
            const auto r = static_cast<size_t>(_read);
            out = (_dry[r] * (1 - _wetShare) + _wetShare * _wet[r]) * _amp;
            if (++_read == _ringLength)
                _read = 0;
        }
        addPanned(mono, 1, _pan);
    }

    int run() override
    {
        // The input ends at the first buffer that starts after it.
        _reading = currentFrame() < _inputFrames;
        if (_reading)
            fetchInput();
        return renderSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    std::span<const double> _impulse;
    int _channel = 0, _impulseStart = 0, _length = 0, _half = 0, _inputFrames = 0;
    float _impulseGain = 0;
    Ooscili _window;
    bool _windowed = false, _reading = false;

    int _ringLength = 0, _read = 0, _write = 0;
    std::vector<float> _tail, _dry, _wet, _spectrum;
    Obucket _bucket;
    std::unique_ptr<Offt> _fft;
    float _amp = 0, _wetShare = 0, _pan = 0;
};

}  // namespace

VORNIC_INSTRUMENT(CONVOLVE1)

}  // namespace vornic
