/*
 * Lowers the bit depth of one input channel by masking its samples as integers. init() checks the
 * p-fields and sets the starting mask; after that run() passes doupdate() and render() to
 * processSpans(), the first turning p-fields into members and the second applying those members to
 * a span. The lowpass is built in init() for a starting cutoff above 0, and doupdate() redesigns
 * it but does not create it.
 */
#include "instruments/common/ButterCascade.h"
#include "instruments/common/Processor.h"

#include <cstdint>

namespace vornic {
namespace {

/// Keeps only the upper bits of each sample of one input channel, with an optional lowpass
/// after.
class DECIMATE final : public Processor {
    enum Field { kStart, kInskip, kDuration, kPreAmp, kPostAmp, kBits, kCutoff, kChannel, kPan };
    static constexpr const char* kNewOrder = "Pfield order has changed since v3.8!  p4 is new.";

    int init(double* p, int n) override
    {
        // kCutoff is 6, so 0 to 5 fields are refused, while exactly 6 pass as a call without a
        // cutoff.
        if (n < kCutoff + 1 && n != kCutoff) {
            vornic_warn(name(), "%s", kNewOrder);
            return refuse("Must have at least 6 pfields.");
        }
        const double cutoff = fieldOr(p, kCutoff, 0);
        if (!setInput(p[kInskip]) || !selectChannel(fieldOr(p, kChannel, 0)) ||
            !setOutput(p[kStart], p[kDuration]))
            return kRefused;
        _bits = saturate(p[kBits]);
        if (_bits < 1 || _bits > 16) {
            vornic_warn(name(), "%s", kNewOrder);
            return refuse("Bits must be between 1 and 16.");
        }
        setMask(_bits);
        if (!require(p[kPreAmp] >= 0, "pre-amp must be zero or greater.") ||
            !require(p[kPostAmp] >= 0, "post-amp must be zero or greater."))
            return kRefused;
        _amp.init(*this, static_cast<float>(p[kDuration]));
        _nyquist = SR / 2;
        // Written as a negated range so that a NaN is refused too.
        if (!(cutoff >= 0 && cutoff <= _nyquist))
            return refuse("Cutoff frequency must be between 0 and %g.", _nyquist);
        if (cutoff > 0) {
            _lowpass = ButterCascade(SR, 1);
            _cutoff.changesTo(cutoff);
            _lowpass.design(_cutoff);
        } else {
            vornic_advise(name(), "Disabling low-pass filter.");
        }
        return nSamps();
    }

    /// All the upper half, and the top `bits` of the lower, so that negative values keep their
    /// sign; and half a step, to centre each step on its range.
    void setMask(int bits)
    {
        // With 8 bits the mask is 0xffffff00 and the offset 128, so 1000 becomes 768 + 128 = 896
        // and -1000 becomes -1024 + 128 = -896.
        _mask = static_cast<int32_t>(0xffff0000u | (((1u << bits) - 1) << (16 - bits)));
        // 16 bits must be a separate case, as the shift would be by -1.
        _offset = bits < 16 ? 1 << (15 - bits) : 0;
    }

    void doupdate()
    {
        const auto p = readThrough<kPan>();
        _preAmp = static_cast<float>(p[kPreAmp]);
        _amp.update(p[kPostAmp], currentFrame());
        if (const int bits = saturate(p[kBits]); bits != _bits) {
            // The unclamped value is kept, so a field that stays at 20 is handled once and not at
            // every update.
            _bits = bits;
            if ((bits < 1 || bits > 16) && _badBits.first())
                vornic_warn(name(), "Bits must be between 1 and 16.");
            setMask(std::clamp(bits, 1, 16));
        }
        if (_lowpass.sections() > 0 && _cutoff.changesTo(p[kCutoff])) {
            if (!(_cutoff >= 0 && _cutoff <= _nyquist)) {
                if (_badCutoff.first())
                    vornic_warn(name(), "Cutoff frequency must be between 0 and %g.", _nyquist);
                // Half of the Nyquist frequency stands in for a bad cutoff, 11025 at a rate of
                // 44100.
                _cutoff = Watched<>(_nyquist / 2);
            }
            _lowpass.design(_cutoff);
        }
        _pan = static_cast<float>(fieldOr(p.data(), kPan, 0.5));
    }

    void render(std::span<float> signal)
    {
        for (float& x : signal)
            x = static_cast<float>((saturate<int32_t>(x * _preAmp) & _mask) + _offset);
        if (_lowpass.sections() > 0)
            _lowpass.process(signal);
        addPanned(signal, _amp.value(), _pan);
    }

    int run() override
    {
        return processSpans([&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    ButterCascade _lowpass;
    Amplitude _amp;
    Watched<> _cutoff;
    Once _badBits, _badCutoff;
    int _bits = 16;
    int32_t _mask = -1, _offset = 0;
    float _preAmp = 1, _nyquist = 0, _pan = 0.5f;
};

}  // namespace

VORNIC_INSTRUMENT(DECIMATE)

}  // namespace vornic
