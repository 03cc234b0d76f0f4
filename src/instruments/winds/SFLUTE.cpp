// Flutes of two short bores, one loop under four ways of setting the bores' lengths: fixed
// (SFLUTE), along two curves (BSFLUTE), swung by two vibratos (VSFLUTE), or gliding a sample per
// frame on the bores of the latest SFLUTE (LSFLUTE), so that one note slurs into the next.
#include "dsp/procedural/oscillators.h"
#include "dsp/procedural/random.h"
#include "instruments/common/Generator.h"
#include "instruments/winds/WindLine.h"

namespace vornic {
namespace {

/// Two bores, and the lengths in samples at which an LSFLUTE plays them. Once notes play them,
/// only the audio thread touches them.
struct Bores final : RefCounted {
    WindLine upper, lower;
    int length1 = 0, length2 = 0;
};

/// The bores of the latest SFLUTE. Only the parsing thread uses this.
struct LatestFlute {
    Ref<Bores> bores;
} latestFlute;

enum class Lengths { kFixed, kCurved, kVibrato, kSlurred };

/// The loop: a breath with noise, two bores, a cubic jet and a one-pole low-pass.
template <Lengths kLengths>
class Flute final : public Generator {
    enum Field { kStart, kDuration, kNoise, kLength1, kLength2 };
    enum Slot { kBreathSlot = 1, kOutputSlot, kLength1Slot, kLength2Slot };
    static constexpr bool kFractional =
        kLengths == Lengths::kCurved || kLengths == Lengths::kVibrato;
    static constexpr int kAmp = kFractional ? 7 : 5;
    static constexpr int kPan = kLengths == Lengths::kVibrato ? 12 : kAmp + 1;

    int init(double* p, int) override
    {
        if (!setOutput(p[kStart], p[kDuration]) || !requireMonoOrStereo() ||
            !requireCurve(_breath, kBreathSlot,
                          "You haven't made the noise amp envelope (table 1).") ||
            !requireCurve(_output, kOutputSlot,
                          "You haven't made the output amp envelope (table 2)."))
            return kRefused;
        if (kLengths == Lengths::kCurved &&
            (!requireCurve(_curve1, kLength1Slot,
                           "You haven't made the pitch-tracking curve for length 1 (table 3).") ||
             !requireCurve(_curve2, kLength2Slot,
                           "You haven't made the pitch-tracking curve for length 2 (table 4).")))
            return kRefused;
        if (kLengths == Lengths::kVibrato && !startVibrato(p))
            return kRefused;

        _noise = static_cast<float>(p[kNoise]);
        _amp = static_cast<float>(p[kAmp]);
        _pan = static_cast<float>(p[kPan]);
        if (kFractional) {
            for (int i = 0; i < 4; ++i)
                _bounds[i] = static_cast<float>(p[kLength1 + i]);
        } else {
            _length1 = saturate(p[kLength1]);
            _length2 = saturate(p[kLength2]);
        }

        if (kLengths == Lengths::kSlurred) {
            _bores = latestFlute.bores;
            return require(static_cast<bool>(_bores),
                           "There are no flute bores to play: start with an SFLUTE note.")
                       ? nSamps()
                       : kRefused;
        }
        _bores = makeRef<Bores>();
        if (kLengths == Lengths::kFixed) {
            latestFlute.bores = _bores;
            _bores->length1 = _length1;
            _bores->length2 = _length2;
        }
        return nSamps();
    }

    bool requireCurve(SpreadCurve& curve, int slot, const char* complaint)
    {
        curve = SpreadCurve(slot, SR, dur());
        return require(static_cast<bool>(curve), "%s", complaint);
    }

    bool startVibrato(const double* p)
    {
        _waveform1 = functionTable(kLength1Slot);
        _waveform2 = functionTable(kLength2Slot);
        if (!require(!_waveform1.empty(),
                     "You haven't made the vibrato function for length 1 (table 3).") ||
            !require(!_waveform2.empty(),
                     "You haven't made the vibrato function for length 2 (table 4)."))
            return false;
        const auto perHz1 = static_cast<float>(_waveform1.size() / SR);
        const auto perHz2 = static_cast<float>(_waveform2.size() / SR);
        enum { kLowRate1 = 8, kHighRate1, kLowRate2, kHighRate2 };
        _lowest1 = static_cast<float>(p[kLowRate1] * perHz1);
        _highest1 = static_cast<float>(p[kHighRate1] * perHz1);
        _lowest2 = static_cast<float>(p[kLowRate2] * perHz2);
        _highest2 = static_cast<float>(p[kHighRate2] * perHz2);
        return true;
    }

    void doupdate()
    {
        const int frame = currentFrame();
        _pressure = _breath.at(frame);
        _outputLevel = _output.at(frame);
        if (kLengths == Lengths::kCurved) {
            _fraction1 = _bounds[0] + (_bounds[1] - _bounds[0]) * _curve1.at(frame);
            _fraction2 = _bounds[2] + (_bounds[3] - _bounds[2]) * _curve2.at(frame);
        }
        if (kLengths == Lengths::kVibrato) {
            // The draw runs from half below the range to half above it, as scores expect.
            _increment1 = _lowest1 + (_highest1 - _lowest1) * (rrand() + 0.5f);
            _increment2 = _lowest2 + (_highest2 - _lowest2) * (rrand() + 0.5f);
        }
    }

    /// A length that a vibrato swings between the bounds from `bound` on.
    float swing(int bound, float increment, std::span<const double> waveform, float& phase) const
    {
        const float low = _bounds[bound], high = _bounds[bound + 1];
        return low + (high - low) * (oscili(0.5f, increment, waveform, phase) + 0.5f);
    }

    float step(float breath, auto length1, auto length2)
    {
        WindLine &upper = _bores->upper, &lower = _bores->lower;
        const float a = upper.get(length1);
        lower.put(breath - 0.35f * a);
        const float b = lower.get(length2);
        const float c = 0.9f * a + 0.4f * (b * b * b - b);
        _state = 0.7f * c + 0.3f * _state;
        upper.put(_state);
        return c;
    }

    void render(std::span<float> mono)
    {
        rrand(mono);
        for (float& sample : mono) {
            const float breath = _pressure + _pressure * _noise * sample;
            if constexpr (kLengths == Lengths::kFixed) {
                sample = step(breath, _length1, _length2);
            } else if constexpr (kLengths == Lengths::kCurved) {
                sample = step(breath, _fraction1, _fraction2);
            } else if constexpr (kLengths == Lengths::kVibrato) {
                const float length1 = swing(0, _increment1, _waveform1, _phase1);
                const float length2 = swing(2, _increment2, _waveform2, _phase2);
                sample = step(breath, length1, length2);
            } else {
                Bores& bores = *_bores;
                bores.length1 += (bores.length1 < _length1) - (bores.length1 > _length1);
                bores.length2 += (bores.length2 < _length2) - (bores.length2 > _length2);
                sample = step(breath, bores.length1, bores.length2);
            }
        }
        for (float& sample : mono)
            sample *= _amp * _outputLevel;
        _runaway.guard(mono, name());
        addPanned(mono, 1, _pan);
    }

    int run() override
    {
        return renderSpans(
            controlPeriod(), [&] { doupdate(); }, [&](std::span<float> mono) { render(mono); });
    }

    Ref<Bores> _bores;
    SpreadCurve _breath, _output, _curve1, _curve2;
    float _pressure = 0, _outputLevel = 0;
    float _noise = 0, _amp = 0, _pan = 0;
    float _state = 0;  // of the low-pass

    int _length1 = 0, _length2 = 0;  // or the targets of LSFLUTE
    std::array<float, 4> _bounds{};  // lowest and highest length of bore 1, then of bore 2
    float _fraction1 = 0, _fraction2 = 0;

    std::span<const double> _waveform1, _waveform2;
    float _lowest1 = 0, _highest1 = 0, _lowest2 = 0, _highest2 = 0;
    float _increment1 = 0, _increment2 = 0, _phase1 = 0, _phase2 = 0;

    Runaway _runaway;
};

}  // namespace

VORNIC_INSTRUMENT_AS(SFLUTE, Flute<Lengths::kFixed>)
VORNIC_INSTRUMENT_AS(BSFLUTE, Flute<Lengths::kCurved>)
VORNIC_INSTRUMENT_AS(VSFLUTE, Flute<Lengths::kVibrato>)
VORNIC_INSTRUMENT_AS(LSFLUTE, Flute<Lengths::kSlurred>)

}  // namespace vornic
