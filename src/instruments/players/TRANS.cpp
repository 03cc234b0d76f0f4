#include "instruments/common/Processor.h"
#include "instruments/common/Resampler.h"

namespace vornic {
namespace {

/// 2 to the power of a transposition in octave.pitch-class: 0.07 is seven semitones up.
double speedOfPitch(double transposition)
{
    static const double kBase = 1 / cpsoct(10);
    return cpsoct(octpch(transposition) + 10) * kBase;
}

/// The same for one in octaves and fractions of one: 0.5 is a tritone up.
double speedOfOctaves(double octaves)
{
    return cpsoct(octaves + 10) / cpsoct(10);
}

/// The p-fields of all transposers.
enum TransposerField { kStart, kInskip, kDuration, kAmp, kTransposition, kChannel, kPan };

/// What the transposers share: one channel of the input, read a block at a time at their own pace
/// and replayed at another speed. A file or a host buffer gives whole buffers; a bus, the live
/// input or a chain gives the frames that this run has, as often as it is asked.
template <Interpolation kKind>
class Transposer : public Processor {
protected:
    /// The duration, the output and the input, and the channel.
    bool setUp(const double* p)
    {
        return setOutput(p[kStart], durationFrom(p[kInskip], p[kDuration])) &&
               setInput(p[kInskip]) && selectChannel(fieldOr(p, kChannel, 0));
    }

    float next()
    {
        return _resampler.next([this] { return take(); });
    }
    void advance(double increment) { _resampler.advance(increment); }

    /// Where the last input sample came from in its block, and the block's length.
    int blockIndex() const { return _index; }
    int blockFrames() const { return _frames; }

private:
    float take()
    {
        if (_index >= _frames) {
            _block = readBlock();
            _frames = static_cast<int>(_block.size()) / inputChannels();
            _index = 0;
        }
        return _block[static_cast<size_t>(_index++) * inputChannels() + channel()];
    }

    Resampler<kKind> _resampler;
    std::span<const float> _block;
    int _index = 0, _frames = 0;
};

/// Replays one input channel transposed by an interval that may move, which changes its length
/// as well as its pitch.
template <Interpolation kKind, bool kRatio>
class Transpose final : public Transposer<kKind> {
    using Base = Transposer<kKind>;
    static constexpr bool kQuadratic = kKind == Interpolation::kQuadratic;

public:
    Transpose()
    {
        if (!kQuadratic)
            this->reportAs("TRANS3");
    }

private:
    int init(double* p, int n) override
    {
        if (n < 5)
            return this->refuse(
                kQuadratic ? "Usage: TRANS(start, inskip, dur, amp, trans[, inchan, pan])"
                           : "Usage: TRANS3(start, inskip, dur, amp, trans[, inchan, pan])");
        if (!this->setUp(p))
            return Base::kRefused;
        _pan = static_cast<float>(this->fieldOr(p, kPan, 0.5));
        if (kQuadratic)
            _amp.initamp(*this, this->dur(), p, kAmp);
        else
            _amp.init(*this, this->dur());
        if (kRatio && !(p[kTransposition] > 0))
            return this->refuse("The speed ratio must be greater than 0.");
        if (_amp.isFast())
            retune(p[kTransposition]);
        return this->nSamps();
    }

    void retune(double field)
    {
        if (!_transposition.changesTo(field))
            return;
        if (!kRatio)
            _increment = speedOfPitch(field);
        else if (field > 0)
            _increment = field;
        else if (_held.first())
            vornic_warn(this->reportingName(), "The speed ratio must stay above 0; keeping %g.",
                        _increment);
    }

    void doupdate()
    {
        if (_amp.updateFast(this->currentFrame()))
            return;
        const auto p = this->template readThrough<kPan>();
        _amp.update(p[kAmp], this->currentFrame());
        _pan = this->given(kPan) ? static_cast<float>(p[kPan]) : 0.5f;
        retune(p[kTransposition]);
    }

    int run() override
    {
        return this->renderSpans([&] { doupdate(); },
                                 [&](std::span<float> mono) {
                                     for (float& x : mono) {
                                         x = this->next();
                                         this->advance(_increment);
                                     }
                                     this->addPanned(mono, _amp.value(), _pan);
                                 });
    }

    Amplitude _amp;
    Watched<> _transposition;
    double _increment = 0;
    float _pan = 0.5f;
    Once _held;
};

using TRANS = Transpose<Interpolation::kQuadratic, false>;
using TRANS3 = Transpose<Interpolation::kCubic, false>;
using RTRANS3 = Transpose<Interpolation::kCubic, true>;

/// Replays one input channel at a speed that follows a pitch curve in a numbered table, in
/// octaves. The fading form softens the edges of each block of input it reads.
template <bool kFaded>
class Bend final : public Transposer<Interpolation::kQuadratic> {
    // The frames between new speeds, counted from the start of each run.
    static constexpr int kBendPeriod = kFaded ? 20 : 21;
    static constexpr int kFade = 100;

    int init(double* p, int n) override
    {
        if (n < 5)
            return refuse("Wrong number of args.");
        if (!setUp(p))
            return kRefused;
        _amp = static_cast<float>(p[kAmp]);
        _pan = static_cast<float>(fieldOr(p, kPan, 0.5));
        const int slot = saturate(p[kTransposition]);
        _curve = {slot, SR, dur()};
        if (!_curve)
            return kFaded ? refuse("Unable to load pitch curve!")
                          : refuse("Unable to load pitch curve (table %d)!", slot);
        _envelope = {kEnvelopeSlot, SR, dur()};
        if (!_envelope)
            vornic_advise(name(), "Setting phrase curve to all 1's.");
        return nSamps();
    }

    float fade() const
    {
        const int k = blockIndex(), frames = blockFrames();
        if (k >= frames - kFade)
            return static_cast<float>(frames - k) / kFade;
        return k < kFade ? static_cast<float>(k) / kFade : 1;
    }

    int run() override
    {
        const std::span<float> out = outbuf();
        const size_t channels = outputChannels();
        int countdown = kFaded ? _countdown : 0;
        for (int i = 0; i < framesToRun(); ++i) {
            if (--countdown < 0) {
                _level = _amp * _envelope.stepAt(currentFrame(), 1);
                countdown = controlPeriod() - 1;
            }
            float x = next() * _level;
            if (kFaded)
                x *= fade();
            if (channels == 1)
                out[i] = x;
            else if (channels >= 2) {
                out[i * channels] = x * _pan;
                out[i * channels + 1] = x * (1 - _pan);
            }
            increment();
            if (i % kBendPeriod == 0)
                _increment = speedOfOctaves(_curve.stepAt(currentFrame()));
            advance(_increment);
        }
        _countdown = countdown;
        return framesToRun();
    }

    SpreadCurve _curve, _envelope;
    double _increment = 0;
    float _amp = 0, _level = 0, _pan = 0.5f;
    int _countdown = 0;
};

using TRANSBEND = Bend<false>;
using MOCKBEND = Bend<true>;

}  // namespace

VORNIC_INSTRUMENT(TRANS)
VORNIC_INSTRUMENT(TRANS3)
VORNIC_INSTRUMENT(RTRANS3)
VORNIC_INSTRUMENT(TRANSBEND)
VORNIC_INSTRUMENT(MOCKBEND)

}  // namespace vornic
